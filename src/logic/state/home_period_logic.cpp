/*
 * Works out the period the home page starts on from the current book's rule and the clock, and
 * words a period for the chooser. checkMonth hands both to defaultPeriod, and resetMonth puts the
 * answer into homeTimeProvider, which also calls checkMonth for its first value.
 */
#include "logic/state/home_period_logic.h"

#include "bean/book.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

namespace home_period {

DateFilter defaultPeriod(const BookConfig* config, const QDateTime& now) {
    const QDate today = now.date();
    if (config && config->isCustomMonth() && config->startDay >= 2) {
        const qint64 start = BookConfig::getTimeRangeInSec(today.year(), today.month(), config).value(0);
        // Before this month's start the running custom month is the one named after the previous
        // month: with starts on the 15th, 10 March 2025 gives February, and 10 January 2025 gives
        // December 2024, year included.
        if (now.toSecsSinceEpoch() < start) {
            const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
            return DateFilter::newMonthFilter({.month = previous.month(), .year = previous.year()});
        }
        return DateFilter::newMonthFilter({.month = today.month(), .year = today.year()});
    }
    if (config && config->range == QStringLiteral("y")) return DateFilter::newYearFilter(today.year());
    if (config && config->isAll()) return DateFilter::newAllFilter();
    return DateFilter::newMonthFilter({.month = today.month(), .year = today.year()});
}

DateFilter checkMonth() {
    const Book& book = BookManager::instance().currentBook();
    // A book without a configuration passes null, which falls through to the calendar month.
    return defaultPeriod(book.config ? &*book.config : nullptr, Clock::now());
}

void resetMonth() {
    const DateFilter next = checkMonth();
    home_providers::homeTimeProvider().update([&next](DateFilter& v) { v = next; });
}

QString chooserTitle(const DateFilter& filter) {
    if (filter.isAll()) return S::of().all();
    if (filter.isMonthFilter())
        return DateTimeExtension::formatSkeleton(QDate(filter.year, filter.month, 1).startOfDay(), "yM");
    if (filter.isYearFilter()) return DateTimeExtension::formatSkeleton(QDate(filter.year, 1, 1).startOfDay(), "y");
    return QStringLiteral("--");
}

} // namespace home_period
