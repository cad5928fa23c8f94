#pragma once

#include "bean/asset.h"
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

// Rules of the statistics of one category, member, tag, tag group or asset over a period.
namespace single_stat {

enum class ItemKind { Category, Member, Tag, TagGroup, Asset };

// The one item a page shows.
struct Item {
    ItemKind kind = ItemKind::Category;
    Category category;
    BookMember member;
    Tag tag;
    TagGroup group;
    Asset asset;
};
Item ofCategory(const Category& c);
Item ofMember(const BookMember& m);
Item ofTag(const Tag& t);
Item ofTagGroup(const TagGroup& g);
Item ofAsset(const Asset& a);

// "Category-Food", "Member Statistics-Ann", "Tag Statistics-Trip", "Tag Group Statistics-…",
// "Asset Statistics-…"; the kind alone without a name.
QString title(const Item& item);
// Under the title: a custom range's dates "a~b", "All date" for all time, none for a month or year.
std::optional<QString> secondLine(const DateFilter& period);
// A range or all time: the filter action is tinted.
bool isCustomFilter(const DateFilter& period);

// The item's local bills in the period, newest first; a tag, a tag group and an asset ask from
// one second before the period's start (their queries leave the start out). A tag group
// without tags has no bills.
QList<Bill> loadBills(const QString& userId, const Item& item, const DateFilter& period);
// A month groups by day, anything else by month; a tag group keeps tag statistics.
std::unique_ptr<AbsRangeBillList> groupedList(const DateFilter& period, const Item& item = {});

// One figure of the header; an explanation (title and text) only for the two averages, a flag
// sheet's segment (0 not counted, 1 not in budgets) only for a category's or a member's flags.
struct Cell {
    QString title;
    QString value;
    QString tips;
    QString tipsTitle;
    int flagSegment = -1;
};
// 100 as "100.0", 1234.5 as "1234.5": the amount inside an average's working.
QString plainAmount(double v);
struct Counts {
    int bills = 0;
    int expenses = 0;
    int incomes = 0;
};
// The header's figures in their order; the averages only for a category (expense ones for an
// expense category, else income ones), the period average for a whole year or a month. The
// counts of expenses and incomes are those of the statistic set.
QList<Cell> headerCells(const Item& item, const StatSet& total, const Counts& counts, const DateFilter& period);

} // namespace single_stat

namespace single_stat {

// The type a chart shows: a category's own; else the user's choice while expense and income are
// both present, the one present otherwise, the choice when neither is.
int chosenType(const Item& item, const QList<int>& presentTypes, int current);
// A category never offers the switch; anything else once two types are present.
bool typeSwitchShown(const Item& item, const QList<int>& presentTypes);
// The time bar chart: days for a month, months for a whole year, none for a range or all time.
enum class TimeChart { None, Day, Month };
TimeChart timeChartOf(const DateFilter& period, bool groupedByDay);

} // namespace single_stat
