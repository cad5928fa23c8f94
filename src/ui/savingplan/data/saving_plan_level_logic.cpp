/*
 * Grades a plan's progress from 1 to 5, draws a random text for that grade, and keeps a flag per
 * user, plan and level so that the announcement is not repeated. A caller takes the level and text
 * from pendingAlert, which stores nothing, and then calls markAlerted with the same level.
 * SavingPlanLevelText::split cuts the text for display.
 */
#include "ui/savingplan/data/saving_plan_level_logic.h"

#include "bean/saving_plan.h"
#include "generated/s.h"
#include "utils/decimal.h"
#include "utils/kv.h"
#include "utils/money.h"

#include <QtCore/QRandomGenerator>
#include <cmath>

int SavingPlanLevel::levelOf(double saved, double total) {
    const Money whole = Money::of(total);
    // A zero total is caught before the division. With a total of 200, 50 saved gives 25 percent
    // and level 2, while 49.99 gives 24.995, cut to 24 and level 1.
    if (whole.isZero()) return 1;
    // The share has 8 places; rounding its percent to 6 keeps 0.29 at 29, not 28.999….
    const double percent = std::trunc(Decimal::round(Money::of(saved).dividedBy(whole) * 100.0, 6));
    if (percent < 25) return 1;
    if (percent < 50) return 2;
    if (percent < 75) return 3;
    if (percent < 100) return 4;
    return 5;
}

const QStringList& SavingPlanLevel::textsOf(int level) {
    static const QStringList level1 = [] {
        const S& s = S::of();
        return QStringList{s.saving_plan_level_1_a(), s.saving_plan_level_1_b(), s.saving_plan_level_1_c(),
                           s.saving_plan_level_1_d(), s.saving_plan_level_1_e()};
    }();
    static const QStringList level4 = [] {
        const S& s = S::of();
        return QStringList{s.saving_plan_level_4_a(), s.saving_plan_level_4_b(), s.saving_plan_level_4_c(),
                           s.saving_plan_level_4_d(), s.saving_plan_level_4_e()};
    }();
    static const QStringList level5 = [] {
        const S& s = S::of();
        return QStringList{s.saving_plan_level_5_a(), s.saving_plan_level_5_b(), s.saving_plan_level_5_c(),
                           s.saving_plan_level_5_d(), s.saving_plan_level_5_e()};
    }();
    if (level >= 5) return level5;
    if (level == 4) return level4;
    return level1;
}

std::pair<int, QString> SavingPlanLevel::getLevel(double saved, double total) {
    const int level = levelOf(saved, total);
    const QStringList& texts = textsOf(level);
    // bounded() excludes its upper limit, so five texts give an index from 0 to 4.
    return {level, texts.at(int(QRandomGenerator::global()->bounded(qint64(texts.size()))))};
}

QString SavingPlanLevel::alertKey(const QString& planid, int level) {
    return QStringLiteral("SavingPlanDepositAlert2_") + planid + QString::number(level);
}

std::optional<std::pair<int, QString>> SavingPlanLevel::pendingAlert(const SavingPlan& plan) {
    const double total = plan.getTotalAmount();
    // levelOf gives level 1 for a zero total, so without this check such a plan would be
    // announced.
    if (Money::of(total).isZero()) return std::nullopt;
    auto result = getLevel(plan.savedAmount, total);
    if (KV::getUserBool(alertKey(plan.planid, result.first))) return std::nullopt;
    return result;
}

void SavingPlanLevel::markAlerted(const QString& planid, int level) { KV::saveUserBool(alertKey(planid, level), true); }

// Cuts at the first ";;" only: "A;;B;;C" gives "A" and "B;;C", and a text without it becomes the
// title with an empty message.
SavingPlanLevelText SavingPlanLevelText::split(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1String(";;"));
    if (at < 0) return {text, QString()};
    return {text.left(at), text.mid(at + 2)};
}
