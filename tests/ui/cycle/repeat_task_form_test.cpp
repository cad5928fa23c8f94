#include "cycle_fixture.h"

#include "bean/book.h"
#include "bean/repeat_task.h"
#include "core/network/api/repeat_task_api.h"
#include "database/repeat_task_dao.h"
#include "support/test_env.h"
#include "ui/cycle/repeattask/submit/bill_money_input_logic.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"
#include "utils/clock.h"
#include "utils/time_gates.h"

#include <qcoro/qcorotask.h>

namespace repeat_task_form_test {

using Form = RepeatTaskSubmitPresenter::Form;

Asset formAccount(qint64 id, const char* name) {
    Asset a;
    a.id = id;
    a.name = QString::fromLatin1(name);
    a.type = 1;
    return a;
}

Book taskBook(qint64 id) {
    Book b;
    b.bookid = id;
    b.name = QStringLiteral("Book %1").arg(id);
    return b;
}

// The category carries its book's id, which the save check compares with the book chosen in the
// form.
std::shared_ptr<const Category> taskCategory(qint64 id, qint64 bookId) {
    Category c(QStringLiteral("Food"), 0);
    c.id = id;
    c.bookId = bookId;
    return std::make_shared<const Category>(c);
}

// A form that passes every check: a monthly spend of 100 in book -1.
void fillSpend(Form& f, qint64 cateId) {
    // The category below gets the same book, -1, as the form, or the match check would refuse it.
    // The time is fixed so that buildTask has no need to take it from the clock.
    f.start = QStringLiteral("2026-06-01");
    f.rule = RepeatConfig{QStringLiteral("month"), {QStringLiteral("1")}};
    f.book = taskBook(-1);
    f.type = 0;
    f.category = taskCategory(cateId, -1);
    f.source = formAccount(71, "Cash");
    f.total = 100;
    f.time = QStringLiteral("09:00");
}

// The reference points into the variant passed in, so it must not outlive that variant. If built
// holds a refusal, std::get throws.
const RepeatTaskData& builtData(const std::variant<QString, RepeatTask>& built) {
    return *std::get<RepeatTask>(built).data;
}

} // namespace repeat_task_form_test

using namespace repeat_task_form_test;

// Each step supplies only what the last refusal asked for, so the next text shows which check
// comes next: start, cycle, bill type, book against category, then accounts.
TEST_F(CycleTest, SaveChecksRunInTheirOrder) {
    RepeatTaskSubmitPresenter p(std::nullopt);
    // Reduces the result to a text, where an empty one means that a task was built.
    auto refusal = [&p] {
        auto built = p.buildTask({});
        return std::holds_alternative<QString>(built) ? std::get<QString>(built) : QString();
    };
    EXPECT_EQ(refusal(), QStringLiteral("Please select a start date")) << "every value missing";
    p.form.start = QStringLiteral("2026-06-01");
    EXPECT_EQ(refusal(), QStringLiteral("Please select a recurring cycle"));
    p.form.rule = RepeatConfig{QStringLiteral("day"), {}};
    EXPECT_EQ(refusal(), QStringLiteral("Please select bill type"));
    // Book A's category, then book B.
    p.form.book = taskBook(7);
    // Setting a category is enough to get past the bill type refusal; the form's type has not been
    // touched yet.
    p.form.category = taskCategory(cateId, 7);
    p.form.book = taskBook(8);
    EXPECT_EQ(refusal(), QStringLiteral("Account book and category do not match"));
    p.form.book = taskBook(7);
    EXPECT_EQ(refusal(), QString());

    // A transfer with one account.
    ASSERT_FALSE(p.chooseType(3));
    EXPECT_FALSE(p.form.category);
    // The flag picks the side: true sets the source, false the target.
    p.chooseAccount(true, formAccount(71, "Cash"));
    EXPECT_EQ(refusal(), QStringLiteral("Please select asset account information"));
    // The source again as the target: refused, the target stays empty.
    EXPECT_EQ(p.chooseAccount(false, formAccount(71, "Cash")),
              QStringLiteral("Transfer in and out accounts cannot be the same"));
    EXPECT_FALSE(p.form.target);
    EXPECT_FALSE(p.chooseAccount(false, formAccount(73, "Bank")));
    EXPECT_EQ(refusal(), QString());
    // No book at all: sent with book -1.
    p.form.book.reset();
    EXPECT_EQ(*builtData(p.buildTask({})).bookid, -1);
}

// The money of a task is the total less the size of the fee or coupon: 100 with a fee of 2 gives
// 98, and 100 with a coupon of -3 gives 97. In a transfer a fee lowers what arrives, while a
// coupon lowers what leaves.
TEST_F(CycleTest, FeesAndCouponsBecomeTheMoneyTheBillsCarry) {
    struct Case {
        int type;
        double total;
        double fee;
        double money;
        std::optional<QString> hint;
    };
    const Case cases[] = {
        {2, 100, 2, 98, QStringLiteral("Fee 2.00, Actual transfer out 100.00, Transfer in 98.00")},
        {2, 100, -3, 97, QStringLiteral("Coupon 3.00, Actual transfer out 97.00, Transfer in 100.00")},
        {0, 100, -3, 97, QStringLiteral("Coupon 3.00, Actual Expense 97.00")},
        {0, 100, 0, 100, std::nullopt},
        {1, 50, 0, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        RepeatTaskSubmitPresenter p(std::nullopt);
        fillSpend(p.form, cateId);
        p.form.type = c.type;
        // A transfer without a target would be refused before its money could be compared.
        if (RepeatTaskSubmitPresenter::isTransfer(c.type)) p.form.target = formAccount(73, "Bank");
        p.form.total = c.total;
        p.form.signedFee = c.fee;
        EXPECT_EQ(p.moneyHint(), c.hint) << c.type << " " << c.fee;
        const auto built = p.buildTask({});
        // The message is evaluated only when the assertion fails, and only then does the variant
        // hold the text that std::get asks for.
        ASSERT_TRUE(std::holds_alternative<RepeatTask>(built)) << std::get<QString>(built).toStdString();
        EXPECT_DOUBLE_EQ(*builtData(built).money, c.money) << c.type << " " << c.fee;
        EXPECT_DOUBLE_EQ(*builtData(built).fee, c.fee);
    }

    // Reopened: money 98 with fee 2 is a total of 100.
    RepeatTask stored;
    stored.id = 5;
    stored.type = 2;
    RepeatTaskData d;
    // Stored money already has the fee taken out, so opening the task adds it back: 98 + 2 = 100.
    // The pair checked below is what leaves the source, 100, and what reaches the target, 98.
    d.money = 98;
    d.fee = 2;
    d.time = QStringLiteral("8:5");
    stored.data = d;
    RepeatTaskSubmitPresenter reopened(stored);
    EXPECT_DOUBLE_EQ(reopened.form.total, 100);
    EXPECT_EQ(reopened.form.time, QStringLiteral("08:05"));
    EXPECT_EQ(reopened.moneyForAsset(), (QPair<double, double>{100, 98}));
    EXPECT_EQ(RepeatTaskSubmitPresenter::shownTime(QStringLiteral("8:05")), QStringLiteral("08:05"));
    // Without a colon there is nothing to split into hours and minutes, so the text stays as it
    // is.
    EXPECT_EQ(RepeatTaskSubmitPresenter::shownTime(QStringLiteral("0805")), QStringLiteral("0805"));

    // Switching the fee transfer to Expense drops the fee and the target; a coupon stays.
    reopened.form.target = formAccount(73, "Bank");
    EXPECT_EQ(reopened.chooseType(0), 0);
    EXPECT_DOUBLE_EQ(reopened.form.signedFee, 0);
    EXPECT_FALSE(reopened.form.target);
    // Coupons are allowed for both type 0 and type 1 here, so the negative value survives the
    // switch.
    reopened.form.signedFee = -3;
    EXPECT_EQ(reopened.chooseType(1), 1);
    EXPECT_DOUBLE_EQ(reopened.form.signedFee, -3);
}

TEST_F(CycleTest, TheTimeEndAndCountGoAsTheServerReadsThem) {
    // Pinned to 9:05 because the form's time is left empty below and buildTask then takes it from
    // the clock. It is sent without padding, as "9:5", and written back to the form as well.
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 15), QTime(9, 5)).toMSecsSinceEpoch());
    RepeatTaskSubmitPresenter p(std::nullopt);
    fillSpend(p.form, cateId);
    // fillSpend has set 09:00, which would hide the fallback to the clock.
    p.form.time.reset();
    const Json v = std::get<RepeatTask>(p.buildTask({})).toJson();
    EXPECT_EQ(v["data"]["time"], "9:5");
    EXPECT_EQ(p.form.time, QStringLiteral("9:5"));
    EXPECT_TRUE(v["data"]["end"].is_null());
    EXPECT_TRUE(v["id"].is_null());
    EXPECT_TRUE(v["packid"].is_null());

    // Zero, a negative number, letters and an empty text are all refused, and a refusal leaves the
    // end unset.
    for (const char* bad : {"0", "-1", "abc", ""})
        EXPECT_EQ(p.setEndCount(QString::fromLatin1(bad)), QStringLiteral("Please enter the number of executions"))
            << bad;
    EXPECT_FALSE(p.form.end);
    // Spaces around the number are accepted.
    EXPECT_FALSE(p.setEndCount(QStringLiteral(" 12 ")));
    Json end = std::get<RepeatTask>(p.buildTask({})).toJson()["data"]["end"];
    EXPECT_TRUE(end["date"].is_null());
    EXPECT_EQ(end["count"], 12);
    // An end has either a date or a count: with a date the count goes as -1, and with a count the
    // date goes as null.
    p.form.end = RepeatEnd{QStringLiteral("2026-12-31"), -1};
    end = std::get<RepeatTask>(p.buildTask({})).toJson()["data"]["end"];
    EXPECT_EQ(end["date"], "2026-12-31");
    EXPECT_EQ(end["count"], -1);
    // The fixed time is shared by everything that reads Clock, so it is released before the next
    // test.
    Clock::reset();
}

TEST_F(CycleTest, SavingSendsOnceStoresTheTaskAndCountsAnUnreadableAnswerAsDone) {
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
    RepeatTaskSubmitPresenter p(std::nullopt);
    fillSpend(p.form, cateId);
    // Daily from 1 May to the pinned 15 May, both days included, makes 15 runs, the count expected
    // in the stored task.
    p.form.start = QStringLiteral("2026-05-01");
    p.form.rule = RepeatConfig{QStringLiteral("day"), {}};
    const RepeatTask task = std::get<RepeatTask>(p.buildTask({}));
    // The delay keeps the first request open long enough for the second submit to overlap it.
    standin.server().failNext({.path = "repeat_task/submit", .delayMs = 200, .skip = 0});
    auto first = p.submit(task);
    auto second = p.submit(task); // while the first runs
    // The second is finished first: it has to give false while the first is still waiting for its
    // answer, and no second request may arrive.
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(arrived("repeat_task/submit"), 1);
    const QList<RepeatTask> stored = RepeatTaskDao().listAll();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().count, 15);

    // Taken by the server without a readable task: done, and the list asks the server again.
    gateStamp(gates::repeatTasks);
    standin.server().failNext({.path = "repeat_task/submit", .rawBody = R"({"ec":200,"em":"","data":{}})"});
    RepeatTaskSubmitPresenter again(std::nullopt);
    fillSpend(again.form, cateId);
    EXPECT_TRUE(run(again.submit(std::get<RepeatTask>(again.buildTask({})))));
    EXPECT_TRUE(gateOpen(gates::repeatTasks));
    Clock::reset();
}

TEST_F(CycleTest, SuspendingAndResumingFollowTheStatus) {
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
    RepeatTaskSubmitPresenter p(std::nullopt);
    fillSpend(p.form, cateId);
    ASSERT_TRUE(run(p.submit(std::get<RepeatTask>(p.buildTask({})))));
    // Read back from the database because a newly built task has no id yet, and the checks below
    // look the row up by id.
    const RepeatTask stored = RepeatTaskDao().listAll().first();
    RepeatTaskSubmitPresenter edit(stored);
    EXPECT_TRUE(edit.editing());
    ASSERT_TRUE(run(edit.toggle()));
    // A new task starts at status 1; the first toggle takes it to 0 and the second back to 1. The
    // presenter's own copy and the stored row must both follow.
    EXPECT_EQ(edit.task()->status, 0);
    EXPECT_EQ(RepeatTaskDao().findById(*stored.id)->status, 0);
    ASSERT_TRUE(run(edit.toggle()));
    EXPECT_EQ(edit.task()->status, 1);
    ASSERT_TRUE(run(edit.deleteTask()));
    EXPECT_TRUE(RepeatTaskDao().listAll().isEmpty());
    Clock::reset();
}

TEST(BillMoneyInput, FieldsInitialTextsAndConfirmByType) {
    using namespace bill_money_input;
    // Type 1, income, has neither extra field, type 0, a spend, has only the coupon, and type 2, a
    // transfer, has both.
    EXPECT_FALSE(fieldsOf(1).coupon);
    EXPECT_FALSE(fieldsOf(1).fee);
    EXPECT_TRUE(fieldsOf(2).fee && fieldsOf(2).coupon && fieldsOf(2).subtitle);
    EXPECT_TRUE(fieldsOf(0).coupon && !fieldsOf(0).fee);

    // The sign decides the field: -5 appears as "5" under coupon. Whole amounts show no decimals,
    // others show two, and a zero total leaves its field empty.
    const Texts opened = initialTexts(0, 50, -5);
    EXPECT_EQ(opened.total, QStringLiteral("50"));
    EXPECT_EQ(opened.coupon, QStringLiteral("5"));
    EXPECT_EQ(initialTexts(0, 12.5, 0).total, QStringLiteral("12.50"));
    EXPECT_EQ(initialTexts(2, 1234.5, 2).fee, QStringLiteral("2"));
    EXPECT_EQ(initialTexts(2, 1234.5, 2).total, QStringLiteral("1234.50")) << "no thousands separators";
    EXPECT_TRUE(initialTexts(0, 0, 0).total.isEmpty());

    struct Case {
        int type;
        Texts typed;
        std::variant<Refusal, Accepted> result;
    };
    // The limits include the total itself: a fee or coupon of 100 on 100 passes, 100.01 is
    // refused, and Focus names the field at fault. Text in a field that the type does not have is
    // ignored.
    const Case cases[] = {
        {1, {"100", "", ""}, Accepted{100, 0}},
        {1, {"100", "5", "5"}, Accepted{100, 0}}, // income has neither field
        {2, {"100", "2", ""}, Accepted{100, 2}},
        {2, {"100", "", "3"}, Accepted{100, -3}},
        {2, {"100", "100", ""}, Accepted{100, 100}},
        {2, {"100", "100.01", ""}, Refusal{"Handling fee cannot exceed the total transfer-out amount", Focus::Fee}},
        {0, {"100", "", "100"}, Accepted{100, -100}},
        {0, {"100", "", "100.01"}, Refusal{"Coupon amount cannot be greater than total amount", Focus::Coupon}},
        {0, {"100", "7", ""}, Accepted{100, 0}}, // a spend has no fee
        {0, {"", "", ""}, Refusal{"Please enter an amount", Focus::None}},
        {0, {"0", "", ""}, Refusal{"Please enter an amount", Focus::None}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(confirm(c.type, c.typed, false).result, c.result) << c.type << " " << c.typed.total.toStdString();
    // The currency goes back once the total is accepted, even when the coupon is then refused.
    EXPECT_TRUE(confirm(0, {"100", "", "200"}, true).reportCurrency);
    EXPECT_FALSE(confirm(0, {"", "", ""}, true).reportCurrency);
}
