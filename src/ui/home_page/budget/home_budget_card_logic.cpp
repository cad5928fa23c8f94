/*
 * Turns a budget set into the numbers and texts of the home budget cards. figuresOf derives the
 * amounts, bar and daily average, and phoneTexts puts those figures into words. For today's part,
 * the result of todaySpend goes into todayOf together with the average. The functions keep no
 * state and take the current time or date as an argument.
 */
#include "ui/home_page/budget/home_budget_card_logic.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <algorithm>

namespace home_budget_card {

namespace home_budget_card_logic_impl {

// The pointer borrows from the book, so it must not be kept longer than the book's config.
const BookConfig* configOf(const Book& book) { return book.config ? &*book.config : nullptr; }

} // namespace home_budget_card_logic_impl

using namespace home_budget_card_logic_impl;

// Within the budget the bar shows what is left, and once exceeded it shows what was used. With a
// limit of 1000, 250 used gives ratio 0.75, while 1250 used gives 1.25, the spend colour and a
// fill cut to 1. With exactly 1000 used, the ratio is 0 and the bar is empty.
Figures figuresOf(const BudgetSetV2& set, const Book& book, const QDateTime& now) {
    Figures f;
    const UserBudget* total = set.getFullBudget();
    if (!total) return f;
    f.hasTotal = true;
    f.limit = Money::of(total->money);
    f.used = Money::of(total->getHasUsed());
    f.left = f.limit - f.used;
    // A limit of 0 skips the division and leaves the ratio at 0, so the colour stays that of a bar
    // within the budget.
    if (f.limit > Money()) {
        f.ratio = f.left >= Money() ? f.left.dividedBy(f.limit) : f.used.dividedBy(f.limit);
    }
    f.colour = f.ratio > 1 ? kSpendColour : kIncomeColour;
    f.fill = std::clamp(f.ratio, 0.0, 1.0);
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(set.dateFilter, configOf(book));
    const qint64 nowSec = now.toSecsSinceEpoch();
    if (f.limit > Money() && f.left > Money() && range.size() == 2 && nowSec >= range[0] && nowSec <= range[1]) {
        // Calendar days, so a day of 23 or 25 hours counts once.
        const qint64 days = now.date().daysTo(QDateTime::fromSecsSinceEpoch(range[1]).date());
        // The extra 1 counts today: with 220 left on the 10th and a period ending on the 31st, 21
        // + 1 days give 10 a day. It also keeps the divisor at 1 on the last day.
        f.average = Money::of(f.left.dividedBy(double(days + 1)));
    }
    return f;
}

PhoneTexts phoneTexts(const BudgetSetV2& set, const Figures& f) {
    PhoneTexts t;
    const S& s = S::of();
    t.title = set.dateFilter.isYearFilter()    ? s.budget_year()
              : set.dateFilter.isMonthFilter() ? s.budget_month()
                                               : s.budget_manage_title_short();
    if (!f.hasTotal) {
        t.left = t.right = s.budget_not_set();
        t.accessible = ComposedTexts::budgetCardAccessible(s.budget_not_set(), {});
        return t;
    }
    const QString label = f.left < Money() ? s.budget_money_overflow() : s.common_money_left();
    // The label carries the sign, so the amount is shown without it: -250 left reads as 250
    // exceeded.
    const QString left = ComposedTexts::budgetCardFigure(label, date_utils::formatMoney(f.left.abs().value()));
    t.left =
        f.average ? ComposedTexts::budgetCardLeftWithAverage(left, date_utils::formatMoney(f.average->value())) : left;
    t.right = ComposedTexts::budgetCardFigure(s.budget_total_prefix(), date_utils::formatMoney(f.limit.value()));
    t.accessible = ComposedTexts::budgetCardAccessible(left, t.right);
    return t;
}

Money todaySpend(const HomePageDataList* data, const QDate& today) {
    if (!data || !data->billList) return {};
    // The key is the date written as one number, so 5 March 2024 becomes 20240305.
    const int key = today.year() * 10000 + today.month() * 100 + today.day();
    const auto it = data->billList->groupPositions.constFind(key);
    // The stored position is checked against the list before it is used as an index; a missing or
    // outlying one counts as no spending.
    if (it == data->billList->groupPositions.constEnd() || *it < 0 || *it >= data->size()) return {};
    const auto* day = dynamic_cast<const BillGroupDay*>(data->item(*it).group);
    return day ? Money::of(day->getTotalSpend()) : Money();
}

// With an average of 50, spending 20 leaves 30 and a ratio of 0.6, while spending 70 leaves 0 and
// a ratio of 0.
Today todayOf(const Money& average, const Money& spentToday) {
    Today t;
    t.average = average;
    t.leftToday = std::max(Money(), average - spentToday);
    if (t.leftToday > Money() && average > Money()) t.ratio = t.leftToday.dividedBy(average);
    return t;
}

QString customRangeLine(const BudgetSetV2& set, const Book& book) {
    if (!book.config || !book.config->isCustomMonth()) return {};
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(set.dateFilter, configOf(book));
    if (range.size() != 2) return {};
    return date_utils::time2Date(range[0]) + QStringLiteral(" ~ ") + date_utils::time2Date(range[1]);
}

} // namespace home_budget_card
