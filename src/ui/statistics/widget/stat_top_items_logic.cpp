/*
 * Turns a set of totals into the ordered cells of the overview, with the text, tap action and
 * explanation of each, and gives the rules for the grid they are laid out in. cells() is the
 * centre: it formats amounts through valueOf and fills the Tips cells from the four tips
 * functions, so a cell carries all that its tap needs. Nothing here holds state or touches a
 * widget, so the same totals and currency can be turned into cells again at each rebuild.
 */
#include "ui/statistics/widget/stat_top_items_logic.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <algorithm>

namespace stat_top_items {

QString valueOf(const std::optional<QString>& code, double amount) {
    return date_utils::formatMoney(amount, {.currencySign = CurrencyHelper::getCurrencySign(code)});
}

// Starts with two fixed lines, total and pure spending, then adds one line for each extra part
// above 0. With a fee of 5 and no other part the text has three lines.
QString expenseTips(const StatSet& s, const std::optional<QString>& code) {
    QStringList lines{ComposedTexts::statLine(S::of().total_spend(), valueOf(code, s.totalSpend())),
                      ComposedTexts::statLine(S::of().total_pure_spend(), valueOf(code, s.pureSpend))};
    const auto add = [&](const QString& label, double v) {
        if (v > 0) lines << ComposedTexts::statLine(label, valueOf(code, v));
    };
    add(S::of().fee(), s.transferFee);
    add(S::of().baoxiao_spend(), s.baoxiaoSpend);
    add(S::of().refund_spend_title(), s.refundSpend);
    add(S::of().zhaiwu_lixi_outcome(), s.zhaiwuLixiSpend);
    return lines.join(QLatin1Char('\n'));
}

// Mirrors expenseTips for the income side: two fixed lines, then the parts above 0.
QString incomeTips(const StatSet& s, const std::optional<QString>& code) {
    QStringList lines{ComposedTexts::statLine(S::of().total_income(), valueOf(code, s.totalIncome())),
                      ComposedTexts::statLine(S::of().total_pure_income(), valueOf(code, s.pureIncome))};
    const auto add = [&](const QString& label, double v) {
        if (v > 0) lines << ComposedTexts::statLine(label, valueOf(code, v));
    };
    add(S::of().baoxiao_income(), s.baoxiaoIncome);
    add(S::of().refund_income_title(), s.refundIncome);
    add(S::of().zhaiwu_lixi_income(), s.zhaiwuLixiIncome);
    return lines.join(QLatin1Char('\n'));
}

// The income and spending texts are formatted once and used twice, on their own lines and again
// inside the worked-out balance, so the figures in the sum match those listed above it.
QString balanceTips(const StatSet& s, const std::optional<QString>& code) {
    const QString income = valueOf(code, s.totalIncome());
    const QString spend = valueOf(code, s.totalSpend());
    return QStringList{ComposedTexts::statLine(S::of().total_income(), income),
                       ComposedTexts::statLine(S::of().total_spend(), spend),
                       ComposedTexts::statLine(
                           S::of().balance(), ComposedTexts::balanceWorkedOut(income, spend, valueOf(code, s.jieYu())))}
        .join(QLatin1Char('\n'));
}

// Explains the average in up to three lines: the number of periods, the total spending, and the
// average under its own title.
QString averageTips(const StatSet& total, const TimeGroupStat& average, const std::optional<QString>& code) {
    QStringList lines;
    QString count;
    // The runtime type of the average picks the label of the count; for a type other than day,
    // month or year it stays empty and the count line is left out.
    if (dynamic_cast<const DayStat*>(&average))
        count = S::of().day_count();
    else if (dynamic_cast<const MonthStat*>(&average))
        count = S::of().month_count();
    else if (dynamic_cast<const YearStat*>(&average))
        count = S::of().year_count();
    if (!count.isEmpty()) lines << ComposedTexts::statLine(count, QString::number(average.averageCount));
    lines << ComposedTexts::statLine(S::of().total_spend(), valueOf(code, total.totalSpend()));
    lines << ComposedTexts::statLine(average.getTitleStr(), valueOf(code, average.statSet.totalSpend()));
    return lines.join(QLatin1Char('\n'));
}

// Spending, income and balance are always added, so the list has at least three cells, and a
// fourth when an average is given. The others depend on their amounts. The order here is the order
// on screen, and while collapsed only the first four show, so moving an entry changes what is seen
// then.
QList<Cell> cells(const StatSet& s, const std::shared_ptr<TimeGroupStat>& average, const std::optional<QString>& code) {
    const auto v = [&](double amount) { return valueOf(code, amount); };
    QList<Cell> out;
    // These are the four parts that expenseTips can list beyond its fixed lines. Keep both in
    // step: a part missing here could leave the cell inert although there is something to explain.
    const bool expenseParts = s.baoxiaoSpend > 0 || s.transferFee > 0 || s.zhaiwuLixiSpend > 0 || s.refundSpend > 0;
    out.append({S::of().spend(), v(s.totalSpend()), expenseParts ? Tap::Tips : Tap::None,
                expenseParts ? expenseTips(s, code) : QString()});
    // Must name the same parts as incomeTips, for the same reason.
    const bool incomeParts = s.baoxiaoIncome > 0 || s.refundIncome > 0 || s.zhaiwuLixiIncome > 0;
    out.append({S::of().income(), v(s.totalIncome()), incomeParts ? Tap::Tips : Tap::None,
                incomeParts ? incomeTips(s, code) : QString()});
    out.append({S::of().balance(), v(s.jieYu()), Tap::Tips, balanceTips(s, code)});
    // The pointer may be null; it is dereferenced only inside this branch.
    if (average)
        out.append(
            {average->getTitleStr(), v(average->statSet.totalSpend()), Tap::Tips, averageTips(s, *average, code)});
    // The initialisers follow the field order of Cell: title, value, tap, tips, sheet title, bill
    // type, segment, fee. Reordering the struct would silently shift values, above all among the
    // integers at the end.
    if (s.transfer > 0) out.append({S::of().tranfser(), v(s.transfer), Tap::TypeSheet, {}, S::of().tranfser(), 2});
    // Repayments get a sheet of their own name, not "Transfer".
    if (s.creditHuanKuan > 0)
        out.append({S::of().credit_huankuan(), v(s.creditHuanKuan), Tap::TypeSheet, {}, S::of().credit_huankuan(), 3});
    // Opens on segment 0, while the two reimbursement difference cells below carry segment 1.
    if (s.totalBaoXiao > 0) out.append({S::of().baoxiao(), v(s.totalBaoXiao), Tap::BxManage, {}, {}, 0, 0});
    if (s.baoxiaoIncome > 0) out.append({S::of().baoxiao_income(), v(s.baoxiaoIncome), Tap::BxManage, {}, {}, 0, 1});
    if (s.baoxiaoSpend > 0) out.append({S::of().baoxiao_spend(), v(s.baoxiaoSpend), Tap::BxManage, {}, {}, 0, 1});
    if (s.transferFee > 0)
        out.append(
            {S::of().fee(), v(s.transferFee), Tap::TransfeeSheet, {}, QStringLiteral("含手续费账单"), 0, 0, true});
    // Shares its tap kind with the fee cell above; only the final false tells the sheet to list
    // coupons instead of fees.
    if (s.coupon > 0)
        out.append(
            {S::of().coupon_short(), v(s.coupon), Tap::TransfeeSheet, {}, QStringLiteral("含优惠账单"), 0, 0, false});
    if (s.refund > 0)
        out.append({S::of().refund_title(), v(s.refund), Tap::TypeSheet, {}, S::of().refund_title_records(), 20});
    if (s.refundIncome > 0)
        out.append(
            {S::of().refund_income_title(), v(s.refundIncome), Tap::RefundDiff, {}, S::of().refund_income_title()});
    if (s.refundSpend > 0)
        out.append({S::of().refund_spend_title(), v(s.refundSpend), Tap::RefundDiff, {}, S::of().refund_spend_title()});
    // Tested against 0 rather than for being positive, so a negative flagged total is shown as
    // well. The value is an amount, formatted as money, not a number of bills.
    if (s.totalFlagCount() != 0)
        out.append({S::of().bill_flag_not_count_short(),
                    v(s.totalFlagCount()),
                    Tap::FlagSheet,
                    {},
                    S::of().bill_flag_not_count_short(),
                    0,
                    0});
    if (s.totalFlagBudget() != 0)
        out.append({S::of().bill_flag_not_budget_short(),
                    v(s.totalFlagBudget()),
                    Tap::FlagSheet,
                    {},
                    S::of().bill_flag_not_budget_short(),
                    0,
                    1});
    // A plain count without a currency sign; the tap keeps its default None, so the cell is inert.
    if (s.imageCount > 0) out.append({S::of().image(), QString::number(s.imageCount)});
    return out;
}

// Only a tablet looks at the cell count and orientation: four cells give two columns, five give
// four columns with ratio 2.5 in landscape or 1.5 in portrait.
Columns gridColumns(Form form, bool landscape, int cellCount) {
    switch (form) {
    case Form::Desktop: return {4, 3};
    case Form::Tablet:
        if (cellCount <= 4) return {2, 3};
        return landscape ? Columns{4, 2.5} : Columns{4, 1.5};
    // Leaves the switch for the shared return below, which also covers a value outside the enum.
    case Form::Mobile: break;
    }
    return {2, 3};
}

// Collapsed, nine cells give 4 and three give 3, so the result never exceeds the list and can
// bound a loop over it.
int visibleCount(int cellCount, bool collapsed) { return collapsed ? std::min(cellCount, 4) : cellCount; }

// Uses the same limit of four as visibleCount; if one changes alone, cells could be hidden with no
// strip to reveal them.
bool hasStrip(int cellCount) { return cellCount > 4; }

} // namespace stat_top_items
