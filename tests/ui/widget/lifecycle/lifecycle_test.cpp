/*
 * Drives the shared AppLifecycle by hand under a fixed Clock and checks the away time that a
 * PageLifecycleListener hands to its resume callback. The clock is shared too, so each test sets
 * it first and resets it last.
 */
#include "ui/widget/lifecycle/page_lifecycle_listener.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

TEST(PageLifecycleListener, OnlyAnInactiveFromTheForegroundMovesTheTime) {
    Clock::setFixedMs(1'000'000);
    QList<qint64> resumes;
    int inactives = 0;
    PageLifecycleListener l([&](qint64 ms) { resumes << ms; }, [&] { ++inactives; });
    auto& app = AppLifecycle::instance();
    app.report(AppLifecycleState::Inactive);
    Clock::advanceMs(10'000);
    app.report(AppLifecycleState::Paused);
    Clock::advanceMs(30'000);
    app.report(AppLifecycleState::Inactive); // on the way back: changes nothing
    Clock::advanceMs(30'000);
    // The absence counts from the first Inactive: 10'000 + 30'000 + 30'000 = 70'000 ms.
    app.report(AppLifecycleState::Resumed);
    EXPECT_EQ(resumes, QList<qint64>{70'000});
    EXPECT_EQ(inactives, 1);
    EXPECT_EQ(l.state(), AppLifecycleState::Resumed);

    // These 5'000 ms pass in the foreground and must not count, which leaves 2'000.
    Clock::advanceMs(5'000);
    app.report(AppLifecycleState::Inactive);
    Clock::advanceMs(2'000);
    app.report(AppLifecycleState::Resumed);
    EXPECT_EQ(resumes.last(), 2'000);
    Clock::reset();
}

TEST(PageLifecycleListener, ResumeWithoutInactiveLooksLikeALongAbsence) {
    Clock::setFixedMs(5'000);
    qint64 got = 0;
    PageLifecycleListener l([&](qint64 ms) { got = ms; });
    AppLifecycle::instance().report(AppLifecycleState::Resumed);
    // With no Inactive seen, the result is one more than the clock's 5'000, as if the absence had
    // begun at -1.
    EXPECT_EQ(got, 5'001);
    Clock::reset();
}
