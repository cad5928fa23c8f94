/*
 * Puts six kit widgets into one 390 by 800 window and checks them together as a page: keyboard
 * order and spoken names in the first test, repainting after a theme change in the second. Each
 * test builds its own KitPage, whose controls list follows the order of insertion, so index 0 is
 * the search box and an index pairs a widget with its earlier picture.
 */
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/guide/zv_page_guide_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

namespace kit_b_page_test_impl {

struct KitPage {
    KitWindow win{390, 800};
    TextEditingController controller{QString("tea")};
    QList<QWidget*> controls;

    KitPage() {
        auto* col = new QVBoxLayout(win.root);
        auto add = [&](QWidget* w) {
            col->addWidget(w);
            controls << w;
        };
        add(new SearchWidgetInList({.hint = "Search bills", .controller = &controller}));
        add(new ZVPageGuideWidget({.title = "Rules",
                                   .settingsKey = QString("kitb_page_guide"),
                                   .lines = QStringList{"One", "Two"},
                                   .actions = {ActionItem{.text = QString("Got it")}}}));
        add(new SwitchButton<QString>({"Expense", "Income"}, 0, [](int) {}));
        add(new ZVRefreshAppBarButton({.onRefresh = [] {}}));
        add(new SortHandleWidget);
        add(new EmptyListHintWidget({.showImage = true}));
        col->addStretch(1);
        KitWindow::settle();
    }
};

} // namespace kit_b_page_test_impl

TEST(KitBPage, TabReachesEveryTappableControlInOrderByName) {
    using namespace kit_b_page_test_impl;
    KitPage page;
    auto* field = page.controls[0]->findChild<QLineEdit*>();
    field->setFocus();
    KitWindow::settle();
    QStringList names;
    // Eight stops are expected: two in the search box, two in the guide card, the two segments,
    // the refresh button and the sort handle. The name is read before Tab is sent, so the first
    // entry is the field focused above.
    for (int i = 0; i < 8; ++i) {
        QWidget* f = QApplication::focusWidget();
        ASSERT_TRUE(f);
        names << (f->accessibleName().isEmpty() ? f->toolTip() : f->accessibleName());
        QTest::keyClick(f, Qt::Key_Tab);
    }
    EXPECT_EQ(names, (QStringList{"Search bills", "Clear", "Close", "Got it", "Expense", "Income", "Refresh",
                                  "Hold the right button to drag and sort"}));
}

TEST(KitBPage, SwitchingTheThemeRecoloursEveryControl) {
    using namespace kit_b_page_test_impl;
    themeProvider().set("white");
    KitPage page;
    QList<QImage> light;
    for (QWidget* w : page.controls)
        light << w->grab().toImage();
    themeProvider().set("dblack");
    KitWindow::settle();
    for (int i = 0; i < page.controls.size(); ++i)
        EXPECT_NE(page.controls[i]->grab().toImage(), light[i]) << page.controls[i]->metaObject()->className();
    // The theme outlives this page, so it goes back to white for later tests. The loop uses
    // EXPECT, so a widget that fails to recolour does not skip this line.
    themeProvider().set("white");
}
