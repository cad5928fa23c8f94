#pragma once

#include "bean/bill.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/stat_set.h"
#include "bean/tag.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

class AbsRangeBillList;

// Rules of the statistics of one category, one member or one tag over a period.
namespace single_stat {

enum class ItemKind { Category, Member, Tag };

// The one item a page shows.
struct Item {
    ItemKind kind = ItemKind::Category;
    Category category;
    BookMember member;
    Tag tag;
};
Item ofCategory(const Category& c);
Item ofMember(const BookMember& m);
Item ofTag(const Tag& t);

// "Category-Food", "Member Statistics-Ann", "Tag Statistics-Trip"; the kind alone without a name.
QString title(const Item& item);
// Under the title: a custom range's dates "a~b", "All date" for all time, none for a month or year.
std::optional<QString> secondLine(const DateFilter& period);
// A range or all time: the filter action is tinted.
bool isCustomFilter(const DateFilter& period);

// The item's local bills in the period, newest first; a tag asks from one second before the
// period's start (the query leaves its start out).
QList<Bill> loadBills(const QString& userId, const Item& item, const DateFilter& period);
// A month groups by day, anything else by month.
std::unique_ptr<AbsRangeBillList> groupedList(const DateFilter& period);

// One figure of the header; tips only for the two averages.
struct Cell {
    QString title;
    QString value;
    QString tips;
};
struct Counts {
    int bills = 0;
    int expenses = 0;
    int incomes = 0;
};
Counts countsOf(const QList<Bill>& bills);
// The header's figures in their order; the averages only for a category (expense ones for an
// expense category, else income ones), the period average for a whole year or a month.
QList<Cell> headerCells(const Item& item, const StatSet& total, const Counts& counts, const DateFilter& period);

} // namespace single_stat
