/*
 * Tests the three-second rule between refresh taps, first on the bare gate with plain numbers and
 * then through the button, and after that the button's busy look, keyboard use and theme colour. A
 * clock set by hand stands in for waiting: the fixture freezes it, shows the button and counts the
 * runs of its action, and a tap moves the clock before it clicks.
 */
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "utils/clock.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace refresh_button_test_impl {

// The button's action captures the fixture's address, so a fixture has to stay where it was built.
struct RefreshFixture {
    KitWindow win{390, 800};
    int refreshes = 0;
    ZVRefreshAppBarButton* button = nullptr;
    RefreshFixture() {
        Clock::setFixedMs(1'700'000'000'000);
        button = new ZVRefreshAppBarButton({.onRefresh = [this] { ++refreshes; }}, win.root);
        button->show();
        KitWindow::settle();
    }
    // The clock is set through static calls and would stay frozen for later tests without this
    // reset.
    ~RefreshFixture() { Clock::reset(); }
    // Offsets count from the fixture's start, not from the previous tap.
    void tapAt(qint64 offsetMs) {
        Clock::setFixedMs(1'700'000'000'000 + offsetMs);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace refresh_button_test_impl

using namespace refresh_button_test_impl;

TEST(RefreshGate, AcceptsAfterTheIntervalAndTreatsAFutureLastTapAsExpired) {
    RefreshTapGate g;
    EXPECT_TRUE(g.accept(10'000));
    EXPECT_FALSE(g.accept(12'999));
    // Exactly 3'000 ms after the accepted tap is enough. The refused tap at 12'999 must leave
    // lastClickTime alone, or this one would come 1 ms after it and be refused.
    EXPECT_TRUE(g.accept(13'000));
    EXPECT_EQ(g.lastClickTime, 13'000);
    // The clock went back an hour: the tap is not refused for an hour.
    EXPECT_TRUE(g.accept(13'000 - 3'600'000));
}

TEST(RefreshAppBarButton, ASecondTapWithinThreeSecondsOnlyToasts) {
    RefreshFixture f;
    // Earlier tests may have shown toasts, so only the difference counts.
    const int toasts = Toast::shownCount();
    f.tapAt(0);
    EXPECT_EQ(f.refreshes, 1);
    f.tapAt(1000);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(Toast::shownCount(), toasts + 1);
    EXPECT_EQ(Toast::last().text, "Do not operate frequently");
    f.tapAt(3000);
    EXPECT_EQ(f.refreshes, 2);
}

TEST(RefreshAppBarButton, ATapEverySecondRefreshesEveryThirdSecond) {
    RefreshFixture f;
    QList<qint64> at;
    for (int s = 0; s <= 7; ++s) {
        const int before = f.refreshes;
        f.tapAt(s * 1000);
        if (f.refreshes > before) at << s;
    }
    // Refused taps at 1, 2, 4 and 5 do not restart the interval; if they did, only second 0 would
    // be listed.
    EXPECT_EQ(at, (QList<qint64>{0, 3, 6}));
}

TEST(RefreshAppBarButton, BusyLookChangesOnlyOnRealChangesAndStaysEnabled) {
    RefreshFixture f;
    f.button->stopRefresh();
    EXPECT_EQ(f.button->stateRepaints(), 0);
    f.button->startRefresh();
    f.button->startRefresh();
    EXPECT_EQ(f.button->stateRepaints(), 1);
    EXPECT_TRUE(f.button->refreshing());
    EXPECT_TRUE(f.button->spinner()->isVisible());
    EXPECT_TRUE(f.button->isEnabled());
    f.tapAt(0); // a busy button still takes a tap
    EXPECT_EQ(f.refreshes, 1);
    f.button->stopRefresh();
    EXPECT_EQ(f.button->stateRepaints(), 2);
    EXPECT_FALSE(f.button->spinner()->isVisible());
}

TEST(RefreshAppBarButton, KeyboardAndNameAndThemeColour) {
    RefreshFixture f;
    EXPECT_EQ(f.button->accessibleName(), "Refresh");
    EXPECT_EQ(f.button->toolTip(), "Refresh");
    EXPECT_EQ(f.button->focusPolicy(), Qt::StrongFocus);
    f.button->setFocus();
    QTest::keyClick(f.button, Qt::Key_Space);
    EXPECT_EQ(f.refreshes, 1);
    // Five seconds on, so the interval begun by Space cannot refuse Return.
    Clock::setFixedMs(1'700'000'005'000);
    QTest::keyClick(f.button, Qt::Key_Return);
    EXPECT_EQ(f.refreshes, 2);
    themeProvider().set("dblack");
    EXPECT_EQ(f.button->spinner()->shownColor(), AppTheme::build(true).scheme.onPrimary);
    themeProvider().set("white");
    EXPECT_EQ(f.button->spinner()->shownColor(), AppTheme::build(false).scheme.onPrimary);
}
