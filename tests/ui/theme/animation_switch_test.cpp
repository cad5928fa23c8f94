/*
 * Checks the kit's animation switch from both sides. With it off, a popup, a sheet and a toast
 * must be in place as soon as the call returns, and a finite animation ends at once; with it on,
 * they take their time. The tests never wait for or process events themselves, so a late effect
 * counts as a failure.
 */
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/theme/animation_switch.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QVariantAnimation>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

namespace animation_switch_test_impl {

// The object name is how the tests find the body again once it is inside a popup.
QWidget* sheetBody(const QString& name) {
    auto* w = new QLabel(name);
    w->setObjectName(name);
    w->setMinimumSize(200, 200);
    return w;
}

} // namespace animation_switch_test_impl

using namespace animation_switch_test_impl;

// No event is processed between the call and the checks: what is seen is there in the same turn.
TEST(AnimationSwitch, WithAnimationsOffASheetOpensAndAToastShowsInTheSameTurn) {
    ASSERT_FALSE(kit::animationsOn()) << "tests run with the kit's animations off";
    KitWindow win(1200, 700);

    win.nav->pushPopup(sheetBody("drawer"), {.placement = PopupOptions::Placement::End});
    auto* drawer = win.window->findChild<QWidget*>("drawer");
    ASSERT_TRUE(drawer);
    EXPECT_TRUE(drawer->isVisible());
    // Maps the drawer's right edge into the navigator: it must meet the navigator's own right
    // edge.
    EXPECT_EQ(drawer->mapTo(win.nav, QPoint(drawer->width(), 0)).x(), win.nav->width()) << "at the edge, not sliding";

    openSheet(win.root, [] { return sheetBody("sheet"); });
    auto* sheet = win.window->findChild<QWidget*>("sheet");
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());

    Toast::show(win.root, QStringLiteral("Saved"));
    QWidget* toast = Toast::visibleIn(win.window.get());
    ASSERT_TRUE(toast);
    EXPECT_TRUE(toast->isVisible());
}

TEST(AnimationSwitch, WithAnimationsOnTheSameDrawerStartsOutsideAndAnimationsRun) {
    // Turns animations on for this scope only, and has to come before the popup is pushed.
    const kit::ScopedAnimations on(true);
    KitWindow win(1200, 700);
    win.nav->pushPopup(sheetBody("drawer"), {.placement = PopupOptions::Placement::End});
    auto* drawer = win.window->findChild<QWidget*>("drawer");
    ASSERT_TRUE(drawer);
    // At rest the left edge sits at the navigator's width minus the drawer's. A larger x means it
    // is still further out.
    EXPECT_GT(drawer->mapTo(win.nav, QPoint(0, 0)).x(), win.nav->width() - drawer->width()) << "still sliding in";

    QVariantAnimation a;
    // Ten seconds, so it cannot have run out by the time the state is read.
    a.setDuration(10000);
    kit::startAnimation(&a);
    EXPECT_EQ(a.state(), QAbstractAnimation::Running);
}

TEST(AnimationSwitch, WithAnimationsOffAnAnimationEndsWhereItsDirectionEnds) {
    for (const auto dir : {QAbstractAnimation::Forward, QAbstractAnimation::Backward}) {
        QVariantAnimation a;
        a.setStartValue(0.0);
        a.setEndValue(1.0);
        a.setDuration(10000);
        a.setDirection(dir);
        // The finished signal must still come, exactly once, as code may be waiting for it.
        int finished = 0;
        QObject::connect(&a, &QAbstractAnimation::finished, [&] { ++finished; });
        kit::startAnimation(&a);
        EXPECT_EQ(a.state(), QAbstractAnimation::Stopped) << dir;
        EXPECT_EQ(finished, 1) << dir;
        // Forward ends at the end value 1.0, backward at the start value 0.0.
        EXPECT_DOUBLE_EQ(a.currentValue().toDouble(), dir == QAbstractAnimation::Forward ? 1.0 : 0.0) << dir;
    }
    // An endless one keeps going.
    QVariantAnimation endless;
    endless.setDuration(1000);
    // In Qt a loop count of -1 means endless, so there is no final value to jump to.
    endless.setLoopCount(-1);
    kit::startAnimation(&endless);
    EXPECT_EQ(endless.state(), QAbstractAnimation::Running);
}
