#include "cycle_fixture.h"

#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "ui/cycle/installment/installment_utils_logic.h"
#include "utils/clock.h"

#include <cmath>
#include <httplib.h>

namespace installment_standin_test {

// Takes the date from Clock, as the server does, and not from the system. addMonths clamps to a
// shorter month, so three months back from 31 May is the last day of February.
QDateTime monthsBack(int months) {
    return QDateTime(QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date().addMonths(-months), QTime(10, 0));
}

} // namespace installment_standin_test

using namespace installment_standin_test;

TEST_F(CycleTest, ANewPlanAnswersTheBillsOfItsPastPeriodsAsThePreviewSplitsThem) {
    const Installment plan = planFrom(monthsBack(3));
    const APIResult r = submit(plan);
    ASSERT_EQ(r.ec, 200);
    auto bean = r.dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean && bean->install);
    // The client's own split is the yardstick: each server bill must match the preview entry of
    // the same index in time and amount.
    const auto preview = installment_utils::generatePlanBills(plan);
    // A missing list becomes an empty one, so the size check stops the test before the loop
    // indexes anything.
    const QList<Bill> bills = bean->bills.value_or(QList<Bill>{});
    // Three months back and today's period date: four periods have come.
    ASSERT_EQ(bills.size(), 4);
    double paid = 0;
    for (int i = 0; i < bills.size(); ++i) {
        EXPECT_EQ(bills[i].time, preview[i].time) << i;
        EXPECT_DOUBLE_EQ(bills[i].money, preview[i].money) << i;
        EXPECT_EQ(bills[i].platform, 121);
        EXPECT_EQ(bills[i].packId, bean->install->packid.value_or(-2));
        EXPECT_EQ(bills[i].assetid, 72);
        EXPECT_EQ(bills[i].cateid, cateId);
        paid += bills[i].money;
    }
    EXPECT_EQ(bean->install->count, 4);
    EXPECT_EQ(bean->install->status, 1);
    EXPECT_DOUBLE_EQ(bean->install->money, 800);
    EXPECT_DOUBLE_EQ(bean->install->fee, 24);
    // 412 paid plus 800 and 24 still open make 1236 for the whole plan. The card falls by the same
    // 412, from -100 to -512.
    EXPECT_DOUBLE_EQ(paid, 412);
    EXPECT_DOUBLE_EQ(serverMoneyOf(72), -512);
    EXPECT_EQ(bean->install->data->asset, QStringLiteral("Card"));

    // They are in the server's bill store, which every device's pull reads.
    EXPECT_EQ(serverBillsOfPack(*bean->install->packid), 4);
}

TEST_F(CycleTest, LaterPeriodsAreMadeAsTheServerClockPassesThem) {
    // On 20 January the first date, 10 January, has passed and the second, 10 February, has not,
    // so submitting makes one bill.
    Clock::setFixedMs(QDateTime(QDate(2025, 1, 20), QTime(12, 0)).toMSecsSinceEpoch());
    const APIResult r = submit(planFrom(QDateTime(QDate(2025, 1, 10), QTime(9, 0)), 2, 100, 0));
    auto bean = r.dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean && bean->install);
    EXPECT_EQ(bean->bills->size(), 1);
    EXPECT_EQ(serverBillsOfPack(*bean->install->packid), 1);

    // The next signed-in call after the second period's date makes its bill.
    Clock::setFixedMs(QDateTime(QDate(2025, 2, 10), QTime(0, 5)).toMSecsSinceEpoch());
    // Five past midnight is enough although the plan starts at 09:00, because a later period is
    // due from the start of its day.
    const APIResult list = run(InstallmentAPI().list(uid, SortFilter()));
    auto plans = list.dataAs<QList<Installment>>();
    ASSERT_TRUE(plans && plans->size() == 1);
    EXPECT_EQ(serverBillsOfPack(*bean->install->packid), 2);
    EXPECT_EQ(plans->first().count, 2);
    EXPECT_EQ(plans->first().status, Installment::Completed);
    EXPECT_DOUBLE_EQ(plans->first().money, 0);
    // Two halves of 100 on top of the opening -100.
    EXPECT_DOUBLE_EQ(serverMoneyOf(72), -200);
}

TEST_F(CycleTest, AdvancingTheScheduleClockMakesTheDuePeriodsAndRefusesBadDayCounts) {
    // Starting yesterday leaves one period due and the next a month less a day away. Advancing by
    // 32 days passes that one but not the third, which lies at least 58 days ahead.
    const APIResult r = submit(planFrom(monthsBack(0).addDays(-1), 3, 300, 0));
    auto bean = r.dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean && bean->install);
    const qint64 pack = *bean->install->packid;
    ASSERT_EQ(serverBillsOfPack(pack), 1);

    httplib::Client raw("127.0.0.1", standin.server().port());
    // The list covers a missing count, values out of range and text. "3x" makes sure that a number
    // with letters behind it is not read as 3.
    for (const char* bad : {"", "?days=0", "?days=3661", "?days=-5", "?days=ten", "?days=3x"}) {
        auto res = raw.Post(std::string("/schedule/advance") + bad, "", "text/plain");
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 400) << bad;
    }
    EXPECT_NE(raw.Get("/schedule/advance?days=31")->status, 200) << "only a POST moves the clock";
    EXPECT_EQ(serverBillsOfPack(pack), 1);

    // A month and a day on: the second period is made at once, with no call of the user.
    auto res = raw.Post("/schedule/advance?days=32", "", "text/plain");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const auto answer = standin::Json::parse(res->body);
    const QDate scheduleDay = QDateTime::fromSecsSinceEpoch(answer["schedule_time"].get<long long>()).date();
    // The answer is in seconds and runs 32 days ahead of Clock, which itself stays where it was.
    EXPECT_EQ(scheduleDay, QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date().addDays(32));
    EXPECT_EQ(serverBillsOfPack(pack), 2);
    EXPECT_DOUBLE_EQ(serverMoneyOf(72), -300);
    // Record times keep the real clock.
    const APIResult list = run(InstallmentAPI().list(uid, SortFilter()));
    auto plans = list.dataAs<QList<Installment>>();
    ASSERT_TRUE(plans && plans->size() == 1);
    EXPECT_EQ(plans->first().count, 2);
    // A record stamped with the schedule clock would miss this bound by about 32 days.
    EXPECT_LE(plans->first().updatetime.value_or(0), Clock::nowMs() / 1000 + 1);
}

TEST_F(CycleTest, PlansTheServerCannotRunAreRefused) {
    const QDateTime start = monthsBack(0);
    struct Case {
        const char* what;
        std::function<void(Installment&)> change;
        int ec;
    };
    // Each case spoils one field of a plan that is otherwise valid. An account or plan id the
    // server will not match answers 30404, a bad value answers 400. Account 71 exists but holds
    // cash, so existing is not enough.
    const std::vector<Case> cases = {
        {"cash account", [](Installment& p) { p.assetid = 71; }, 30404},
        {"unknown account", [](Installment& p) { p.assetid = 9999; }, 30404},
        {"no periods", [](Installment& p) { p.totalcount = 0; }, 400},
        {"10000 periods", [](Installment& p) { p.totalcount = 10000; }, 400},
        {"no principal", [](Installment& p) { p.totalmoney = 0; }, 400},
        {"unknown interest method", [](Installment& p) { p.data->feetype = QStringLiteral("often"); }, 400},
        {"unknown remainder method", [](Installment& p) { p.data->lefttype = QStringLiteral("middle"); }, 400},
        {"foreign category", [](Installment& p) { p.data->cateid = 987654; }, 400},
        {"existing id", [](Installment& p) { p.id = 5; }, 30404},
    };
    for (const Case& c : cases) {
        // A fresh plan for each case keeps one change from leaking into the next.
        Installment p = planFrom(start);
        c.change(p);
        EXPECT_EQ(submit(p).ec, c.ec) << c.what;
    }
    // A refused plan must leave no record behind, not even a partial one.
    EXPECT_TRUE(run(InstallmentAPI().list(uid, SortFilter())).dataAs<QList<Installment>>()->isEmpty());
}

TEST_F(CycleTest, AnotherUsersPlanIsNotFound) {
    auto bean = submit(planFrom(monthsBack(0))).dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean && bean->install);
    // Read before the user changes. From then on the id is real but belongs to someone else, and
    // all three calls must answer that it was not found.
    const qint64 id = *bean->install->id;
    signIn("bob@example.com");
    EXPECT_EQ(run(InstallmentAPI().config(uid, id, InstallmentAPI::buildConfigValues(false, false))).ec, 30404);
    EXPECT_EQ(run(InstallmentAPI().deletePlan(uid, id)).ec, 30404);
    InstallmentAPI::PrepayValues v;
    v.dataid = id;
    v.fromid = 71;
    EXPECT_EQ(run(InstallmentAPI().prepayment(uid, InstallmentAPI::buildPrepayValues(v))).ec, 30404);
}

TEST_F(CycleTest, PrepaymentSettlesThePlanWithASpendAndARepayment) {
    auto bean = submit(planFrom(monthsBack(1), 12, 1200, 0)).dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(bean && bean->install);
    // Two of the twelve periods have come, so 1000 of the 1200 is open and the card stands at
    // -300.
    const double remaining = bean->install->money;
    const double cardBefore = serverMoneyOf(72);
    InstallmentAPI::PrepayValues v;
    v.dataid = *bean->install->id;
    v.fromid = 71;
    v.money = 400;
    v.fee = 5;
    v.time = Clock::nowMs() / 1000;
    const APIResult r = run(InstallmentAPI().prepayment(uid, InstallmentAPI::buildPrepayValues(v)));
    ASSERT_EQ(r.ec, 200);
    auto done = r.dataAs<InstallmentSubmitBean>();
    ASSERT_TRUE(done && done->install && done->bills);
    EXPECT_EQ(done->install->status, Installment::Completed);
    EXPECT_TRUE(done->install->data->prepay.has_value());
    ASSERT_EQ(done->bills->size(), 2);
    // The order of the two bills is fixed: first a spend of all that was open, then a type 3 bill
    // that moves money from 71 to 72.
    EXPECT_EQ(done->bills->at(0).type, 0);
    EXPECT_DOUBLE_EQ(done->bills->at(0).money, remaining);
    EXPECT_EQ(done->bills->at(1).type, 3);
    EXPECT_EQ(done->bills->at(1).fromid, 71);
    EXPECT_EQ(done->bills->at(1).targetid, 72);
    EXPECT_DOUBLE_EQ(serverMoneyOf(71), 500 - 405);
    // Cash gave up 400 and the fee of 5, leaving 95. The card takes the open 1000 and gets 400
    // back: -300 - 1000 + 400 = -900. Rounding to cents removes floating-point residue from the
    // expected value.
    EXPECT_DOUBLE_EQ(serverMoneyOf(72), std::round((cardBefore - remaining + 400) * 100) / 100);

    // A settled plan takes no second repayment.
    EXPECT_NE(run(InstallmentAPI().prepayment(uid, InstallmentAPI::buildPrepayValues(v))).ec, 200);
}
