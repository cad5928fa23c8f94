#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/record_filters.h"
#include "bean/filter/value_filters.h"
#include "database/bill_dao.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// The rules of the search page without its widgets: the applied filters, what they ask of the
// database, the titles of the filter row and the numbered searches of which only the newest is
// shown.
namespace search_page_logic {

// The pseudo type of the "Loan Debt" chip; it stands for the debt types below.
inline constexpr int kLoanDebtType = 679;
QList<int> loanDebtTypes();

// The filters the page searches with.
struct AppliedFilters {
    DateFilter dateFilter; // all time
    std::optional<MoneyFilter> moneyFilter;
    TypesFilter typesFilter{false}; // {-1}: every type
    QList<Book> books;
    std::optional<SourceFilter> sourceFilter;
    std::optional<ImageFilter> imageFilter;
    std::optional<AssetsFilter> assetsFilter;
    std::optional<TagsFilter> tagsFilter;
    bool noAsset = false;
    bool includeSubCategory = true;
    bool sortByTimeDesc = true;
};

// What the more-filter panel hands over on Confirm.
struct MoreFilterValues {
    MoneyFilter money;
    TypesFilter types{true};
    SourceFilter source;
    ImageFilter image;
    std::optional<AssetsFilter> assets;
    std::optional<TagsFilter> tags;
    bool noAsset = false;
    bool includeSubCategory = true;
};

// The start of a page: all time, the given book, newest first.
AppliedFilters initialFilters(const Book& currentBook);

// The longest keyword searched: the longest remark a bill keeps.
constexpr int kMaxKeywordLength = 500;
// What a keyword past that length is answered with.
QString keywordTooLongMessage();
// The field's text cut to kMaxKeywordLength; true (with one log line that names only the length)
// when it was longer.
bool capKeyword(QString& text);

// The database's form of a search for the trimmed keyword (at most kMaxKeywordLength characters).
BillSearchQuery buildQuery(const QString& keyword, const AppliedFilters& filters);

// Takes the panel's values: its types replace the page's, the Loan Debt code adding the debt
// types (the code stays and matches no bill).
void applyMoreFilters(AppliedFilters& filters, const MoreFilterValues& values);

// Titles and tints of the filter row.
QString dateButtonTitle(const AppliedFilters& filters);
bool moreFilterActive(const AppliedFilters& filters);
QString booksButtonTitle(const QList<Book>& books);

// Several searches may run at once; each gets the next number and only the newest one's result
// is taken, when its keyword is still the field's.
class SearchRuns {
public:
    quint64 begin();
    // True when the result is to be shown; the search then ends.
    bool accept(quint64 run, const QString& keyword, const QString& fieldText);
    bool isLoading() const { return _loading; }
    quint64 latest() const { return _latest; }

private:
    quint64 _latest = 0;
    bool _loading = false;
};

// The sort icon: flips the order unless a search is running. True when it flipped.
bool toggleSort(AppliedFilters& filters, const SearchRuns& runs);

} // namespace search_page_logic
