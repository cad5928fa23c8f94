#include "cycle_fixture.h"

#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/cycle/installment/submit/installment_submit_presenter.h"
#include "utils/event_bus.h"
#include "utils/events.h"
#include "utils/time_gates.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <qcoro/qcorotask.h>

namespace installment_submit_test {

// Counts what the presenter asks of its view. confirmSave keeps the callback without running it,
// so a test can see that the question was asked and then start doSave itself and hold the returned
// task.
struct FakeWizard : IInstallmentSubmitView {
    int confirms = 0;
    int closed = 0;
    int changes = 0;
    std::function<void()> pendingConfirm;
    void confirmSave(std::function<void()> confirmed) override {
        ++confirms;
        pendingConfirm = std::move(confirmed);
    }
    void closeWizard() override { ++closed; }
    void stateChanged() override { ++changes; }
};

// Id 72 is the server's card, so a plan on this account is accepted when saved.
Asset card() {
    Asset a(QStringLiteral("u"));
    a.id = 72;
    a.name = QStringLiteral("Card");
    a.type = Asset::Credit;
    return a;
}

} // namespace installment_submit_test

using namespace installment_submit_test;

class InstallmentSubmitTest : public CycleTest {
protected:
    // Uses the fixture's category id, because the server refuses a plan whose category is foreign
    // to it.
    std::shared_ptr<const Category> category() {
        Category c(cateName, 0);
        c.id = cateId;
        return std::make_shared<const Category>(c);
    }
    // Steps 1 and 2 passed, a start one month back.
    void fillFirstSteps(InstallmentSubmitPresenter& p, const QString& remark = QStringLiteral("Laptop")) {
        // The helper has to return void, since ASSERT macros leave it with a plain return. The
        // padded name goes through the trimming in page0Next.
        ASSERT_FALSE(p.page0Next(QStringLiteral(" Laptop "), card()));
        ASSERT_FALSE(p.page1Next({.category = category(), .remark = remark}));
        const QDate today = QDate::currentDate();
        // Passing today along with the start makes both come from one reading of the date, even
        // around midnight.
        p.setStartDate(QDateTime(today.addMonths(-1), QTime(10, 0)), today);
    }
    FakeWizard view;
};

TEST_F(InstallmentSubmitTest, EachStepRefusesWhatIsMissingInOrder) {
    InstallmentSubmitPresenter p(&view);
    // Blanks are trimmed before the check, so three spaces count as no name.
    EXPECT_EQ(p.page0Next(QStringLiteral("   "), card()), InstallmentSubmitPresenter::noNameText());
    EXPECT_EQ(p.page0Next(QStringLiteral("Laptop"), std::nullopt), InstallmentSubmitPresenter::noAccountText());
    EXPECT_EQ(p.step(), 0);
    EXPECT_FALSE(p.page0Next(QStringLiteral("  A name longer than twenty letters  "), card()));
    // Trimming comes before the cut to 20 characters; the other way round, the two leading spaces
    // would use up two places. The cut name is also what the remark starts out with.
    EXPECT_EQ(p.plan().name, QStringLiteral("A name longer than t"));
    EXPECT_EQ(p.plan().assetid, 72);
    EXPECT_EQ(p.initialRemark(), QStringLiteral("A name longer than t"));

    EXPECT_EQ(p.page1Next({}), S::of().error_no_category());
    // Here the category is present, so the refusal comes from the images alone. Neither refusal
    // moves the wizard on from step 1.
    EXPECT_EQ(p.page1Next({.category = category(), .imagesPrepared = false}), S::of().bill_image_is_uploading());
    EXPECT_EQ(p.step(), 1);

    struct Case {
        InstallmentSubmitPresenter::Amounts amounts;
        QString refusal;
    };
    // The amounts are valid, yet the check reports the start date that has not been set.
    EXPECT_EQ(p.preCheck({QStringLiteral("1200"), QStringLiteral("12"), {}}), S::of().common_select_start_date());
    ASSERT_FALSE(p.page1Next({.category = category(), .remark = {}}));
    p.setStartDate(QDateTime::currentDateTime(), QDate::currentDate());
    // Each row has one bad amount. A principal of 0 is refused like an empty one, while a negative
    // interest gets the message for a badly typed amount.
    const Case cases[] = {
        {{QString(), QStringLiteral("12"), {}}, InstallmentSubmitPresenter::noPrincipalText()},
        {{QStringLiteral("0"), QStringLiteral("12"), {}}, InstallmentSubmitPresenter::noPrincipalText()},
        {{QStringLiteral("1200"), QString(), {}}, InstallmentSubmitPresenter::noPeriodsText()},
        {{QStringLiteral("1200"), QStringLiteral("12"), QStringLiteral("-3")}, ZVMoneyFormatter::typedAmountMessage()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.preCheck(c.amounts), c.refusal) << c.amounts.principal.toStdString();
    // An empty interest is allowed and means 0, unlike an empty principal or period count.
    EXPECT_FALSE(p.preCheck({QStringLiteral("1200"), QStringLiteral("12"), QString()}));
    EXPECT_DOUBLE_EQ(p.plan().totalfee, 0);
    EXPECT_EQ(p.plan().data->remark, QString()); // a cleared remark is sent as ""
}

TEST_F(InstallmentSubmitTest, ExecutedPeriodsFollowTheStartAndNeverExceedThePeriods) {
    InstallmentSubmitPresenter p(&view);
    fillFirstSteps(p);
    const QDate today = QDate::currentDate();
    p.setStartDate(QDateTime(today.addDays(3), QTime(9, 0)), today);
    EXPECT_EQ(p.executedCount(), 0);
    p.setStartDate(QDateTime(today, QTime(9, 0)), today);
    // A start today counts nothing yet, since the executed periods are those dated before today.
    EXPECT_EQ(p.executedCount(), 0);
    p.setStartDate(QDateTime(today.addMonths(-1), QTime(9, 0)), today);
    EXPECT_EQ(p.executedCount(), 1);
    p.setStartDate(QDateTime(today.addMonths(-20), QTime(9, 0)), today);
    EXPECT_EQ(p.executedCount(), 20);
    // executedCount is not bounded by the number of periods, so it can report 20. preCheck learns
    // of the 12 periods and caps the plan's count there.
    ASSERT_FALSE(p.preCheck({QStringLiteral("1200"), QStringLiteral("12"), {}}));
    EXPECT_EQ(p.plan().count, 12);
}

TEST_F(InstallmentSubmitTest, TipsDescribeTheSplit) {
    InstallmentSubmitPresenter p(&view);
    struct Case {
        const char* fee;
        const char* left;
        const char* interest;
        QString principalTip;
        QString interestTip;
    };
    // The first column places the interest, the second the remainder. 10 over 12 with "first"
    // gives 0.83 to eleven periods, 9.13 together, which leaves 0.87 for the first. With "last"
    // the whole 10.00 falls in the last period, and without interest there is no tip.
    const Case cases[] = {
        {"ave", "first", "36", ComposedTexts::principalEachPeriod("100.00"), ComposedTexts::interestEachPeriod("3.00")},
        {"ave", "first", "10", ComposedTexts::principalEachPeriod("100.00"),
         ComposedTexts::interestFirstRemainder("0.87", "0.83")},
        {"last", "last", "10", ComposedTexts::principalEachPeriod("100.00"), ComposedTexts::interestAllInLast("10.00")},
        {"first", "rnd", "", ComposedTexts::principalEachPeriod("100.00"), QString()},
    };
    for (const Case& c : cases) {
        // The tips need just these two fields and the amounts, so no wizard step has to be passed
        // first.
        p.feetype = QString::fromLatin1(c.fee);
        p.lefttype = QString::fromLatin1(c.left);
        const InstallmentSubmitPresenter::Amounts a{QStringLiteral("1200"), QStringLiteral("12"),
                                                    QString::fromLatin1(c.interest)};
        EXPECT_EQ(p.principalTip(a), c.principalTip) << c.fee << c.left;
        EXPECT_EQ(p.interestTip(a), c.interestTip) << c.fee << c.left;
    }
    p.lefttype = QStringLiteral("last");
    // Eleven times 83.33 is 916.63, so the last period takes 83.37. Without a period count there
    // is nothing to divide and the tip stays empty.
    EXPECT_EQ(p.principalTip({QStringLiteral("1000"), QStringLiteral("12"), {}}),
              ComposedTexts::principalLastRemainder("83.33", "83.37"));
    EXPECT_EQ(p.principalTip({QStringLiteral("1000"), QString(), {}}), QString());
}

TEST_F(InstallmentSubmitTest, SaveAppearsOnlyAfterAPreviewAndSendsThePlanOnce) {
    InstallmentSubmitPresenter p(&view);
    fillFirstSteps(p);
    // With the principal kept out of debt the fee setting is dropped: the plan goes out with
    // incount 0 and feeincount null although feeInDebt is on.
    p.inDebt = false;
    p.feeInDebt = true;
    EXPECT_TRUE(p.saveHidden());
    const InstallmentSubmitPresenter::Amounts a{QStringLiteral("1200"), QStringLiteral("12"), QStringLiteral("36")};
    auto preview = p.showPlan(a);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->totalcount, 12);
    // Saving may still be hidden when showPlan returns, so the wait keeps the event loop running
    // until it appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.saveHidden(); }, 5000));

    p.askSave(a);
    ASSERT_EQ(view.confirms, 1);
    // Two quick saves: one request.
    auto first = p.doSave();
    auto second = p.doSave();
    // Both tasks exist before either is awaited. The second finds a save under way, ends with
    // false and sends nothing, and the wizard closes once.
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_EQ(arrived("installment/submit"), 1);
    EXPECT_EQ(view.closed, 1);

    auto sent = standin.server().lastRequest("installment/submit");
    ASSERT_TRUE(sent);
    const std::string* form = sent->field("v");
    ASSERT_TRUE(form);
    // ordered_json keeps the keys in the order they were sent; a plain json object would sort them
    // and hide a change.
    const auto v = nlohmann::ordered_json::parse(*form);
    QStringList keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"id", "name", "userid", "assetid", "type", "starttime", "updatetime", "createtime",
                                 "totalcount", "count", "totalmoney", "totalfee", "money", "fee", "status", "packid",
                                 "incount", "data"}));
    EXPECT_EQ(v["incount"], 0);
    EXPECT_TRUE(v["data"]["feeincount"].is_null());
    EXPECT_EQ(v["count"], 1);

    const auto stored = InstallmentDao().listOfUser(uid, QStringLiteral("id"), true);
    ASSERT_EQ(stored.size(), 1);
    // The answer's bills are stored locally too. The start a month ago and today's period make
    // two, though the count sent was 1.
    EXPECT_EQ(BillDao().listByPackId(uid, *stored.first().packid).size(), 2);
}

TEST_F(InstallmentSubmitTest, AnAnswerWithoutAReadablePlanStillCountsAsDone) {
    InstallmentSubmitPresenter p(&view);
    fillFirstSteps(p);
    ASSERT_FALSE(p.preCheck({QStringLiteral("1200"), QStringLiteral("12"), {}}));
    // Stamped beforehand so that a gate found open at the end must have been opened by the save.
    gateStamp(gates::installments);
    int refreshes = 0;
    const auto token = listen(events::installRefreshLoc, [&] { ++refreshes; });
    // The code 200 says the server took the plan, but install is a string where an object belongs.
    // Calling this a failure would invite another save and with it a duplicate plan.
    standin.server().failNext(
        {.path = "installment/submit", .rawBody = R"({"ec":200,"em":"","data":{"install":"?"}})"});
    EXPECT_TRUE(run(p.doSave()));
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(gateOpen(gates::installments));
    // The listener captures a local counter by reference, so it has to go before the test returns.
    unlisten(events::installRefreshLoc, token);
}

TEST_F(InstallmentSubmitTest, ARefusedSaveKeepsTheWizardOpenForAnotherTry) {
    InstallmentSubmitPresenter p(&view);
    ASSERT_FALSE(p.page0Next(QStringLiteral("Laptop"), card()));
    ASSERT_FALSE(p.page1Next({.category = category(), .remark = QStringLiteral("x")}));
    p.setStartDate(QDateTime::currentDateTime(), QDate::currentDate());
    // 10000 periods pass the local check and are refused by the server, so the failure comes from
    // the answer and not from preCheck.
    ASSERT_FALSE(p.preCheck({QStringLiteral("1200"), QStringLiteral("10000"), {}}));
    EXPECT_FALSE(run(p.doSave()));
    EXPECT_EQ(view.closed, 0);
    // saving() must fall back to false, or the guard against double saves would block the next
    // try.
    EXPECT_FALSE(p.saving());
}
