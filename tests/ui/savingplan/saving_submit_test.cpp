#include "saving_fixture.h"

#include "database/saving_plan_dao.h"
#include "ui/savingplan/details/saving_detail_provider.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "ui/savingplan/submit/saving_plan_submit_logic.h"

namespace saving_submit_test_impl {

class SavingSubmitTest : public SavingTest {
protected:
    // Fails the test with the refusal's text when the form does not give a plan, then returns a
    // default plan so that the caller can go on.
    static SavingPlan built(const SavingPlanSubmitLogic& f) {
        auto b = f.buildPlan();
        if (const QString* refusal = std::get_if<QString>(&b)) ADD_FAILURE() << refusal->toStdString();
        return std::holds_alternative<SavingPlan>(b) ? std::get<SavingPlan>(b) : SavingPlan();
    }
    // An empty string means that the form was accepted.
    static QString refusal(const SavingPlanSubmitLogic& f) {
        auto b = f.buildPlan();
        return std::holds_alternative<QString>(b) ? std::get<QString>(b) : QString();
    }
};

} // namespace saving_submit_test_impl

using namespace saving_submit_test_impl;

TEST_F(SavingSubmitTest, TheIncreasingHintsNameTheFirstThreePeriods) {
    struct Case {
        SavingsMode mode;
        QString init;
        QString step;
        QString expected;
    };
    // With 100 and a step of 1 over 52 weeks the steps add up to 1 * 52 * 51 / 2 = 1326, so the
    // totals are 5200 + 1326 = 6526 rising and 5200 - 1326 = 3874 falling. In the third row the
    // amount stops at zero instead of turning negative: 1, 0, 0, and a total of 1. A start amount
    // of 0 gives no hint, while a negative step gives the refusal text in its place.
    const Case cases[] = {
        {SavingsMode::weekly52, "100", "1",
         "Increase 1.00 each time, starting with 100.00 for the first period, 101.00 for the second period, 102.00 "
         "for the third period, totaling 6526.00 in total"},
        {SavingsMode::reverseWeekly52, "100", "1",
         "Decrease 1.00 each time, starting with 100.00 for the first period, 99.00 for the second period, 98.00 "
         "for the third period, totaling 3874.00 in total"},
        {SavingsMode::reverseWeekly52, "1", "2",
         "Decrease 2.00 each time, starting with 1.00 for the first period, 0.00 for the second period, 0.00 for "
         "the third period, totaling 1.00 in total"},
        {SavingsMode::weekly52, "0", "1", ""},
        {SavingsMode::weekly52, "5", "-1", "Please set the increment amount"},
    };
    for (const Case& c : cases) {
        SavingPlanSubmitLogic f(std::nullopt, c.mode);
        f.initAmount = c.init;
        f.increment = c.step;
        EXPECT_EQ(f.amountHint().toStdString(), c.expected.toStdString());
    }
}

TEST_F(SavingSubmitTest, NewFormsStartWithTheirDefaults) {
    SavingPlanSubmitLogic weeks(std::nullopt, SavingsMode::weekly52);
    EXPECT_EQ(weeks.initAmount, "100");
    EXPECT_EQ(weeks.increment, "1");
    SavingPlanSubmitLogic days(std::nullopt, SavingsMode::daily365);
    EXPECT_EQ(days.initAmount, "10");
    SavingPlanSubmitLogic fixed(std::nullopt, SavingsMode::fixedAmount);
    EXPECT_EQ(fixed.amountPerPeriod, "100");
    EXPECT_EQ(fixed.frequency, "month");
    // A fixed-amount plan has no default number of periods, and until one is set there is no total
    // to show, so the hint stays empty.
    EXPECT_FALSE(fixed.getPeriod());
    EXPECT_EQ(fixed.amountHint(), "");
}

TEST_F(SavingSubmitTest, PeriodsAboveTheLimitAreRefusedAndNoNumberIsIgnored) {
    SavingPlanSubmitLogic f(std::nullopt, SavingsMode::fixedAmount);
    f.name = "Car";
    EXPECT_EQ(refusal(f), "Please set the total periods");
    // The result is a complaint to show, not a sign of success: 1025 is over the limit of 1024 and
    // gives one, while "0" and "abc" give none and still leave the period unset. Spaces around a
    // number are dropped.
    EXPECT_EQ(f.setPeriodsText("1025"), std::optional<QString>("The total periods is too large"));
    EXPECT_FALSE(f.getPeriod());
    EXPECT_FALSE(f.setPeriodsText("0"));
    EXPECT_FALSE(f.setPeriodsText("abc"));
    EXPECT_FALSE(f.getPeriod());
    EXPECT_FALSE(f.setPeriodsText(" 1024 "));
    EXPECT_EQ(f.getPeriod(), 1024);
    f.setPeriodsText("10");
    EXPECT_EQ(f.amountHint().toStdString(),
              "Each period you save 100.00, for a total of 10 times, accumulating to 1000.00.");
}

TEST_F(SavingSubmitTest, AMonthlyPlanAlwaysSendsItsOwnPeriodAndFrequency) {
    SavingPlanSubmitLogic f(std::nullopt, SavingsMode::fixedAmount12);
    f.name = " Car ";
    f.remark = "  new one ";
    // The mode fixes both values, so the "day" written here has to be overruled by "month" when
    // the plan is built.
    f.frequency = "day";
    EXPECT_FALSE(f.canSetFrequency());
    EXPECT_EQ(f.getPeriod(), 12);
    const SavingPlan p = built(f);
    EXPECT_EQ(p.name, "Car");
    EXPECT_EQ(p.remark, "new one");
    EXPECT_EQ(p.rule["period"], 12);
    EXPECT_EQ(p.rule["frequency"], "month");
    // The start is sent as seconds since the epoch at local midnight of the chosen day.
    EXPECT_EQ(p.rule["start"], f.startDate.startOfDay().toSecsSinceEpoch());
}

TEST_F(SavingSubmitTest, RefusalsComeInTheFormsOrder) {
    SavingPlanSubmitLogic custom(std::nullopt, SavingsMode::custom);
    // A name of spaces counts as empty. The fields are then filled one at a time, and each step
    // uncovers the next refusal.
    custom.name = "   ";
    EXPECT_EQ(refusal(custom), "Please enter the plan name");
    custom.name = "Trip";
    EXPECT_EQ(refusal(custom), "Please set target amount.");
    custom.target = "500";
    // The end has to be at least one day after the start; the same day is refused. Without an end
    // date the rule holds null.
    custom.endDate = custom.startDate;
    EXPECT_EQ(refusal(custom), "End date can not before start date.");
    custom.endDate = custom.startDate.addDays(1);
    EXPECT_EQ(built(custom).rule["end"], custom.endDate->startOfDay().toSecsSinceEpoch());
    custom.endDate.reset();
    EXPECT_TRUE(built(custom).rule["end"].is_null());

    SavingPlanSubmitLogic inc(std::nullopt, SavingsMode::daily365);
    inc.name = "Days";
    inc.initAmount = "0";
    EXPECT_EQ(refusal(inc), "Please set the start amount");
    inc.initAmount = "1";
    inc.increment = "-1";
    EXPECT_EQ(refusal(inc), "Please set the increment amount");
    // An increment of 0 is allowed, unlike a start amount of 0. The remark keeps its spaces in
    // this mode, whereas the monthly plan above trims them.
    inc.increment = "0";
    inc.remark = " kept ";
    EXPECT_EQ(built(inc).remark, " kept ");
}

TEST_F(SavingSubmitTest, ANewPlanIsSentWithAnEmptyIdNoIconAndTheDefaultColour) {
    // Taken before the submit, so the value of 1 at the end stands for the one refresh this save
    // caused.
    auto home = saving_home_refresh::refreshSavingHomeProvider().get();
    SavingPlanSubmitLogic f(std::nullopt, SavingsMode::weekly52);
    f.name = "Holiday";
    ASSERT_TRUE(run(f.submit(built(f))));
    const auto sent = sentFields("saving/submit");
    // The id field has to be present and empty, which is how the server tells a new plan from a
    // change; the icon field is left out entirely. The ASSERT also keeps at() below from throwing.
    ASSERT_TRUE(sent.count("did"));
    EXPECT_EQ(sent.at("did"), "");
    EXPECT_FALSE(sent.count("icon"));
    EXPECT_EQ(sent.at("color"), "326beb");
    EXPECT_EQ(sent.at("mode"), "weekly52");
    const auto plans = SavingPlanDao().listAllPlans(uid);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].name, "Holiday");
    EXPECT_EQ(home->value(), 1);
}

TEST_F(SavingSubmitTest, AnEditedPlanKeepsItsRulesStartAndTellsItsDetailPage) {
    const qint64 start = QDateTime(QDate(2025, 6, 2), QTime(0, 0)).toSecsSinceEpoch();
    const SavingPlan plan = made(weekly(start));
    auto detail = saving_detail_refresh::refreshSavingDetailProvider().get(plan.planid);
    // The custom mode passed here has no effect: the mode of the plan being edited wins.
    SavingPlanSubmitLogic f(plan, SavingsMode::custom);
    EXPECT_TRUE(f.editing());
    EXPECT_EQ(f.mode(), SavingsMode::weekly52);
    EXPECT_EQ(f.startDate, QDate(2025, 6, 2));
    EXPECT_EQ(f.initAmount, "10");
    EXPECT_EQ(f.increment, "10");
    f.name = "Summer";
    const SavingPlan edited = built(f);
    EXPECT_EQ(edited.planid, plan.planid);
    // Only the name was changed, so the start has to come back to the same second after its trip
    // through the form's date.
    EXPECT_EQ(edited.rule["start"], start);
    ASSERT_TRUE(run(f.submit(edited)));
    EXPECT_EQ(sentFields("saving/submit").at("did"), plan.planid.toStdString());
    EXPECT_EQ(detail->value(), 1);
    EXPECT_EQ(SavingPlanDao().findById(plan.planid)->name, "Summer");
}

TEST_F(SavingSubmitTest, ARefusedSaveKeepsTheFormAndASecondTapWhileSendingDoesNothing) {
    SavingPlanSubmitLogic f(std::nullopt, SavingsMode::weekly52);
    f.name = "Twice";
    // Both submits are made before either is run, as with two quick taps. One succeeds, the other
    // returns false, and the server sees a single request.
    auto first = f.submit(built(f));
    auto second = f.submit(built(f));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_EQ(arrived("saving/submit"), 1);

    SavingPlan stranger = built(f);
    // The server does not know this id, so the save fails. The saving flag has to drop again, or
    // the form could not be sent a second time.
    stranger.planid = "sp-not-there";
    SavingPlanSubmitLogic g(stranger, SavingsMode::weekly52);
    EXPECT_FALSE(run(g.submit(stranger)));
    EXPECT_FALSE(g.saving());
}
