/*
 * Checks the gates that hold back a refresh until its interval has passed since the last stamp. A
 * test stamps a gate under a pinned clock, moves the clock on and asks whether the gate is open.
 * Stamps live in the key-value store under a per-user or a shared key, and some gates use a longer
 * interval during a network peak.
 */
#include "utils/time_gates.h"

#include "support/test_env.h"
#include "utils/app_helper.h"
#include "utils/clock.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QDateTime>

#include <gtest/gtest.h>

namespace refresh_gates_test_impl {

// A quiet evening and an evening of a network peak period, in local time.
QDateTime quietEvening() { return {QDate(2026, 3, 3), QTime(21, 0)}; }
QDateTime peakEvening() { return {QDate(2026, 11, 11), QTime(21, 0)}; }

class RefreshGates : public ::testing::Test {
protected:
    void SetUp() override {
        Session::setUserIdForTest("u1");
        startAt(quietEvening());
    }
    void TearDown() override {
        Session::setUserIdForTest({});
        app_helper::resetNetworkPeakPeriodForTest();
        Clock::reset();
    }
    // app_helper keeps its first answer about the peak period, so it has to be reset with the
    // clock; otherwise the gates would go on using the answer for the earlier evening.
    static void startAt(const QDateTime& t) {
        Clock::setFixed(t);
        app_helper::resetNetworkPeakPeriodForTest();
    }
    testenv::ScopedDataDir dir;
};

} // namespace refresh_gates_test_impl

using namespace refresh_gates_test_impl;

TEST_F(RefreshGates, StampClosesTheGateForItsIntervalPeakAware) {
    struct Case {
        const char* what;
        RefreshGate gate;
        bool peak;
        qint64 afterMs;
        bool open;
    };
    // A gate opens one millisecond after its interval, not at it. Budgets wait 4 hours (14,400,000
    // ms) on a quiet evening and 8 hours in a peak. Four hours after 21:00 is already 01:00 the
    // next day, so that peak case relies on the earlier peak answer being kept.
    const Case cases[] = {
        {"tags within the interval", gates::tags, false, 3'600'000, false},
        {"tags after the interval", gates::tags, false, 3'600'001, true},
        {"tags are not stretched by a peak", gates::tags, true, 3'600'001, true},
        {"budgets after the quiet interval", gates::budgets, false, 14'400'001, true},
        {"budgets inside a peak keep the longer interval", gates::budgets, true, 14'400'001, false},
        {"budgets after the peak interval", gates::budgets, true, 28'800'001, true},
        {"asset snapshots inside a peak", gates::assetSnapshots, true, 7'200'001, false},
        {"asset snapshots after the peak interval", gates::assetSnapshots, true, 21'600'001, true},
        {"asset groups within the hour", gates::assetGroups, false, 3'600'000, false},
        {"asset groups after the hour", gates::assetGroups, true, 3'600'001, true},
        {"cards within two hours", gates::cardList, false, 7'200'000, false},
        {"cards after two hours", gates::cardList, false, 7'200'001, true},
        {"client configuration just stamped", gates::clientConfigs, false, 0, false},
        {"a system gate within its interval", gates::feedbackProjectConfig, false, 7'200'000, false},
        {"a system gate after its interval", gates::feedbackProjectConfig, false, 7'200'001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share a gate, so the stamp of the case before has to go first, from the
        // store the gate writes to.
        if (c.gate.perUser)
            KV::removeUser(gateBaseKey(c.gate));
        else
            KV::removeSys(gateBaseKey(c.gate));
        startAt(c.peak ? peakEvening() : quietEvening());
        EXPECT_TRUE(gateOpen(c.gate)) << "never stamped";
        gateStamp(c.gate);
        Clock::advanceMs(c.afterMs);
        EXPECT_EQ(gateOpen(c.gate), c.open);
    }
}

// A per-user key is made of the user id, the base key and the suffix, so changing any of them
// gives a separate gate.
TEST_F(RefreshGates, PerUserKeysDifferByUserAndSystemKeysDoNot) {
    EXPECT_EQ(gateKey(gates::categories, "7_0"), "u1_refresh_cate_7_0");
    EXPECT_EQ(gateKey(gates::remoteConfig), "configkit_upgrade_time");
    gateStamp(gates::categories, "7_0");
    gateStamp(gates::feedbackProjectConfig);
    EXPECT_FALSE(gateOpen(gates::categories, "7_0"));
    EXPECT_TRUE(gateOpen(gates::categories, "7_1")) << "another suffix is another gate";

    Session::setUserIdForTest("u2");
    EXPECT_EQ(gateKey(gates::categories, "7_0"), "u2_refresh_cate_7_0");
    EXPECT_TRUE(gateOpen(gates::categories, "7_0")) << "another user starts with the gate open";
    EXPECT_FALSE(gateOpen(gates::feedbackProjectConfig)) << "a system gate is shared";
    // The stamp of u1 is still there after the switch; u2 merely reads another key.
    EXPECT_EQ(KV::_getInt("u1_refresh_cate_7_0"), Clock::nowMs());
}

TEST_F(RefreshGates, AGateWithTheOwnersIntervalUsesIt) {
    EXPECT_TRUE(gateOpenWithin(gates::remoteConfig, 60'000));
    gateStamp(gates::remoteConfig);
    EXPECT_EQ(KV::getSysInt("configkit_upgrade_time"), Clock::nowMs());
    // Exactly 60,000 ms after the stamp the gate is still closed, and one more millisecond opens
    // it.
    Clock::advanceMs(60'000);
    EXPECT_FALSE(gateOpenWithin(gates::remoteConfig, 60'000));
    Clock::advanceMs(1);
    EXPECT_TRUE(gateOpenWithin(gates::remoteConfig, 60'000));
}
