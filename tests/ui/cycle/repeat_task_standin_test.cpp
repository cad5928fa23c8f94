#include "cycle_fixture.h"

#include "bean/repeat_task.h"
#include "core/network/api/repeat_task_api.h"
#include "core/server_host_config.h"
#include "repeat_schedule.h"
#include "support/scoped_tz.h"
#include "ui/cycle/repeattask/repeat_task_utils_logic.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/clock.h"

#include <QtGui/QImage>

namespace repeat_task_standin_test {

// Noon by default, which is after the 9:0 run time of spend, so the given day's run is already
// due.
QDateTime dayAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// The accounts and category of the fixture: Cash 71, Card 72.
class RepeatTaskStandinTest : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 73}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
    }
    void TearDown() override {
        // Here and not at the end of each test, because a failed ASSERT leaves the test body
        // early.
        Clock::reset();
        CycleTest::TearDown();
    }

    // A null end means that the task runs on. The result is plain JSON, so callers change single
    // fields afterwards, for example type and targetid for a transfer, before submit parses it.
    standin::Json spend(const char* kind, QStringList values, const char* start, double money = 50,
                        const standin::Json& end = nullptr) {
        standin::Json v = standin::Json::array();
        for (const QString& x : values)
            v.push_back(x.toStdString());
        return {{"type", 0},
                {"data",
                 {{"start", start},
                  {"end", end},
                  {"repeat", {{"type", kind}, {"value", v}}},
                  {"cateid", cateId},
                  {"fromid", 71},
                  {"targetid", -1},
                  {"remark", "Rent"},
                  {"bookid", -1},
                  {"money", money},
                  {"fee", 0},
                  {"time", "9:0"},
                  {"billflag", 0}}}};
    }

    std::optional<RepeatTaskSubmitBean> submit(const standin::Json& task, int* ec = nullptr) {
        const std::optional<RepeatTask> t = RepeatTask::fromJson(task);
        EXPECT_TRUE(t);
        const APIResult r = run(RepeatTaskAPI().submit(uid, *t));
        // Handed out before the early return, because a refused task comes back as nullopt and its
        // code would be lost.
        if (ec) *ec = r.ec;
        if (r.ec != 200) return std::nullopt;
        return r.dataAs<RepeatTaskSubmitBean>();
    }

    // One signed-in call: the runner catches up before it.
    QList<RepeatTask> listed() {
        const APIResult r = run(RepeatTaskAPI().list(uid, SortFilter()));
        // An answer without a list becomes an empty one, so first() on the result needs a task
        // that was accepted before.
        return r.dataAs<QList<RepeatTask>>().value_or(QList<RepeatTask>{});
    }
};

} // namespace repeat_task_standin_test

using namespace repeat_task_standin_test;

TEST_F(RepeatTaskStandinTest, AMonthlyTaskStartedThreeMonthsBackAnswersItsPastRunsAndTheNextOneLater) {
    // Day 20 from 1 February up to 15 May gives 20 February, March and April, three runs; 20 May
    // is still ahead.
    Clock::setFixedMs(dayAt(2026, 5, 15).toMSecsSinceEpoch());
    auto bean = submit(spend("month", {"20"}, "2026-02-01", 50));
    ASSERT_TRUE(bean && bean->task);
    const qint64 pack = bean->task->packid.value_or(-1);
    ASSERT_GT(pack, 0);
    ASSERT_EQ(bean->bills->size(), 3);
    for (const Bill& b : *bean->bills) {
        EXPECT_EQ(b.platform, 120);
        EXPECT_EQ(b.packId, pack);
        EXPECT_EQ(b.assetid, 71);
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(b.time).time(), QTime(9, 0));
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(b.time).date().day(), 20);
    }
    EXPECT_EQ(bean->task->count, 3);
    EXPECT_EQ(serverBillsOfPack(pack), 3); // what every device's pull reads
    // Three runs of 50 off an opening balance of 500.
    EXPECT_DOUBLE_EQ(serverMoneyOf(71), 350);

    // A month on by the clock, at the run's time of day: the next call finds one more.
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 20), QTime(8, 59)).toMSecsSinceEpoch());
    // One minute before the run time nothing new is due; at 9:00 exactly the run is, so the limit
    // is inclusive.
    EXPECT_EQ(listed().first().count, 3);
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 20), QTime(9, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(listed().first().count, 4);
    EXPECT_EQ(serverBillsOfPack(pack), 4);
}

TEST_F(RepeatTaskStandinTest, EndsSuspensionsAndMissingMonthDaysStopTheRuns) {
    Clock::setFixedMs(dayAt(2026, 4, 30).toMSecsSinceEpoch());
    // End after 2: two days of a daily task, then it is completed and cannot be switched.
    auto counted = submit(spend("day", {}, "2026-04-20", 10, {{"date", nullptr}, {"count", 2}}));
    ASSERT_TRUE(counted && counted->task);
    EXPECT_EQ(counted->bills->size(), 2);
    EXPECT_EQ(counted->task->status, RepeatTask::Completed);
    EXPECT_EQ(run(RepeatTaskAPI().toggle(uid, *counted->task->id)).ec, 400);

    // By date, the end day included.
    auto dated = submit(spend("day", {}, "2026-04-20", 10, {{"date", "2026-04-22"}, {"count", -1}}));
    ASSERT_TRUE(dated && dated->task);
    EXPECT_EQ(dated->bills->size(), 3);
    EXPECT_EQ(dated->task->status, RepeatTask::Completed);

    // The 31st: nothing in April, then 31 May.
    auto thirtyFirst = submit(spend("month", {"31"}, "2026-04-01"));
    ASSERT_TRUE(thirtyFirst && thirtyFirst->task);
    // The 31st is skipped in a short month and not moved to 30 April, whose 9:00 has already
    // passed.
    EXPECT_TRUE(thirtyFirst->bills->isEmpty());
    const qint64 pack = *thirtyFirst->task->packid;

    // Suspended over 1-5 May, resumed on the 6th: no bill for those days, then daily again.
    auto daily = submit(spend("day", {}, "2026-04-30", 1));
    ASSERT_TRUE(daily && daily->task);
    EXPECT_EQ(daily->bills->size(), 1);
    const qint64 id = *daily->task->id;
    ASSERT_EQ(run(RepeatTaskAPI().toggle(uid, id)).ec, 200);
    Clock::setFixedMs(dayAt(2026, 5, 6).toMSecsSinceEpoch());
    // Listing is what makes the runner catch up, so it is this call that puts the suspension to
    // the test. The task is picked by id, as the others of this test are listed too.
    for (const RepeatTask& t : listed())
        if (t.id == id) {
            EXPECT_EQ(t.count, 1) << "a suspended task makes nothing";
        }
    ASSERT_EQ(run(RepeatTaskAPI().toggle(uid, id)).ec, 200);
    Clock::setFixedMs(dayAt(2026, 5, 31).toMSecsSinceEpoch());
    for (const RepeatTask& t : listed())
        if (t.id == id) {
            // 26 days from 6 to 31 May plus the bill of 30 April. 6 May counts although the task
            // was resumed at noon, after that day's run time.
            EXPECT_EQ(t.count, 1 + 26) << "6 to 31 May, never 1 to 5 May";
        }
    EXPECT_EQ(serverBillsOfPack(pack), 1);
}

TEST_F(RepeatTaskStandinTest, FeesAndCouponsMoveTheAccountsAsTheBillEntryStoresThem) {
    Clock::setFixedMs(dayAt(2026, 5, 15).toMSecsSinceEpoch());
    // Money is what arrives, and the fee comes on top for the payer: account 73 goes from 1000 to
    // 900, account 71 from 500 to 598.
    standin::Json transfer = spend("day", {}, "2026-05-15", 98);
    transfer["type"] = 2;
    transfer["data"]["fromid"] = 73;
    transfer["data"]["targetid"] = 71;
    transfer["data"]["fee"] = 2;
    transfer["data"]["cateid"] = nullptr;
    auto t = submit(transfer);
    ASSERT_TRUE(t && t->bills && t->bills->size() == 1);
    ASSERT_TRUE(t->bills->first().extra);
    EXPECT_DOUBLE_EQ(t->bills->first().extra->transfee, 2);
    EXPECT_DOUBLE_EQ(serverMoneyOf(73), 900);
    EXPECT_DOUBLE_EQ(serverMoneyOf(71), 598);

    // With a coupon the amount is what the account really pays, so it loses 97 and neither 100 nor
    // 94: 598 becomes 501.
    standin::Json coupon = spend("day", {}, "2026-05-15", 97);
    coupon["data"]["fee"] = -3;
    ASSERT_TRUE(submit(coupon));
    EXPECT_DOUBLE_EQ(serverMoneyOf(71), 501);
}

TEST_F(RepeatTaskStandinTest, TasksTheServerCannotRunAreRefused) {
    Clock::setFixedMs(dayAt(2026, 5, 15).toMSecsSinceEpoch());
    std::string other;
    {
        // Account 90 exists but belongs to another user, so the refusal below is about the owner.
        // The inner block ends the lock before the requests, which need the store themselves.
        other = standin.server().addUser("bob@example.com", "secret12", "Bob");
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, other, {{"id", 90}, {"name", "Bob's"}, {"money", 0}, {"type", 1}, {"status", 0}});
    }
    struct Case {
        const char* what;
        std::function<void(standin::Json&)> change;
        int ec;
    };
    // Two codes are told apart: 30404 where the account or category cannot be used, 400 where the
    // value itself makes no valid task. fromid stays 71 in the last case, so its target is the
    // paying account.
    const Case cases[] = {
        {"another user's account", [](standin::Json& t) { t["data"]["fromid"] = 90; }, 30404},
        {"no category", [](standin::Json& t) { t["data"]["cateid"] = -1; }, 30404},
        {"unknown kind", [](standin::Json& t) { t["data"]["repeat"]["type"] = "hourly"; }, 400},
        {"weekday 8",
         [](standin::Json& t) {
             t["data"]["repeat"] = {{"type", "week"}, {"value", {"8"}}};
         },
         400},
        {"no start", [](standin::Json& t) { t["data"]["start"] = "soon"; }, 400},
        {"no amount", [](standin::Json& t) { t["data"]["money"] = 0; }, 400},
        {"a transfer into its own account",
         [](standin::Json& t) {
             t["type"] = 2;
             t["data"]["targetid"] = 71;
         },
         30404},
    };
    for (const Case& c : cases) {
        standin::Json t = spend("day", {}, "2026-05-01");
        c.change(t);
        int ec = 0;
        EXPECT_FALSE(submit(t, &ec)) << c.what;
        EXPECT_EQ(ec, c.ec) << c.what;
    }
    // A refused task must not leave a record behind.
    EXPECT_TRUE(listed().isEmpty());
}

// The client's next date and the server's next run agree on every rule of the table.
TEST_F(RepeatTaskStandinTest, TheClientsNextDateIsTheRunnersNextRun) {
    struct Case {
        const char* kind;
        QStringList values;
        const char* start;
        QDate today;
    };
    // Inputs only: the two answers are compared with each other. The rows cover starts before, on
    // and after today, days that a month lacks, 29 February in an ordinary year, 30 February,
    // which no year has, and a change of year such as day 10 asked on 20 December 2026.
    const Case cases[] = {
        {"day", {}, "2026-05-10", {2026, 5, 10}},
        {"day", {}, "2026-05-20", {2026, 5, 10}},
        {"week", {"1", "3"}, "2026-05-13", {2026, 5, 13}},
        {"week", {"3"}, "2026-05-20", {2026, 5, 13}},
        {"week", {"3", "5"}, "2026-05-01", {2026, 5, 13}},
        {"month", {"15"}, "2026-05-01", {2026, 5, 15}},
        {"month", {"15"}, "2026-06-15", {2026, 5, 14}},
        {"month", {"31"}, "2026-04-01", {2026, 4, 15}},
        {"month", {"29"}, "2026-01-01", {2026, 2, 10}},
        {"month", {"32"}, "2024-01-01", {2024, 1, 31}},
        {"month", {"5", "32"}, "2026-01-01", {2026, 1, 31}},
        {"month", {"31"}, "2026-01-01", {2026, 5, 31}},
        {"month", {"10"}, "2026-01-01", {2026, 12, 20}},
        {"year", {"2-29"}, "2026-01-01", {2026, 2, 28}},
        {"year", {"2-30"}, "2026-01-01", {2026, 2, 28}},
        {"year", {"3-15", "12-1"}, "2026-01-01", {2026, 3, 15}},
        {"year", {"3-15"}, "2027-06-01", {2026, 1, 5}},
        {"bystep", {"15"}, "2026-05-10", {2026, 5, 10}},
        {"bystep", {"3"}, "2026-05-01", {2026, 5, 13}},
        {"bystep", {"7"}, "2026-06-01", {2026, 5, 13}},
    };
    for (const Case& c : cases) {
        const standin::Json task = spend(c.kind, c.values, c.start);
        const auto server = standin::nextTaskRunDay(task, c.today);
        const auto client =
            repeat_task_utils::nextRunDay({c.kind, c.values}, QDate::fromString(c.start, Qt::ISODate), c.today);
        EXPECT_EQ(server, client) << c.kind << " " << c.values.join(',').toStdString() << " " << c.start;
    }
}

TEST_F(RepeatTaskStandinTest, TheResourceHostDrawsTheFormsPictures) {
    // The money dialog's tips, the ends of a task and a saving plan's picture before one is chosen.
    for (const char* name : {"ic_fee.svg", "ic_coupon.svg", "repeattask_end_less.svg", "repeattask_end_date.svg",
                             "repeattask_end_count2.svg", "cate_phone.png"}) {
        const QImage img = run(NetworkImageCache::instance().fetch(
            ImageRequest(ServerHostConfig::getResUrl(QString::fromLatin1(name)), QSize(48, 48))));
        ASSERT_FALSE(img.isNull()) << name;
        // An image that loads can still be blank, so clearly opaque pixels are counted. 48 by 48
        // makes 2304 pixels, and more than 48 of them, about 2 percent, must be drawn.
        int opaque = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                opaque += qAlpha(img.pixel(x, y)) > 200 ? 1 : 0;
        EXPECT_GT(opaque, 48) << name;
    }
}
