/*
 * Tests pulls on scroll areas nested inside one refresh indicator. Made-up wheel gestures go
 * straight to an inner viewport, and a pull counts as a reload when the run counter has risen by
 * its end. The areas around the pulled one are scrolled, added to or switched off between pulls to
 * see which of them hold a reload back.
 */
#include "ui/kit_fixture.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace nested_pull_test_impl {

// sendEvent delivers at once, so the event has been handled when this returns.
void wheelAt(QWidget* viewport, int dy, Qt::ScrollPhase phase) {
    const QPointF pos(20, 20);
    QWheelEvent e(pos, viewport->mapToGlobal(pos), QPoint(0, dy), QPoint(0, dy * 3), Qt::NoButton, Qt::NoModifier,
                  phase, false);
    QCoreApplication::sendEvent(viewport, &e);
}

// A full pull on the viewport; true when it started a reload.
bool pull(QWidget* viewport, int* runs) {
    // The counter keeps growing over a test, so the pull compares with its own start. No event
    // loop runs before the comparison: the action has to start while the end event is handled.
    const int before = *runs;
    wheelAt(viewport, 0, Qt::ScrollBegin);
    wheelAt(viewport, 60, Qt::ScrollUpdate);
    wheelAt(viewport, 60, Qt::ScrollUpdate);
    wheelAt(viewport, 0, Qt::ScrollEnd);
    return *runs > before;
}

QScrollArea* areaWith(QWidget* content) {
    auto* a = new QScrollArea;
    a->setWidgetResizable(true);
    a->setWidget(content);
    return a;
}

} // namespace nested_pull_test_impl

TEST(ZVRefreshIndicatorNested, ScrollAreasAtAnyDepthPullWhenAllAroundThemAreAtTheTop) {
    using namespace nested_pull_test_impl;
    auto* deep = areaWith(new QLabel("deep rows"));
    deep->setMinimumHeight(120);
    auto* middleContent = new QWidget;
    auto* ml = new QVBoxLayout(middleContent);
    ml->addWidget(deep);
    // 900 pixels do not fit in the 400-pixel indicator, which gives the middle scroll bar a range;
    // without one, setValue(50) would be cut back to 0.
    ml->addSpacing(900); // the middle area scrolls
    auto* middle = areaWith(middleContent);
    auto* outerContent = new QWidget;
    auto* ol = new QVBoxLayout(outerContent);
    ol->addWidget(middle);
    auto* outer = areaWith(outerContent);
    int runs = 0;
    // Finishes without suspending, so no reload is left running to get in the way of the next
    // pull.
    ZVRefreshIndicator ind({.child = outer, .onRefresh = [&runs]() -> QCoro::Task<void> {
                                ++runs;
                                co_return;
                            }});
    ind.resize(390, 400);
    ind.show();
    KitWindow::settle();

    EXPECT_TRUE(pull(deep->viewport(), &runs));
    EXPECT_EQ(runs, 1);
    // Scrolled down, the middle area keeps the deep one from pulling.
    middle->verticalScrollBar()->setValue(50);
    EXPECT_FALSE(pull(deep->viewport(), &runs));
    middle->verticalScrollBar()->setValue(0);

    // An area added after the indicator was built pulls too.
    auto* later = areaWith(new QLabel("later"));
    ml->insertWidget(0, later);
    later->show();
    KitWindow::settle();
    EXPECT_TRUE(pull(later->viewport(), &runs));

    ind.setPullEnabled(false);
    EXPECT_FALSE(pull(deep->viewport(), &runs));
    // Checked after the end of the gesture: no pull distance may be left behind.
    EXPECT_EQ(ind.pullDistance(), 0);
}
