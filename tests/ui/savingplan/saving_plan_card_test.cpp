/*
 * Checks what a saving plan's card shows: percent, status, bar shares, subtitle and mode chip.
 * Plans are built in memory; SavingPlanCardTexts::of turns one into texts, and
 * SavingPlanBarShares::of turns its progress into whole parts of 100. Money texts are checked by
 * their ending only, which leaves open what stands before the number.
 */
#include "bean/saving_plan.h"
#include "generated/s.h"
#include "ui/savingplan/widget/saving_plan_card_logic.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace saving_plan_card_test_impl {

SavingPlan customPlan(double total, double saved, std::optional<qint64> start = std::nullopt,
                      std::optional<QString> remark = std::nullopt) {
    SavingPlan p;
    p.mode = SavingsMode::custom;
    // A missing start is stored as 0, which the subtitle treats as having no date range.
    p.rule = Json{{"total", total}, {"start", start.value_or(0)}, {"end", nullptr}};
    p.savedAmount = saved;
    p.remark = remark;
    return p;
}

TEST(SavingPlanCard, PercentStatusAndBarFollowWhatIsSaved) {
    struct Case {
        double total, saved;
        std::optional<QString> percent;
        bool completed;
        int filled, rest;
        bool gap;
    };
    // 75 of 200 is 37.50%, while the bar rounds down to 37 and leaves 63. The gap appears only
    // when both parts are above zero. Saving 250 of 200 stays at 100. The 0.29 case guards the
    // rounding: 0.29 × 100 is 28.999999999999996 in doubles, and cutting that off would give 28.
    const Case cases[] = {
        {200, 0, std::nullopt, false, 0, 100, false}, {200, 75, "37.50%", false, 37, 63, true},
        {200, 200, "100.00%", true, 100, 0, false},   {200, 250, "100.00%", true, 100, 0, false},
        {1, 0.29, "29.00%", false, 29, 71, true},     {3.3, 3.3, "100.00%", true, 100, 0, false},
    };
    for (const Case& c : cases) {
        const SavingPlan plan = customPlan(c.total, c.saved);
        const auto t = SavingPlanCardTexts::of(plan, QString());
        EXPECT_EQ(t.percent, c.percent) << c.saved;
        // With nothing saved, the card has neither percent nor status.
        EXPECT_EQ(t.status.has_value(), c.percent.has_value()) << c.saved;
        if (t.status) {
            EXPECT_EQ(*t.status == S::of().status_done(), c.completed) << t.status->toStdString();
            if (!c.completed) EXPECT_TRUE(t.status->startsWith(S::of().common_money_left() + ": "));
        }
        const auto bar = SavingPlanBarShares::of(plan.getProgress());
        EXPECT_EQ(bar.filled, c.filled) << c.saved;
        EXPECT_EQ(bar.rest, c.rest) << c.saved;
        EXPECT_EQ(bar.gap, c.gap) << c.saved;
    }
    const auto left = SavingPlanCardTexts::of(customPlan(200, 75), QString());
    // 200 - 75 leaves 125.00 to save, while the total still shows the whole goal.
    EXPECT_TRUE(left.status->endsWith("125.00")) << left.status->toStdString();
    EXPECT_TRUE(left.total.endsWith("200.00")) << left.total.toStdString();
}

TEST(SavingPlanCard, SubtitleJoinsTheDateRangeAndTheRemark) {
    const qint64 may1 = QDateTime(QDate(2026, 5, 1), QTime(0, 0)).toSecsSinceEpoch();
    // Both conversions use the local zone, so the expected text is 2026-05-01 wherever the test
    // runs.
    const QString range = QDateTime::fromSecsSinceEpoch(may1).date().toString(Qt::ISODate);
    struct Case {
        std::optional<qint64> start;
        std::optional<QString> remark;
        std::optional<QString> subtitle;
    };
    // An empty remark counts as none, so no space trails the date. With neither part the subtitle
    // is absent, not an empty string.
    const Case cases[] = {
        {may1, "Beach", range + " Beach"}, {may1, std::nullopt, range},      {may1, "", range},
        {std::nullopt, "Beach", "Beach"},  {std::nullopt, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavingPlanCardTexts::of(customPlan(10, 0, c.start, c.remark), QString()).subtitle, c.subtitle);
}

TEST(SavingPlanCard, ModeChipNamesEachModeAndRandomHasNone) {
    // The random mode gives the fixed text "None", while the other modes checked here take theirs
    // from the translated strings.
    EXPECT_EQ(savingPlanModeChipText(SavingsMode::random), "None");
    EXPECT_EQ(savingPlanModeChipText(SavingsMode::weekly52), S::of().saving_plan_52_simple());
    EXPECT_EQ(savingPlanModeChipText(SavingsMode::custom), S::of().saving_plan_custom_simple());
    EXPECT_EQ(savingPlanModeChipText(SavingsMode::fixedAmount12), S::of().saving_plan_12m_simple());
}

} // namespace saving_plan_card_test_impl
