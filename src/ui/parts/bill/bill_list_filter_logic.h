#pragma once

#include "bean/bill.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/record_filters.h"
#include "bean/filter/value_filters.h"

#include <QtCore/QList>
#include <functional>
#include <memory>
#include <optional>

class BookFilter;
class BookMemberFilter;

// The rules of the filtered bill-list sheets: which bills each keeps, how the flag sheet picks
// its mode and title, and the local query they share. No widget.
namespace bill_list_filter {

// What every filtered sheet is opened with.
struct Filters {
    DateFilter date;
    std::shared_ptr<const BookFilter> books;
    std::shared_ptr<const BookMemberFilter> members; // none or empty: every member
    std::optional<CurrencyFilter> currency;
};

using Test = std::function<bool(const Bill&)>;

struct Query {
    Filters filters;
    Test test;
    bool loadParentCategory = false;
    // Set: the bills of this category of the first book (id -1 when the filter holds none),
    // its sub-categories included, in place of the period's bills of every book.
    std::optional<CategoryFilter> category;
};

// The local bills of the query, newest first.
QList<Bill> load(const Query& q);
// Only the bills entered by the filter's members, in their order; all when it holds none.
QList<Bill> byMembers(QList<Bill> bills, const BookMemberFilter* members);
// Removes the first bill with that id; false when none has it.
bool removeById(QList<Bill>& bills, qint64 id);

// Rows show the year when the period's first and last day lie in different calendar years.
bool isFullDate(const DateFilter& date);

// ---- the four sheets' tests
// Flag sheet modes: 1 bills not counted in income and expense, 2 bills not counted in budgets.
enum FlagMode { NotCountMode = 1, NotBudgetMode = 2 };
bool keepFlag(const Bill& b, int mode);
// A spend, interest spend or reimbursable spend refunded by more than its amount.
bool keepRefundDiff(const Bill& b);
// fee: a fee above 0; otherwise a coupon (below 0).
bool keepTransfee(const Bill& b, bool fee);
bool keepType(const Bill& b, int type);

// ---- the flag sheet's mode and title; an amount is set when it is not 0 (NaN is set).
bool isAmountSet(double amount);
int flagModeOf(double notBudget, double notCount, int initialSegment);
enum class FlagTitle { Segments, NotBudget, NotCount, Opener };
FlagTitle flagTitleOf(double notBudget, double notCount);
// The title text of NotBudget and NotCount; none for the others.
std::optional<QString> flagTitleText(FlagTitle t);
// The segment shown for a mode and the mode a segment picks.
inline int segmentOfMode(int mode) { return mode == NotBudgetMode ? 1 : 0; }
inline int modeOfSegment(int segment) { return segment == 1 ? NotBudgetMode : NotCountMode; }

} // namespace bill_list_filter
