/*
 * Checks how the share saved of a plan becomes a level from 1 to 5, how a text is drawn for that
 * level, and when a level is due to be announced. getLevel yields level and text together.
 * pendingAlert keeps offering a level until markAlerted records it for that plan's id.
 */
#include "bean/saving_plan.h"
#include "bean/savingplan/deposit_rule.h"
#include "ui/savingplan/data/saving_plan_level_logic.h"

#include <QtCore/QSet>
#include <gtest/gtest.h>

namespace saving_plan_level_test_impl {

TEST(SavingPlanLevel, LevelsFollowTheWholePercentCountedToTheCent) {
    struct Case {
        double saved, total;
        int level;
    };
    // Levels 2 to 5 start at 25, 50, 75 and 100 whole percent. 0.3 of 0.4 shows why cents matter:
    // as doubles the quotient falls just under 0.75 and would truncate to 74, level 3, while 30 of
    // 40 cents is exactly 75, level 4. A total of 0 gives level 1, and 125% stays at level 5.
    const Case cases[] = {
        {0, 100, 1},   {24.99, 100, 1}, {25, 100, 2},    {0.29, 1, 2},  {49.99, 100, 2}, {0.57, 1, 3},  {74.9, 100, 3},
        {0.3, 0.4, 4}, {75, 100, 4},    {99.99, 100, 4}, {100, 100, 5}, {3.3, 3.3, 5},   {250, 200, 5}, {0, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SavingPlanLevel::getLevel(c.saved, c.total).first, c.level) << c.saved << " of " << c.total;
}

TEST(SavingPlanLevel, TextsComeFromTheLevelsListAndEveryOneCanBePicked) {
    const QStringList& first = SavingPlanLevel::textsOf(1);
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(SavingPlanLevel::textsOf(2), first);
    EXPECT_EQ(SavingPlanLevel::textsOf(3), first);
    EXPECT_NE(SavingPlanLevel::textsOf(4), first);
    EXPECT_NE(SavingPlanLevel::textsOf(5), SavingPlanLevel::textsOf(4));
    const std::pair<double, int> picks[] = {{30.0, 2}, {80.0, 4}, {100.0, 5}};
    for (const auto& [saved, level] : picks) {
        const QStringList& texts = SavingPlanLevel::textsOf(level);
        QSet<QString> seen;
        // Texts are drawn at random, so the loop draws until five different ones have turned up.
        // The 2000 tries bound it and are far more than five texts need.
        for (int i = 0; i < 2000 && seen.size() < 5; ++i) {
            const auto [got, text] = SavingPlanLevel::getLevel(saved, 100);
            ASSERT_EQ(got, level);
            ASSERT_TRUE(texts.contains(text)) << text.toStdString();
            seen.insert(text);
        }
        EXPECT_EQ(seen.size(), 5) << level; // the last of the five included
    }
    const auto parts = SavingPlanLevelText::split(SavingPlanLevel::textsOf(5).first());
    EXPECT_FALSE(parts.title.isEmpty());
    EXPECT_FALSE(parts.message.isEmpty());
    EXPECT_FALSE(parts.title.contains(";;"));
}

SavingPlan customPlan(const QString& id, const char* rule, double saved) {
    SavingPlan p;
    p.planid = id;
    p.mode = SavingsMode::custom;
    p.rule = Json::parse(rule);
    p.savedAmount = saved;
    return p;
}

TEST(SavingPlanLevel, EachLevelIsAnnouncedOncePerPlan) {
    SavingPlan plan = customPlan("lv-once", R"({"total":100})", 10);
    auto pending = SavingPlanLevel::pendingAlert(plan);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->first, 1);
    SavingPlanLevel::markAlerted(plan.planid, 1);
    EXPECT_FALSE(SavingPlanLevel::pendingAlert(plan));
    plan.savedAmount = 20; // still level 1
    EXPECT_FALSE(SavingPlanLevel::pendingAlert(plan));
    plan.savedAmount = 80; // skips 2 and 3
    // Asking does not mark the level, so the second call gives the same answer.
    ASSERT_TRUE(SavingPlanLevel::pendingAlert(plan));
    EXPECT_EQ(SavingPlanLevel::pendingAlert(plan)->first, 4);
    // Another plan's flags are its own.
    EXPECT_TRUE(SavingPlanLevel::pendingAlert(customPlan("lv-other", R"({"total":100})", 10)));
    // A plan without a total has no level to announce.
    SavingPlan random = customPlan("lv-random", R"({"min":1.5,"max":3.5})", 50);
    random.mode = SavingsMode::random;
    EXPECT_FALSE(SavingPlanLevel::pendingAlert(random));
}

} // namespace saving_plan_level_test_impl
