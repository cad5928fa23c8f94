/*
 * Supplies the weekly card with its date range, bills, chart entries and texts, all steered by one
 * mode number that joins a period with a content. loadData turns the mode into a range, reads the
 * book's bills and hands them to refresh, which groups them by day and derives the chart through
 * processData. Later bill changes go through add, update and remove, which alter the day list
 * first and then rebuild the chart from it. The range is not stored: it is worked out from the
 * clock and the user's week start whenever it is needed.
 */
#include "logic/weekly/weekly_entry_helper_logic.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

namespace weekly_mode {

bool isThisWeek(int mode) { return mode == 1 || mode == 12 || mode == 13 || mode == 14; }
bool isLast7Days(int mode) { return mode == 2 || mode == 22 || mode == 23 || mode == 24; }

// The mode table is spread over several functions: a new mode needs its case here, in isThisWeek
// or isLast7Days, in compose and in titleOf.
int contentOf(int mode) {
    switch (mode) {
    case 1:
    case 2: return 0;
    case 12:
    case 22: return 1;
    case 13:
    case 23: return 2;
    case 14:
    case 24: return 3;
    default: return -1;
    }
}

// The reverse of compose for the modes in the table: 14 splits into (1, 3), and compose(1, 3)
// gives 14. Hidden becomes (0, 0), which compose turns back into hidden.
QPair<int, int> split(int mode) {
    if (mode == kHidden) return {0, 0};
    const int content = contentOf(mode);
    if (content < 0) return {0, 0};
    return {isThisWeek(mode) ? 1 : 2, content};
}

// The content is the index into both arrays, so their order must match the numbers of contentOf.
// The range check has to come before the lookup.
int compose(int display, int content) {
    static constexpr int kWeek[] = {1, 12, 13, 14};
    static constexpr int kLast7[] = {2, 22, 23, 24};
    if (content < 0 || content > 3) return kHidden;
    if (display == 1) return kWeek[content];
    if (display == 2) return kLast7[content];
    return kHidden;
}

} // namespace weekly_mode

namespace weekly_entry_helper_logic_impl {

const QString kSpend = QStringLiteral("spend");
const QString kIncome = QStringLiteral("income");
const QString kBalance = QStringLiteral("balance");

QString modeKey(qint64 bookId) { return QStringLiteral("main_week_entry_") + QString::number(bookId); }

// The last whole second of the day: ranges are compared in seconds with both ends included.
QDateTime endOfDay(const QDate& d) { return QDateTime(d, QTime(23, 59, 59)); }

} // namespace weekly_entry_helper_logic_impl

using namespace weekly_entry_helper_logic_impl;

namespace WeeklyEntryHelper {

// Hidden is stored as a mode like the others, so a book whose card was switched off does not fall
// back to the default.
int showWeeklyEntry(qint64 bookId) {
    return int(KV::getUserInt(modeKey(bookId), {.def = weekly_mode::kDefault}).value_or(weekly_mode::kDefault));
}

void setWeeklyEntry(qint64 bookId, int mode) { KV::saveUserInt(modeKey(bookId), mode); }

QPair<QDateTime, QDateTime> getWeeklyDateRange(int mode, const QDateTime& now, int weekStart) {
    const QDate today = now.date();
    if (weekly_mode::isThisWeek(mode)) {
        QDate first = today;
        // Steps back to the latest week start, today included. On a Wednesday (3) with a week
        // start of 1 it goes back two days, with 7 three days to Sunday. The bound of 7 ends the
        // loop even if weekStart matches no weekday.
        for (int i = 0; i < 7 && first.dayOfWeek() != weekStart; ++i)
            first = first.addDays(-1);
        return {first.startOfDay(), endOfDay(first.addDays(6))};
    }
    // Six days back plus today makes seven.
    if (weekly_mode::isLast7Days(mode)) return {today.addDays(-6).startOfDay(), endOfDay(today)};
    return {now, now};
}

QPair<QDateTime, QDateTime> getWeeklyDateRange(int mode) {
    return getWeeklyDateRange(mode, Clock::now(), UserApiConfigs::getWeekStart());
}

std::shared_ptr<WeeklyEntryData> loadData(int mode, qint64 bookId) {
    // Null stands for a hidden card, unlike a range without bills, which gives an object with an
    // empty day list. Callers must check for it before use.
    if (mode == weekly_mode::kHidden) return nullptr;
    const auto [start, end] = getWeeklyDateRange(mode);
    BillDao::TimeOptions options;
    options.order = QStringLiteral("time");
    QList<Bill> bills = BillDao().listByTime(AccountManager::instance().getLoginUserId(), {bookId},
                                             start.toSecsSinceEpoch(), end.toSecsSinceEpoch(), options);
    auto data = std::make_shared<WeeklyEntryData>();
    data->bookId = bookId;
    data->refresh(mode, std::move(bills));
    return data;
}

// Walks the range day by day rather than the groups, so days without bills get an entry too and
// the entries come out in date order. The day list may hold days outside the range; they are not
// looked up.
QList<WeeklyChartEntry> processData(int mode, const AbsRangeBillList& dayList, const QDateTime& now, int weekStart) {
    QList<WeeklyChartEntry> out;
    const int content = weekly_mode::contentOf(mode);
    if (content < 0) return out;
    const auto [start, end] = getWeeklyDateRange(mode, now, weekStart);
    const qint64 days = start.date().daysTo(end.date());
    // Both end dates count: seven days have a distance of 6, so j runs from 0 to 6.
    for (int j = 0; j <= days; ++j) {
        const QDate date = start.date().addDays(j);
        // Must have the same form as the day list's group keys: 5 March 2024 is 20240305.
        const int key = date.year() * 10000 + date.month() * 100 + date.day();
        const StatSet* set = nullptr;
        if (const auto it = dayList.groupPositions.constFind(key); it != dayList.groupPositions.constEnd()) {
            const BillListRow& row = dayList.item(*it);
            if (row.group) set = &row.group->statSet;
        }
        const StatSet empty;
        const StatSet& s = set ? *set : empty;
        const int day = date.dayOfWeek();
        switch (content) {
        case 0: out.append({j, kSpend, s.totalSpend(), day}); break;
        case 1: out.append({j, kIncome, s.totalIncome(), day}); break;
        case 2: out.append({j, kBalance, s.jieYu(), day}); break;
        // Content 3, both kinds. Only amounts above 0 get a bar: spend 10 with income 20 gives two
        // entries, spend 0 with income 20 gives income alone, and a day with neither gives one
        // spend entry of 0 to keep its place.
        default: {
            const double spend = s.totalSpend();
            const double income = s.totalIncome();
            if (spend <= 0 && income <= 0)
                out.append({j, kSpend, 0.0, day});
            else if (spend <= 0)
                out.append({j, kIncome, income, day});
            else if (income <= 0)
                out.append({j, kSpend, spend, day});
            else {
                // Both entries carry the same index, so the position in the result is not the day
                // number once a day has two.
                out.append({j, kSpend, spend, day});
                out.append({j, kIncome, income, day});
            }
        }
        }
    }
    return out;
}

QList<WeeklyChartEntry> processData(int mode, const AbsRangeBillList& dayList) {
    return processData(mode, dayList, Clock::now(), UserApiConfigs::getWeekStart());
}

} // namespace WeeklyEntryHelper

void WeeklyEntryData::refresh(int m, QList<Bill> bills) {
    mode = m;
    // A new list object replaces the old one, so whoever still holds the former pointer keeps the
    // former bills. The chart is computed last because it reads the new list.
    dayList = std::make_shared<RangeBillListDay>();
    dayList->refresh(std::move(bills));
    chartData = WeeklyEntryHelper::processData(mode, *dayList);
}

bool WeeklyEntryData::inRange(const Bill& bill) const {
    const auto [start, end] = WeeklyEntryHelper::getWeeklyDateRange(mode);
    return start.toSecsSinceEpoch() <= bill.time && bill.time <= end.toSecsSinceEpoch();
}

bool WeeklyEntryData::add(const Bill& bill) {
    if (bill.bookId != bookId || !inRange(bill)) return false;
    dayList->append({bill});
    chartData = WeeklyEntryHelper::processData(mode, *dayList);
    return true;
}

// A bill that no longer belongs here is taken out, and the result then says whether it was in the
// list. One that belongs but is not yet listed, for example after its date moved into this week,
// is added.
bool WeeklyEntryData::update(const Bill& bill) {
    if (bill.bookId != bookId || !inRange(bill)) return remove(bill);
    if (!dayList->update(bill)) return add(bill);
    chartData = WeeklyEntryHelper::processData(mode, *dayList);
    return true;
}

// Book and range are not tested, since update calls this for bills that have already left them;
// being in the list is what counts.
bool WeeklyEntryData::remove(const Bill& bill) {
    if (!dayList->remove(bill)) return false;
    chartData = WeeklyEntryHelper::processData(mode, *dayList);
    return true;
}

namespace weekly_card {

QString titleOf(int mode) {
    const S& s = S::of();
    switch (mode) {
    case 1: return s.weekly_stat_title_week_spend();
    case 12: return s.weekly_stat_title_week_income();
    case 13: return s.weekly_stat_title_week_balance();
    case 14: return s.weekly_stat_title_week_both();
    case 2: return s.weekly_stat_title_latest7days_spend();
    case 22: return s.weekly_stat_title_latest7days_income();
    case 23: return s.weekly_stat_title_latest7days_balance();
    case 24: return s.weekly_stat_title_latest7days_both();
    default: return {};
    }
}

namespace weekly_entry_helper_logic_impl {
// This namespace is nested in weekly_card and separate from the one of the same name at file
// level; the using directive below it refers to the nested one.
QString money(double v) {
    return date_utils::formatMoney(v, {.currencySign = CurrencyHelper::getCommonCurrencySign()});
}
} // namespace weekly_entry_helper_logic_impl

using namespace weekly_entry_helper_logic_impl;

QString totalLine(int mode, const StatSet& set) {
    const S& s = S::of();
    const QString total = s.common_total() + QLatin1Char(' ');
    switch (weekly_mode::contentOf(mode)) {
    case 0: return total + money(set.totalSpend());
    case 1: return total + money(set.totalIncome());
    case 2: return total + money(set.jieYu());
    case 3:
        // Income comes before spend here, whereas processData puts the spend entry first.
        return total + s.income() + QLatin1Char(' ') + money(set.totalIncome()) + QStringLiteral("，") + s.spend() +
               QLatin1Char(' ') + money(set.totalSpend());
    default: return {};
    }
}

QString loadingTotalLine() { return S::of().common_total() + QLatin1Char(' ') + money(0); }

// Desktop wins when both flags are set.
double chartRatio(bool desktop, bool tablet) { return desktop ? 4.8 : tablet ? 3.6 : 2.6; }

} // namespace weekly_card
