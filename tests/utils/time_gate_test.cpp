/*
 * Checks the expiry stamps beneath timed refreshes and the calendar rule for network peak periods.
 * recordExpire stores the current clock time under a key, and isExpired compares the time passed
 * since then with the caller's interval. The peak tests run once in each of the listed time zones,
 * because the rule reads local wall-clock time.
 */
#include "utils/app_helper.h"
#include "utils/time_stamps.h"

#include "support/test_env.h"
#include "tz_fixture.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <gtest/gtest.h>

using functions::isExpired;
using functions::recordExpire;

class TimeGate : public ::testing::Test {
protected:
    void SetUp() override {
        Session::setUserIdForTest("u1");
        Clock::setFixedMs(1'700'000'000'000);
    }
    void TearDown() override {
        Session::setUserIdForTest({});
        Clock::reset();
    }
    testenv::ScopedDataDir dir;
};

TEST_F(TimeGate, ExpiresOnlyAfterMoreThanTheInterval) {
    // A key without a stamp counts as expired for any interval, even the largest one, so a first
    // refresh is not held back.
    EXPECT_TRUE(isExpired("currency_list_refresh", 1'800'000));
    EXPECT_TRUE(isExpired("currency_list_refresh", 0));
    EXPECT_TRUE(isExpired("never_stored", std::numeric_limits<qint64>::max()));

    recordExpire("currency_list_refresh");
    EXPECT_EQ(KV::_getInt("u1_currency_list_refresh"), Clock::nowMs());
    // No time has passed, and zero is not more than an interval of zero, so the gate is closed
    // even here.
    EXPECT_FALSE(isExpired("currency_list_refresh", 0));
    Clock::advanceMs(1'800'000);
    EXPECT_FALSE(isExpired("currency_list_refresh", 1'800'000));
    Clock::advanceMs(1);
    EXPECT_TRUE(isExpired("currency_list_refresh", 1'800'000));
}

TEST_F(TimeGate, ClockSetBackKeepsTheGateClosed) {
    recordExpire("tags_refresh_time7");
    // The stamp now lies 5,000,000 ms in the future. The negative elapsed time keeps the gate
    // closed, and it opens once the clock is more than an hour past the original stamp.
    Clock::advanceMs(-5'000'000);
    EXPECT_FALSE(isExpired("tags_refresh_time7", 3'600'000));
    Clock::advanceMs(5'000'000 + 3'600'000);
    EXPECT_FALSE(isExpired("tags_refresh_time7", 3'600'000));
    Clock::advanceMs(1);
    EXPECT_TRUE(isExpired("tags_refresh_time7", 3'600'000));
}

TEST_F(TimeGate, UserAndSystemScopesAreSeparate) {
    recordExpire("configkit_upgrade_time", {.userKV = false});
    EXPECT_FALSE(isExpired("configkit_upgrade_time", 1000, {.userKV = false}));
    EXPECT_TRUE(isExpired("configkit_upgrade_time", 1000));

    recordExpire("book_type_refresh");
    EXPECT_FALSE(isExpired("book_type_refresh", 1000));
    EXPECT_TRUE(isExpired("book_type_refresh", 1000, {.userKV = false}));

    // Another user starts with every gate open; the first user's gate is kept.
    Session::setUserIdForTest("u2");
    EXPECT_TRUE(isExpired("book_type_refresh", 1000));
    Session::setUserIdForTest("u1");
    EXPECT_FALSE(isExpired("book_type_refresh", 1000));
}

TEST_F(TimeGate, GatesSurviveARestart) {
    recordExpire("home_activity_refresh");
    // Closing the store makes the next read open it again, so the stamp must have been saved and
    // not just held in memory.
    KV::closeForTest();
    EXPECT_FALSE(isExpired("home_activity_refresh", 7'200'000));
}

class PeakPeriod : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        _tz = std::make_unique<ScopedTimeZone>(GetParam());
        app_helper::resetNetworkPeakPeriodForTest();
    }
    void TearDown() override {
        app_helper::resetNetworkPeakPeriodForTest();
        // Destroying the zone object restores TZ and also resets the clock, so this fixture needs
        // no clock reset of its own.
        _tz.reset();
    }
    std::unique_ptr<ScopedTimeZone> _tz;
};

INSTANTIATE_TEST_SUITE_P(Zones, PeakPeriod, ::testing::ValuesIn(kZonesUnderTest));

TEST_P(PeakPeriod, EveningsOfTheFixedDays) {
    struct Case {
        int mo, d, h, mi, s;
        bool peak;
    };
    // The peak runs from 20:00:00 to the end of the day, and just on the fixed days: 23 May at
    // 19:59:59 is outside, one second later is inside, and midnight ends it. A day between two
    // peak days does not count, as 30 October shows.
    const Case cases[] = {
        {5, 23, 19, 59, 59, false}, {5, 23, 20, 0, 0, true},   {5, 23, 23, 59, 59, true}, {5, 24, 0, 0, 0, false},
        {5, 24, 21, 0, 0, false},   {5, 26, 20, 30, 0, true},  {5, 31, 22, 0, 0, true},   {10, 24, 20, 0, 0, true},
        {10, 31, 21, 0, 0, true},   {10, 30, 21, 0, 0, false}, {11, 10, 20, 0, 0, true},  {11, 11, 23, 0, 0, true},
        {11, 11, 12, 0, 0, false},  {11, 12, 21, 0, 0, false}, {12, 10, 20, 0, 0, true},  {12, 12, 23, 59, 0, true},
        {12, 13, 20, 0, 0, false},  {1, 23, 21, 0, 0, false},
    };
    for (const Case& c : cases) {
        const QDateTime t(QDate(2024, c.mo, c.d), QTime(c.h, c.mi, c.s));
        EXPECT_EQ(app_helper::_checkNetworkPeakPeriod(t), c.peak) << t.toString(Qt::ISODate).toStdString();
    }
}

TEST_P(PeakPeriod, AnswerOfTheFirstCallIsKept) {
    Clock::setFixed(QDateTime(QDate(2024, 11, 11), QTime(19, 59, 59)));
    EXPECT_FALSE(app_helper::isNetworkPeakPeriod());
    // The clock now reads 20:00:00 on a peak day, but the answer from one second earlier stands
    // until the reset below.
    Clock::advanceMs(1000);
    EXPECT_FALSE(app_helper::isNetworkPeakPeriod());

    app_helper::resetNetworkPeakPeriodForTest();
    EXPECT_TRUE(app_helper::isNetworkPeakPeriod());
    Clock::setFixed(QDateTime(QDate(2024, 11, 12), QTime(1, 0)));
    EXPECT_TRUE(app_helper::isNetworkPeakPeriod());
}
