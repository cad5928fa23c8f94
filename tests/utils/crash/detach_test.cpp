/*
 * Checks what becomes of a coroutine that nobody waits for. Each case starts a task through detach
 * and lets the event loop run until the task has ended; an exception must then show up as one
 * report and one log line under the given name, and never reach the caller. A task that ends well
 * must leave no report.
 */
#include "crash_fixture.h"

#include "utils/crash/detach.h"

#include "support/test_env.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace detach_test_impl {

// Suspends for about a millisecond, so the code after it runs from the event loop, when detach has
// already returned.
QCoro::Task<void> afterATick() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
}

// The crash catcher's own surroundings (data folder, stand-in), its reports kept here.
class Detach : public CrashTest {
protected:
    void SetUp() override {
        CrashTest::SetUp();
        // Keeps only the error texts. The lambda captures this, so it must not be called once the
        // fixture is gone.
        CrashCatcher::instance().setHandler([this](const CrashReport& r) {
            reports << r.error;
            return true;
        });
    }
    QStringList reports;
};

} // namespace detach_test_impl

using namespace detach_test_impl;

TEST_F(Detach, WhatEscapesATaskIsLoggedAndReportedOnceUnderItsName) {
    struct Case {
        const char* what;
        std::function<void()> start;
        QString report;
    };
    const Case cases[] = {
        {"throws after waiting",
         [] {
             detach(
                 []() -> QCoro::Task<void> {
                     co_await afterATick();
                     throw std::runtime_error("lost");
                 }(),
                 "book refresh");
         },
         "book refresh: lost"},
        {"throws before its first wait",
         [] {
             detach(
                 []() -> QCoro::Task<void> {
                     throw std::runtime_error("at once");
                     // Never reached, but it makes the lambda a coroutine. Without it the
                     // exception would leave the call itself, before detach had a task.
                     co_return;
                 }(),
                 "tag refresh");
         },
         "tag refresh: at once"},
        {"a task with a result",
         [] {
             detach(
                 []() -> QCoro::Task<bool> {
                     co_await afterATick();
                     throw std::logic_error("no answer");
                     co_return true;
                 }(),
                 "avatar upload");
         },
         "avatar upload: no answer"},
        {"throws something that is no exception",
         [] {
             detach(
                 []() -> QCoro::Task<void> {
                     co_await afterATick();
                     // An int has no what(), so the report falls back to a fixed text after the
                     // name.
                     throw 42;
                 }(),
                 "sign-in");
         },
         "sign-in: unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list belongs to the fixture and is shared by all the cases; a leftover report would
        // end the wait below at once.
        reports.clear();
        testenv::LogCapture log;
        EXPECT_NO_THROW(c.start());
        ASSERT_TRUE(testenv::waitUntil([&] { return !reports.isEmpty(); }));
        // Gives a second report time to appear after the first one ended the wait.
        QTest::qWait(20);
        EXPECT_EQ(reports, QStringList{c.report});
        // Takes the part before the first colon, for example "book refresh" out of "book refresh:
        // lost".
        const QString name = c.report.section(':', 0, 0);
        EXPECT_EQ(log.lines().filter(name).size(), 1) << log.lines().join('\n').toStdString();
    }
}

TEST_F(Detach, ATaskThatEndsWellReportsNothingAndRunsToItsEnd) {
    bool ended = false;
    // The pointer is passed as a parameter because parameters are copied into the coroutine. A
    // capture would live in the lambda object, which is gone at the end of this statement while
    // the task is still waiting.
    detach(
        [](bool* ended) -> QCoro::Task<int> {
            co_await afterATick();
            *ended = true;
            co_return 7;
        }(&ended),
        "quiet task");
    ASSERT_TRUE(testenv::waitUntil([&] { return ended; }));
    EXPECT_TRUE(reports.isEmpty());
}
