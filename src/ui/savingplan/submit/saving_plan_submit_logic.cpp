/*
 * Holds the contents of a saving plan form, turns them into a plan and sends it. The constructor
 * fills the fields with defaults or from a saved plan, and amounts stay text while they are
 * edited. amountHint() and buildPlan() both parse that text and go through buildRule(), so the
 * total shown and the plan sent follow the same rule. submit() sends the plan, stores the copy
 * that comes back and then signals the home list and, after an edit, the plan's details.
 */
#include "ui/savingplan/submit/saving_plan_submit_logic.h"

#include "bean/savingplan/deposit_rule.h"
#include "core/api_configs.h"
#include "core/network/api/saving_plan_api.h"
#include "database/saving_plan_dao.h"
#include "generated/s.h"
#include "ui/savingplan/details/saving_detail_provider.h"
#include "ui/savingplan/home/saving_plan_home_provider.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "utils/money.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace saving_plan_submit_logic_impl {

// 12.5 as "12.5", 100 as "100": what a person types, without grouping.
QString planPlainNumber(double v) { return date_utils::formatMoney(v, {.keepInt = true, .withThousands = false}); }

double planReadAmount(const QString& text) { return ZVMoneyFormatter::string2Double(text.trimmed()); }

// Drops alpha and pads to six digits: red 0, green 128, blue 255 gives "0080ff".
QString planColorHex(const QColor& c) { return QString::asprintf("%06x", unsigned(c.rgb() & 0xFFFFFFu)); }

} // namespace saving_plan_submit_logic_impl

using namespace saving_plan_submit_logic_impl;

// custom and random leave the switch by break and share the Custom form.
SavingPlanSubmitLogic::Form SavingPlanSubmitLogic::formOf(SavingsMode mode) {
    switch (mode) {
    case SavingsMode::fixedAmount:
    case SavingsMode::fixedAmount12:
    case SavingsMode::fixedAmount36: return Form::FixedAmount;
    case SavingsMode::daily365:
    case SavingsMode::weekly52:
    case SavingsMode::reverseWeekly52: return Form::Increasing;
    case SavingsMode::custom:
    case SavingsMode::random: break;
    }
    return Form::Custom;
}

// A saved plan's own mode wins over the argument. _mode is read from _plan after the move, so the
// class must declare _plan before _mode, as members are initialised in that order. Defaults come
// first; a saved plan then replaces those it has usable values for.
SavingPlanSubmitLogic::SavingPlanSubmitLogic(std::optional<SavingPlan> plan, SavingsMode mode, QObject* parent)
    : QObject(parent), _plan(std::move(plan)), _mode(_plan ? _plan->mode : mode) {
    startDate = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    currency = UserApiConfigs::getBaseCurrency();
    color = QColor::fromRgba(kDefaultColor);
    // Amounts offered for a new plan: 100 per period in the fixed form, and in the increasing form
    // 10 for the daily mode or 100 for the weekly ones, with a step of 1. A daily plan so begins
    // 10, 11, 12.
    if (!_plan) {
        if (form() == Form::FixedAmount) amountPerPeriod = QStringLiteral("100");
        if (form() == Form::Increasing) {
            initAmount = _mode == SavingsMode::daily365 ? QStringLiteral("10") : QStringLiteral("100");
            increment = QStringLiteral("1");
        }
        return;
    }
    SavingPlan& p = *_plan;
    icon = p.icon;
    color = p.getPlanColor().value_or(QColor::fromRgba(kDefaultColor));
    name = p.name;
    remark = p.remark.value_or(QString());
    target = planPlainNumber(p.getTotalAmount());
    if (p.currency && !p.currency->isEmpty()) currency = *p.currency;
    const auto rule = p.ruleObject();
    if (!rule) return;
    // Rule times are seconds since 1970, and 0 or less counts as not set. Only the local day is
    // kept; startTime() later gives its midnight. A fixed rule's own start, read below, replaces
    // this one.
    if (rule->rangeStart() > 0) startDate = QDateTime::fromSecsSinceEpoch(rule->rangeStart()).date();
    if (const auto* fixed = dynamic_cast<const FixedAmountDepositRule*>(rule.get())) {
        amountPerPeriod = planPlainNumber(fixed->amount);
        if (fixed->start > 0) startDate = QDateTime::fromSecsSinceEpoch(fixed->start).date();
        if (fixed->period > 0) periods = fixed->period;
        if (!fixed->frequency.isEmpty()) frequency = fixed->frequency;
    } else if (const auto* inc = dynamic_cast<const IncreasingAmountAbsDepositRule*>(rule.get())) {
        initAmount = planPlainNumber(inc->initialAmount);
        increment = planPlainNumber(inc->increment);
    } else if (const auto* custom = dynamic_cast<const CustomDepositRule*>(rule.get())) {
        if (custom->end && *custom->end > 0) endDate = QDateTime::fromSecsSinceEpoch(*custom->end).date();
    }
}

QString SavingPlanSubmitLogic::title() const {
    const S& s = S::of();
    switch (_mode) {
    case SavingsMode::fixedAmount36: return s.saving_plan_36m();
    case SavingsMode::fixedAmount12: return s.saving_plan_12m();
    case SavingsMode::fixedAmount: return s.saving_plan_fixed_amount();
    case SavingsMode::daily365: return s.saving_plan_365();
    case SavingsMode::weekly52: return s.saving_plan_52();
    case SavingsMode::reverseWeekly52: return s.saving_plan_52_reverse();
    case SavingsMode::custom:
    case SavingsMode::random: break;
    }
    return s.saving_plan_custom();
}

// Two modes have a set count, whatever periods holds, and buildRule() writes the same 36 and 12.
// For the others the result can be empty, which amountHint() and buildPlan() test for.
std::optional<int> SavingPlanSubmitLogic::getPeriod() const {
    if (_mode == SavingsMode::fixedAmount36) return 36;
    if (_mode == SavingsMode::fixedAmount12) return 12;
    return periods;
}

QStringList SavingPlanSubmitLogic::frequencies() {
    return {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("quarter"),
            QStringLiteral("year")};
}

QString SavingPlanSubmitLogic::frequencyName(const QString& f) {
    const S& s = S::of();
    if (f == QLatin1String("day")) return s.saving_plan_fixed_amount_daily();
    if (f == QLatin1String("week")) return s.saving_plan_fixed_amount_weekly();
    if (f == QLatin1String("month")) return s.saving_plan_fixed_amount_monthly();
    if (f == QLatin1String("quarter")) return s.saving_plan_fixed_amount_quarter();
    if (f == QLatin1String("year")) return s.saving_plan_fixed_amount_yearly();
    return QStringLiteral("Wrong");
}

// Returns a text only to refuse a count above kMaxPeriods; text that is no positive whole number
// leaves the earlier count in place. Parsing into 64 bits lets 3000000000, too big for a 32-bit
// int, reach the limit check, and the cast to int comes after it.
std::optional<QString> SavingPlanSubmitLogic::setPeriodsText(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    if (n > kMaxPeriods) return S::of().saving_plan_submit_too_large_period();
    periods = int(n);
    emit changed();
    return std::nullopt;
}

qint64 SavingPlanSubmitLogic::startTime() const { return startDate.startOfDay().toSecsSinceEpoch(); }

// The meaning of a depends on the mode: the amount per period, the first deposit of an increasing
// plan, or the whole sum of a custom one. b is the step and is used only by the increasing modes.
// Nothing is checked here, so callers test amounts and period count first.
std::shared_ptr<const DepositRule> SavingPlanSubmitLogic::buildRule(double a, double b, qint64 start) const {
    switch (_mode) {
    case SavingsMode::fixedAmount36: {
        auto r = std::make_shared<Month36DepositRule>();
        r->amount = a;
        r->start = start;
        r->period = 36;
        r->frequency = QStringLiteral("month");
        return r;
    }
    case SavingsMode::fixedAmount12: {
        auto r = std::make_shared<Month12DepositRule>();
        r->amount = a;
        r->start = start;
        r->period = 12;
        r->frequency = QStringLiteral("month");
        return r;
    }
    case SavingsMode::fixedAmount: {
        auto r = std::make_shared<FixedAmountDepositRule>();
        r->amount = a;
        r->start = start;
        r->period = periods.value_or(0);
        r->frequency = frequency;
        return r;
    }
    case SavingsMode::daily365: {
        auto r = std::make_shared<DepositRule365Daily>();
        r->initialAmount = a;
        r->increment = b;
        r->start = start;
        return r;
    }
    case SavingsMode::weekly52: {
        auto r = std::make_shared<DepositRule52Week>();
        r->initialAmount = a;
        r->increment = b;
        r->start = start;
        return r;
    }
    case SavingsMode::reverseWeekly52: {
        auto r = std::make_shared<DepositRule52WeekReverse>();
        r->initialAmount = a;
        r->increment = b;
        r->start = start;
        return r;
    }
    case SavingsMode::custom:
    case SavingsMode::random: break;
    }
    auto r = std::make_shared<CustomDepositRule>();
    r->total = a;
    r->start = start;
    if (endDate) r->end = endDate->startOfDay().toSecsSinceEpoch();
    return r;
}

QString SavingPlanSubmitLogic::amountHint() const {
    const S& s = S::of();
    if (form() == Form::FixedAmount) {
        const double a = planReadAmount(amountPerPeriod);
        if (a <= 0) return {};
        const auto n = getPeriod();
        if (!n || *n <= 0) return {};
        const auto rule = buildRule(a, 0, startTime());
        return s.saving_plan_fixed_amount_hint(date_utils::formatMoney(a), QString::number(*n),
                                               date_utils::formatMoney(rule->calculateTotalAmount().value_or(0)));
    }
    if (form() == Form::Increasing) {
        const double a = planReadAmount(initAmount);
        if (a <= 0) return {};
        const double b = planReadAmount(increment);
        if (b < 0) return s.saving_plan_increment_amount_empty();
        const bool reverse = _mode == SavingsMode::reverseWeekly52;
        const QString word = reverse ? s.common_decrease() : s.common_increase();
        const auto rule = buildRule(a, b, startTime());
        const Money ma = Money::of(a);
        const Money mb = Money::of(b);
        // The next two deposits for the example in the hint. In reverse from 100 with a step of 60
        // they are 40 and 100 - 120 = -20; a negative one is replaced by a default Money().
        Money second = reverse ? ma - mb : ma + mb;
        Money third = reverse ? ma - mb.times(2) : ma + mb.times(2);
        if (second.value() < 0) second = Money();
        if (third.value() < 0) third = Money();
        return s.saving_plan_increment_amount_hint(
            word, date_utils::formatMoney(b), date_utils::formatMoney(a), date_utils::formatMoney(second.value()),
            date_utils::formatMoney(third.value()), date_utils::formatMoney(rule->calculateTotalAmount().value_or(0)));
    }
    return {};
}

// Gives back the plan, or the message of the first check that fails, starting with the name. The
// form's fields stay as they are, so the user can correct them and try again.
std::variant<SavingPlan, QString> SavingPlanSubmitLogic::buildPlan() const {
    const S& s = S::of();
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return s.saving_plan_submit_empty_name();
    const qint64 start = startTime();
    SavingPlan p;
    QString planRemark = remark;
    switch (form()) {
    case Form::Custom: {
        const double a = planReadAmount(target);
        if (a <= 0) return s.saving_plan_custom_amount_error();
        // Both sides are the midnight of their day, so an end on the start day is refused: with a
        // start on 1 May the earliest end is 2 May.
        if (endDate && start >= endDate->startOfDay().toSecsSinceEpoch()) return s.saving_plan_custom_end_date_error();
        p.setRule(buildRule(a, 0, start));
        break;
    }
    case Form::FixedAmount: {
        const double a = planReadAmount(amountPerPeriod);
        if (a <= 0) return s.saving_plan_submit_no_fixed_amount();
        const auto n = getPeriod();
        if (!n || *n <= 0) return s.saving_plan_submit_no_fixed_period();
        p.setRule(buildRule(a, 0, start));
        planRemark = remark.trimmed();
        break;
    }
    case Form::Increasing: {
        const double a = planReadAmount(initAmount);
        const double b = planReadAmount(increment);
        if (a <= 0) return s.saving_plan_init_amount_empty();
        if (b < 0) return s.saving_plan_increment_amount_empty();
        p.setRule(buildRule(a, b, start));
        break;
    }
    }
    p.planid = _plan ? _plan->planid : QString();
    p.userid = Session::userId();
    p.name = trimmed;
    p.mode = _mode;
    p.currency = currency;
    p.remark = planRemark;
    p.icon = icon;
    p.color = planColorHex(color);
    p.createtime = 0;
    return p;
}

QCoro::Task<bool> SavingPlanSubmitLogic::submit(SavingPlan plan) {
    if (_saving) co_return false;
    // The logic can be destroyed while the request is under way, so after the co_await its members
    // are reached only through self. editing() is read before the wait for that reason, and plan,
    // taken by value, stays usable to the end.
    QPointer<SavingPlanSubmitLogic> self(this);
    _saving = true;
    emit changed();
    const bool edit = editing();
    const APIResult r = co_await SavingPlanAPI().submit(Session::userId(), plan);
    // A refusal clears _saving so that the user can try again. After success it stays set, so this
    // form cannot send its plan twice.
    if (r.ec != 200) {
        if (self) {
            self->_saving = false;
            emit self->changed();
        }
        co_return false;
    }
    if (const auto saved = r.dataAs<SavingPlan>()) {
        // The server has taken the plan by now, so a failed local store does not make the save
        // fail; clearing the gate makes up for the missing row.
        try {
            SavingPlanDao().insertOrReplace(*saved);
        } catch (const std::exception& e) {
            qCWarning(lcUi) << "saved plan not stored here:" << e.what();
            gateClear(gates::savingPlans);
        }
    } else {
        // Taken by the server but not readable here: the list asks the server again.
        qCWarning(lcUi) << "a saved plan came back unreadable; the list asks the server";
        gateClear(gates::savingPlans);
    }
    // Comes after the store, so that the home list finds the plan when it reads again.
    saving_home_refresh::bump();
    if (edit) saving_detail_refresh::bumpDetail(plan.planid);
    co_return true;
}
