/*
 * Holds the rules behind the filtered bill sheets as plain functions. load turns a query into one
 * database call with the test as row filter, while byMembers and removeById work on bills already
 * loaded. The flag functions pick a mode and a title from the same two amounts, so the two choices
 * agree.
 */
#include "ui/parts/bill/bill_list_filter_logic.h"

#include "bean/bean_env.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/book_filters.h"
#include "database/bill_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/date_utils.h"
#include "utils/money.h"

#include <cmath>

namespace bill_list_filter {

QList<Bill> load(const Query& q) {
    const Filters& f = q.filters;
    // Without books there are no ids to query by and no book settings to work out the period with.
    if (!f.books) return {};
    const std::optional<BookConfig> config = f.books->getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(f.date, config ? &*config : nullptr);
    // value() gives 0 for an entry the list does not have, where at() would assert.
    const qint64 start = range.value(0), end = range.value(1);
    const QString userId = BeanEnv::loginUserId();
    // An empty currency code counts as no currency filter.
    const std::optional<QString> currency =
        f.currency && !f.currency->currency.isEmpty() ? std::optional<QString>(f.currency->currency) : std::nullopt;
    const Test test = q.test;
    // Captures its own copy of the test; an empty test keeps every bill.
    const BillDao::BillFilter rowFilter = [test](Bill& b) { return !test || test(b); };
    if (q.category) {
        const std::shared_ptr<const Category> c = q.category->getSingle();
        // This path asks the first book only and does not use loadParentCategory.
        return BillDao().listByCategory(userId, f.books->firstId(), c && c->id ? *c->id : -1, start, end, true,
                                        {.currency = currency, .dbFilter = rowFilter});
    }
    QList<qint64> bookIds;
    for (const Book& b : f.books->books)
        bookIds << b.bookid;
    return BillDao().listByTime(
        userId, bookIds, start, end,
        {.currency = currency, .dbFilter = rowFilter, .loadParentCategory = q.loadParentCategory});
}

QList<Bill> byMembers(QList<Bill> bills, const BookMemberFilter* members) {
    if (!members || !members->hasValue()) return bills;
    const QSet<QString> ids = members->asSet();
    QList<Bill> kept;
    for (Bill& b : bills) {
        // bills was passed by value, so its elements can be moved out without touching the
        // caller's list.
        if (ids.contains(b.userid)) kept.append(std::move(b));
    }
    return kept;
}

bool removeById(QList<Bill>& bills, qint64 id) {
    for (qsizetype i = 0; i < bills.size(); ++i) {
        if (bills.at(i).id == id) {
            bills.removeAt(i);
            // Returning at once matters, as the removal has shifted the later bills down by one.
            return true;
        }
    }
    return false;
}

bool isFullDate(const DateFilter& date) {
    // 20 December to 10 January gives true, 1 to 31 January gives false.
    return !date_utils::isSameYear(date.getStartDayInSec(), date.getEndDayInSec());
}

bool keepFlag(const Bill& b, int mode) {
    if (!b.extra) return false;
    // Any mode other than NotBudgetMode is taken as not counted.
    return mode == NotBudgetMode ? b.isNotBudget() : b.isNotCount();
}

bool keepRefundDiff(const Bill& b) {
    if (!b.extra) return false;
    if (!b.isAllSpend() && b.type != Bill::Baoxiao) return false;
    // Strictly more: a spend of 100 refunded by 100 is left out, one refunded by 120 is kept.
    return Money::of(b.getTotalRefundMoneyStat()) > Money::of(b.getMoneyInBase());
}

bool keepTransfee(const Bill& b, bool fee) {
    if (!b.extra) return false;
    const Money v = Money::of(b.extra->transfee);
    // A value of 0 belongs to neither list: 2.5 is kept as a fee and -2.5 as a coupon.
    return fee ? v > Money::of(0) : v < Money::of(0);
}

bool keepType(const Bill& b, int type) { return b.type == type; }

bool isAmountSet(double amount) { return std::isnan(amount) || amount != 0; }

int flagModeOf(double notBudget, double notCount, int initialSegment) {
    const bool budget = isAmountSet(notBudget), count = isAmountSet(notCount);
    // The initial segment counts only when both amounts are set. With 30 and 0 the mode is 2
    // whatever the segment, and with neither set it falls back to 1.
    if (budget && count) return initialSegment != 0 ? NotBudgetMode : NotCountMode;
    return budget ? NotBudgetMode : NotCountMode;
}

FlagTitle flagTitleOf(double notBudget, double notCount) {
    const bool budget = isAmountSet(notBudget), count = isAmountSet(notCount);
    if (budget && count) return FlagTitle::Segments;
    if (budget) return FlagTitle::NotBudget;
    if (count) return FlagTitle::NotCount;
    return FlagTitle::Opener;
}

std::optional<QString> flagTitleText(FlagTitle t) {
    switch (t) {
    case FlagTitle::NotBudget: return ComposedTexts::flaggedBillsTitle(S::of().bill_flag_not_budget());
    case FlagTitle::NotCount: return ComposedTexts::flaggedBillsTitle(S::of().bill_flag_not_count());
    default: return std::nullopt;
    }
}

} // namespace bill_list_filter
