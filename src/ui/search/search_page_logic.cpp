/*
 * Holds the rules of the search screen as functions over a filter record and a run counter,
 * without widgets. buildQuery turns keyword and filters into the query of one search, while
 * applyMoreFilters and toggleSort change the filters. SearchRuns numbers the searches, so that an
 * answer overtaken by a newer search can be told apart and dropped.
 */
#include "ui/search/search_page_logic.h"

#include "core/api_configs.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>

namespace search_page_logic {

QList<int> loanDebtTypes() {
    return {Bill::DebtBorrow,    Bill::DebtLend,  Bill::InterestIncome,
            Bill::InterestSpend, Bill::DebtRepay, Bill::DebtReceive};
}

AppliedFilters initialFilters(const Book& currentBook) {
    AppliedFilters f;
    f.books = {currentBook};
    return f;
}

QString keywordTooLongMessage() { return S::of().search_keyword_too_long(); }

// Returns true only if the text was cut, which tells the caller to write it back. The log gets the
// length, not the keyword.
bool capKeyword(QString& text) {
    if (text.size() <= kMaxKeywordLength) return false;
    qCInfo(lcUi) << "search: a keyword of" << text.size() << "characters is cut to" << kMaxKeywordLength;
    text.truncate(kMaxKeywordLength);
    // Never half a surrogate pair at the cut.
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
    return true;
}

BillSearchQuery buildQuery(const QString& keyword, const AppliedFilters& f) {
    BillSearchQuery q;
    // The page cuts its field before building a query, so this equals the trimmed field text that
    // SearchRuns::accept compares with.
    q.keyword = keyword.left(kMaxKeywordLength).trimmed();
    q.allTime = f.dateFilter.isAll();
    if (!q.allTime) {
        q.start = f.dateFilter.getStartDayInSec();
        q.end = f.dateFilter.getEndDayInSec();
    }
    if (f.moneyFilter) {
        q.minMoney = f.moneyFilter->min;
        q.maxMoney = f.moneyFilter->max;
    }
    q.types = QSet<int>(f.typesFilter.types.begin(), f.typesFilter.types.end());
    // An empty choice becomes the single entry -1, as in applyMoreFilters, so the set is never
    // empty.
    if (q.types.isEmpty()) q.types = {-1};
    for (const Book& b : f.books)
        q.bookIds << b.bookid;
    if (f.sourceFilter) q.source = f.sourceFilter->source;
    if (f.imageFilter) q.image = f.imageFilter->value;
    if (f.assetsFilter) q.assetIds = f.assetsFilter->ids();
    if (f.tagsFilter) q.tagIds = f.tagsFilter->getTagIds();
    q.withoutAccount = f.noAsset;
    q.includeSubCategories = f.includeSubCategory;
    q.searchTags = UserApiConfigs::isTagEnabled();
    q.newestFirst = f.sortByTimeDesc;
    return q;
}

void applyMoreFilters(AppliedFilters& f, const MoreFilterValues& v) {
    f.typesFilter.types.clear();
    for (int t : v.types.types)
        if (!f.typesFilter.types.contains(t)) f.typesFilter.types.append(t);
    if (f.typesFilter.types.isEmpty()) f.typesFilter.types = {-1};
    // The group entry stays in the list and its six member types join it, without duplicates.
    if (f.typesFilter.contains(kLoanDebtType))
        for (int t : loanDebtTypes())
            if (!f.typesFilter.types.contains(t)) f.typesFilter.types.append(t);
    f.moneyFilter = v.money;
    f.sourceFilter = v.source;
    f.imageFilter = v.image;
    f.assetsFilter = v.assets;
    f.tagsFilter = v.tags;
    f.noAsset = v.noAsset;
    f.includeSubCategory = v.includeSubCategory;
}

QString dateButtonTitle(const AppliedFilters& f) { return f.dateFilter.getTitle({.isShort = true}); }

bool moreFilterActive(const AppliedFilters& f) {
    // A minimum of 0 counts as set; a minimum of -1 with a maximum of 0 does not.
    const bool amount = f.moneyFilter && (f.moneyFilter->min >= 0 || f.moneyFilter->max > 0);
    return amount || !f.typesFilter.isAll();
}

QString booksButtonTitle(const QList<Book>& books) {
    if (books.size() >= 2) return ComposedTexts::entryChipWithValue(S::of().book(), QString::number(int(books.size())));
    if (books.size() == 1 && books.first().name && !books.first().name->isEmpty()) return *books.first().name;
    return S::of().book();
}

quint64 SearchRuns::begin() {
    _loading = true;
    return ++_latest;
}

bool SearchRuns::accept(quint64 run, const QString& keyword, const QString& fieldText) {
    // With run 5 begun, a late answer of run 4 is refused and loading stays on, since run 5 is
    // still awaited.
    if (run != _latest || keyword != fieldText.trimmed()) return false;
    _loading = false;
    return true;
}

bool toggleSort(AppliedFilters& f, const SearchRuns& runs) {
    // Refused during a search, so the flag keeps matching the order of the rows about to arrive.
    if (runs.isLoading()) return false;
    f.sortByTimeDesc = !f.sortByTimeDesc;
    return true;
}

} // namespace search_page_logic
