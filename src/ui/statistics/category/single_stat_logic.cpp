/*
 * Turns one statistics item and a period into what its page shows: title lines, the bills to load,
 * the way they are grouped, the header's figures and the chart choices. An Item carries a kind and
 * one filled field that goes with it, so the functions look at the kind before they read a field.
 * Data runs from loadBills into the list made by groupedList, whose StatSet then feeds
 * headerCells. The functions keep no state between calls, so they can be called in any order as
 * long as those inputs belong to the same period.
 */
#include "ui/statistics/category/single_stat_logic.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/filter/book_filters.h"
#include "database/bill_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QSet>

namespace single_stat {

// The fields of the other kinds stay default constructed. Since kind itself defaults to Category,
// a bare Item{} reads as a category without data.
Item ofCategory(const Category& c) {
    Item i;
    i.kind = ItemKind::Category;
    i.category = c;
    return i;
}

Item ofMember(const BookMember& m) {
    Item i;
    i.kind = ItemKind::Member;
    i.member = m;
    return i;
}

Item ofTag(const Tag& t) {
    Item i;
    i.kind = ItemKind::Tag;
    i.tag = t;
    return i;
}

Item ofTagGroup(const TagGroup& g) {
    Item i;
    i.kind = ItemKind::TagGroup;
    i.group = g;
    return i;
}

Item ofAsset(const Asset& a) {
    Item i;
    i.kind = ItemKind::Asset;
    i.asset = a;
    return i;
}

// A missing optional name goes in as an empty string, so the kind's heading still appears.
QString title(const Item& item) {
    const S& s = S::of();
    switch (item.kind) {
    case ItemKind::Category: return ComposedTexts::itemStatTitle(s.category(), item.category.name.value_or(QString()));
    case ItemKind::Member:
        return ComposedTexts::itemStatTitle(s.book_member_stat_title(), item.member.name.value_or(QString()));
    case ItemKind::Tag: return ComposedTexts::itemStatTitle(s.tag_stat_title(), item.tag.name);
    case ItemKind::TagGroup:
        return ComposedTexts::itemStatTitle(s.tag_group_stat_title(), item.group.name.value_or(QString()));
    case ItemKind::Asset: return ComposedTexts::itemStatTitle(s.asset_stat_title(), item.asset.name);
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

// Month and year are tested first, so the two dates matter only for other periods. A period with
// just one bound matches neither later test and gets no line.
std::optional<QString> secondLine(const DateFilter& period) {
    if (period.isMonthFilter() || period.isYearFilter()) return std::nullopt;
    if (period.start && period.end)
        return date_utils::format2Date(*period.start) + QLatin1Char('~') + date_utils::format2Date(*period.end);
    if (!period.start && !period.end) return S::of().all_date();
    return std::nullopt;
}

// A year of 2024 makes this false, a year of 0 makes it true.
bool isCustomFilter(const DateFilter& period) { return period.year < 1; }

QList<Bill> loadBills(const QString& userId, const Item& item, const DateFilter& period) {
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, nullptr);
    // value() answers 0 for a missing entry, so a shorter list does not fail here.
    const qint64 start = range.value(0);
    const qint64 end = range.value(1);
    BillDao dao;
    switch (item.kind) {
    case ItemKind::Category: {
        const Category& c = item.category;
        // The category's own user comes before the caller's; a category without a book or id is
        // asked for with -1.
        return dao.listByCategory(c.userid.value_or(userId), c.bookId.value_or(-1), c.id.value_or(-1), start, end, true,
                                  {});
    }
    case ItemKind::Member: return dao.listByMember(userId, item.member.id, {item.member.bookid}, start, end);
    case ItemKind::Tag:
        if (item.tag.id.isEmpty()) return {};
        // With a period starting at second 1000 the query gets 999, so a bill stamped exactly 1000
        // is still found.
        return dao.listByTag(userId, {item.tag.id}, start - 1, end);
    case ItemKind::TagGroup: {
        // An empty set would ask for every bill.
        QSet<QString> ids;
        // The set drops repeated ids, and tags without an id are skipped. A group whose tag list
        // is missing ends as an empty set, like one with no tags.
        for (const Tag& t : item.group.tags.value_or(QList<Tag>()))
            if (!t.id.isEmpty()) ids.insert(t.id);
        if (ids.isEmpty()) return {};
        return dao.listByTag(userId, ids, start - 1, end);
    }
    case ItemKind::Asset:
        return dao.listByAsset(userId, item.asset.id, {.startTimeInSec = start - 1, .endTimeInSec = end});
    }
    return {};
}

std::unique_ptr<AbsRangeBillList> groupedList(const DateFilter& period, const Item& item) {
    // A single tag passes false here, as the other kinds do.
    const bool tags = item.kind == ItemKind::TagGroup;
    if (period.isMonthFilter()) return std::make_unique<RangeBillListDay>(tags);
    return std::make_unique<RangeBillListMonth>(nullptr, BillListOptions{.loadTagStat = tags});
}

// Two decimals are written first, so at most one zero is cut: 100 becomes "100.00", then "100.0",
// where the ".0" test stops the loop. 1234.5 loses one zero and 12.34 none.
QString plainAmount(double v) {
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0')) && !s.endsWith(QStringLiteral(".0")))
        s.chop(1);
    return s;
}

// The order of the appends is the order on screen, and the page later refers to a cell by its
// index here.
QList<Cell> headerCells(const Item& item, const StatSet& t, const Counts& counts, const DateFilter& period) {
    const S& s = S::of();
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    const auto money = [&](double v) { return date_utils::formatMoney(v, {.currencySign = sign}); };
    const double spend = t.totalSpend();
    const double income = t.totalIncome();
    QList<Cell> out;
    if (spend > 0) out.append({s.total_spend(), money(spend), {}});
    if (income > 0) out.append({s.total_income(), money(income), {}});
    if (spend > 0 && income > 0) out.append({s.balance(), money(t.jieYu()), {}});
    if (counts.bills >= 1) out.append({s.total_count(), QString::number(counts.bills), {}});
    if (item.kind == ItemKind::Category) {
        // Type 0 is the expense side and any other type the income side. The amount and the count
        // are taken from the same side, or the average would mix them.
        const bool incomeSide = item.category.type != 0;
        const Money base = Money::of(incomeSide ? income : spend);
        const int n = incomeSide ? counts.incomes : counts.expenses;
        // A total of 100 over 4 bills gives 25. With no bills the 0 avoids a division by zero and
        // also drops the cell below.
        const double perBill = n == 0 ? 0.0 : base.dividedBy(n);
        const QString b = plainAmount(base.value());
        if (perBill > 0)
            out.append({s.average_per_count(), money(perBill),
                        ComposedTexts::averageExplanation(b, s.bill_count(), QString::number(n), money(perBill)),
                        s.average_per_count()});
        // Stays unset for a range or all time, which leaves the period average out.
        std::optional<int> units;
        QString label, unitName;
        if (period.isYearFilter()) {
            units = period.getMonthCountOfYearFilter();
            label = s.average_per_month();
            unitName = s.month_count();
        } else if (period.isMonthFilter()) {
            units = period.getDayCountOfMonthFilter();
            label = s.average_per_day();
            unitName = s.day_count();
        }
        if (units) {
            // Unlike the average per bill, this cell is added even when the average is 0.
            const double perUnit = *units == 0 ? 0.0 : base.dividedBy(*units);
            out.append({label, money(perUnit),
                        ComposedTexts::averageExplanation(b, unitName, QString::number(*units), money(perUnit)),
                        label});
        }
    }
    // The sign is a parameter because the fee and the coupon use the common currency sign, the
    // others the base one.
    const auto add = [&](double v, const QString& title, const QString& withSign) {
        if (v > 0) out.append({title, date_utils::formatMoney(v, {.currencySign = withSign}), {}});
    };
    add(t.totalBaoXiao, s.baoxiao(), sign);
    add(t.baoxiaoIncome, s.baoxiao_income(), sign);
    add(t.refund, s.refund_title(), sign);
    add(t.transfer, s.tranfser(), sign);
    add(t.creditHuanKuan, s.credit_huankuan(), sign);
    add(t.transferFee, s.fee(), CurrencyHelper::getCommonCurrencySign());
    add(t.coupon, s.coupon_short(), CurrencyHelper::getCommonCurrencySign());
    add(t.refundIncome, s.refund_income_title(), sign);
    // The flag sheets open for a category or a member only.
    const bool flagSheets = item.kind == ItemKind::Category || item.kind == ItemKind::Member;
    if (t.totalFlagCount() > 0)
        out.append({s.bill_flag_not_count_short(), money(t.totalFlagCount()), {}, {}, flagSheets ? 0 : -1});
    if (t.totalFlagBudget() > 0)
        out.append({s.bill_flag_not_budget_short(), money(t.totalFlagBudget()), {}, {}, flagSheets ? 1 : -1});
    if (t.imageCount > 0) out.append({s.image(), QString::number(t.imageCount) + s.bill_image_count_suffix(), {}});
    return out;
}

} // namespace single_stat

namespace single_stat {

// Type 0 is expense and 1 income; other values in the list have no effect. With only 1 present and
// 0 chosen, the answer is 1.
int chosenType(const Item& item, const QList<int>& present, int current) {
    if (item.kind == ItemKind::Category) return item.category.type;
    const bool spend = present.contains(0);
    const bool income = present.contains(1);
    if (spend && income) return current;
    if (spend) return 0;
    if (income) return 1;
    return current;
}

bool typeSwitchShown(const Item& item, const QList<int>& present) {
    // The entries are counted, so a type listed twice would count as two.
    return item.kind != ItemKind::Category && present.size() >= 2;
}

TimeChart timeChartOf(const DateFilter& period, bool groupedByDay) {
    // Grouping by day decides before the period is looked at.
    if (groupedByDay) return TimeChart::Day;
    return period.isYearFilter() ? TimeChart::Month : TimeChart::None;
}

} // namespace single_stat
