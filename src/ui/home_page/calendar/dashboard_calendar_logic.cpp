/*
 * Turns bill groups into the figures and texts of the month and year cards, and works out grid
 * sizes and the period an arrow leads to. daysOf keys day groups by day of month and monthsOf keys
 * month groups by month number, so a missing key means that there was no group. readDays fetches
 * from the database and ends in daysOf, which gives its result the same shape as one taken from a
 * list already loaded; dataHoldsMonth tells whether the home data covers the same span. No state
 * is kept here: the user and book are read from their managers on each call.
 */
#include "ui/home_page/calendar/dashboard_calendar_logic.h"

#include "bean/bill.h"
#include "bean/billlist/bill_group.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <cmath>

namespace dashboard_calendar {

int mondayOffset(int year, int month) { return QDate(year, month, 1).dayOfWeek() - 1; }

// A 31-day month whose 1st is a Wednesday has an offset of 2 and so 33 cells; the last week is not
// padded.
int cellCount(int year, int month) { return mondayOffset(year, month) + QDate(year, month, 1).daysInMonth(); }

// The first two bounds are exclusive and the later ones inclusive: 960 already gives 0.85, while
// 1100 still does.
double dailyCellRatio(int w) {
    if (w < 930) return 0.7;
    if (w < 960) return 0.75;
    if (w <= 1100) return 0.85;
    if (w <= 1300) return 1.0;
    if (w <= 1500) return 1.1;
    return 1.35;
}

QStringList weekdayNames() {
    return {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
            QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
}

QMap<int, Sums> readDays(int year, int month) {
    const QString userId = AccountManager::instance().getLoginUserId();
    const qint64 bookId = BookManager::instance().getCurrentBookId();
    const QList<qint64> range =
        BookConfig::getTimeRangeByDateFilter(DateFilter::newMonthFilter({.month = month, .year = year}), nullptr);
    RangeBillListDay list;
    list.refresh(BillDao().listByTime(userId, {bookId}, range.value(0), range.value(1)));
    return daysOf(list);
}

bool dataHoldsMonth(const HomePageDataList& data, int year, int month) {
    const DateFilter calendar = DateFilter::newMonthFilter({.month = month, .year = year});
    if (!data.billList || !data.dateFilter.isMonthFilter() || data.dateFilter.year != year ||
        data.dateFilter.month != month)
        return false;
    const Book& book = BookManager::instance().currentBook();
    const BookConfig* config = book.config ? &*book.config : nullptr;
    // Equal year and month are not enough: a book config can shift the bounds of its month, so the
    // computed ranges are compared as well.
    return BookConfig::getTimeRangeByDateFilter(data.dateFilter, config) ==
           BookConfig::getTimeRangeByDateFilter(calendar, nullptr);
}

QMap<int, Sums> daysOf(const AbsRangeBillList& list) {
    QMap<int, Sums> out;
    for (const BillListRow& row : list.rows()) {
        const auto* day = row.isGroup() ? dynamic_cast<const BillGroupDay*>(row.group) : nullptr;
        if (!day) continue;
        const int d = local_time::dateOf(day->time).day();
        // The first group of a day wins. The key is the day number alone, so the list must not
        // span more than one month.
        if (!out.contains(d)) out.insert(d, {day->getTotalSpend(), day->getTotalIncome()});
    }
    return out;
}

CellValues cellValues(const Sums* day) {
    CellValues v;
    // No group gives a box of 4. A group whose sums are both zero gives no lines either, but its
    // box stays 0.
    if (!day) {
        v.emptyBox = 4;
        return v;
    }
    const auto text = [](double x) { return date_utils::formatMoney(x, {.keepInt = true}); };
    if (day->spend > 0) v.lines.append({QStringLiteral("-") + text(day->spend), 0});
    if (day->income > 0) v.lines.append({QStringLiteral("+") + text(day->income), 1});
    return v;
}

int initialSelectedDay(const DateFilter& period, const QDate& today) {
    return period.year == today.year() && period.month == today.month() ? today.day() : 1;
}

int toggledDay(int selected, int day) { return selected == day ? -1 : day; }

QMap<int, Sums> monthsOf(const HomePageDataList& data) {
    QMap<int, Sums> out;
    for (int i = 0; i < data.size(); ++i) {
        const BillListRow& row = data.item(i);
        const auto* month = row.isGroup() ? dynamic_cast<const BillGroupMonth*>(row.group) : nullptr;
        if (!month) continue;
        const int m = QDateTime::fromSecsSinceEpoch(month->time).date().month();
        // Unlike daysOf, a later group with the same month number replaces the earlier one, so the
        // data should cover a single year.
        out.insert(m, {month->getTotalSpend(), month->getTotalIncome()});
    }
    return out;
}

QString plainNumber(double v) {
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // The shortest form of 100 is "100", which becomes "100.0"; 12.5 stays as it is. Exponent
    // forms, infinity and NaN get no suffix.
    if (std::isfinite(v) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'))) s += QStringLiteral(".0");
    return s;
}

DateFilter step(const DateFilter& period, int delta, const QDate& today) {
    if (period.isYearFilter()) return DateFilter::create(period.year + delta);
    int year = period.isMonthFilter() ? period.year : today.year();
    // The wrap below sets the month straight to 12 or 1, which is right for a delta of one:
    // December 2024 plus 1 gives 13, then January 2025.
    int month = (period.isMonthFilter() ? period.month : today.month()) + delta;
    if (month < 1) {
        month = 12;
        --year;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    return DateFilter::create(year, {.month = month});
}

} // namespace dashboard_calendar
