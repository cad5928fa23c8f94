/*
 * Builds the header texts of bill groups and the keys their collapsed state is stored under.
 * Totals are worked out from statSet on each call, so they follow bills added later. The collapse
 * key and the month and credit titles are kept from first use, so time, statedate and statein must
 * be final before those are read. The credit title and date range both take their month from
 * credit_cycle::cycleOf, which keeps the two in step.
 */
#include "bean/billlist/bill_group.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDate>

namespace bill_group_impl {

QDate localDate(qint64 secs) { return local_time::dateOf(secs); }

// Month and day are not padded: prefix "d" with separator "_" gives "d2024_3_5" for 5 March 2024,
// local time.
QString ymdKey(const char* prefix, qint64 time, const char* sep) {
    const QDate d = localDate(time);
    const QString s = QLatin1String(sep);
    return QLatin1String(prefix) + QString::number(d.year()) + s + QString::number(d.month()) + s +
           QString::number(d.day());
}

// The short weekday name (1 Monday .. 7 Sunday) in the language shown.
QString weekdayName(const S& s, int dayOfWeek) {
    // Sunday is the default branch, so the 0 that QDate gives for an invalid date reads as Sunday
    // too.
    switch (dayOfWeek) {
    case 1: return s.week_monday();
    case 2: return s.week_tuesday();
    case 3: return s.week_wednesday();
    case 4: return s.week_thursday();
    case 5: return s.week_friday();
    case 6: return s.week_saturday();
    default: return s.week_sunday();
    }
}

} // namespace bill_group_impl

using namespace bill_group_impl;

const QString& AbsBillGroup::getCollapseKey() const {
    // Built here and not in the constructor, where the virtual call could not reach the derived
    // class.
    if (!_collapseKey) _collapseKey = buildCollapseKey();
    return *_collapseKey;
}

// A part that is not above zero is left out, so a group without such amounts gives an empty text.
QString AbsBillGroup::getTotal() const {
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    const S& s = S::of();
    QString text;
    const double income = getTotalIncome();
    if (income > 0)
        text = s.income_short() + QLatin1Char(':') + date_utils::formatMoney(income, {.currencySign = sign});
    const double spend = getTotalSpend();
    if (spend > 0)
        text += QLatin1Char(' ') + s.spend_short() + QLatin1Char(':') +
                date_utils::formatMoney(spend, {.currencySign = sign});
    if (statSet.totalBaoXiao > 0)
        text += QLatin1Char(' ') + s.baoxiao() + QLatin1Char(':') +
                date_utils::formatMoney(statSet.totalBaoXiao, {.currencySign = sign});
    return text;
}

QString BillGroupDay::buildCollapseKey() const { return ymdKey("d", time, "_"); }

QString BillGroupDay::getTitle() const {
    const QDate d = localDate(time);
    QString title;
    if (showYear) title = QString::number(d.year()) + QLatin1Char('.');
    title += date_utils::twoDigits(d.month()) + QLatin1Char('.') + date_utils::twoDigits(d.day()) + QLatin1Char(' ');
    // Calendar days back from today, so a day of 23 or 25 hours changes nothing.
    const qint64 back = d.daysTo(local_time::dateOf(Clock::nowSeconds()));
    const S& s = S::of();
    // A day after today gives a negative count and ends at the weekday name, as do days three or
    // more back.
    if (back == 0)
        title += s.date_today();
    else if (back == 1)
        title += s.date_yesterday();
    else if (back == 2)
        title += s.date_qiantian();
    else
        title += weekdayName(s, d.dayOfWeek());
    return title;
}

QString BillGroupMonth::buildCollapseKey() const { return ymdKey("m", time, ""); }

QString BillGroupMonth::getTitle() const {
    if (!_title) _title = DateTimeExtension::formattedMonth(date_utils::fromSeconds(time));
    return *_title;
}

std::pair<int, int> credit_cycle::cycleOf(int year, int month, int day, int statedate, bool statein) {
    // With statedate 5, day 5 stays in its own month when statein is set and moves to the next
    // month when it is not; day 6 moves on either way.
    const bool next = statein ? day > statedate : day >= statedate;
    if (!next) return {year, month};
    // December rolls over into the next year: (2024, 12) becomes (2025, 1).
    return month == 12 ? std::pair{year + 1, 1} : std::pair{year, month + 1};
}

QString BillGroupCredit::buildCollapseKey() const { return ymdKey("cr", time, ""); }

QString BillGroupCredit::getTitle() const {
    if (!_title) {
        if (time == 0) {
            _title = QString();
        } else {
            const QDate d = localDate(time);
            const auto [y, m] = credit_cycle::cycleOf(d.year(), d.month(), d.day(), statedate, statein);
            // The 1st only makes a valid date; the skeleton asks for year and month alone.
            _title = DateTimeExtension::formatSkeleton(QDateTime(QDate(y, m, 1), QTime(0, 0)), "yM");
        }
    }
    return *_title;
}

// Unlike the base class text, this one counts transfers and shows both sides even when they are
// zero.
QString BillGroupCredit::getTotal() const {
    const StatSet& t = statSet;
    const double inflow = t.incomeIn + t.baoxiaoIn + t.refundIn + t.transferIn + t.creditHuanKuanIn + t.zhaiwuDebtIn +
                          t.zhaiwuShouKuanIn + t.zhaiwuLixiInflow;
    const double outflow = t.spendOut + t.baoxiaoOut + t.transferOut + t.transferFeeOut + t.creditHuanKuanOut +
                           t.zhaiwuLoanOut + t.zhaiwuHuanKuanOut + t.zhaiwuLixiOutflow;
    const S& s = S::of();
    return s.inflow() + QLatin1Char(':') + date_utils::formatMoney(inflow) + QLatin1Char(' ') + s.outflow() +
           QLatin1Char(':') + date_utils::formatMoney(outflow);
}

QString BillGroupCredit::getDateRange() const {
    if (statedate <= 1 || time == 0) return {};
    const QDate d = localDate(time);
    const auto [ey, em] = credit_cycle::cycleOf(d.year(), d.month(), d.day(), statedate, statein);
    const int py = em == 1 ? ey - 1 : ey;
    const int pm = em == 1 ? 12 : em - 1;
    // The cycle opens the day after the previous one closed. With statedate 5 and statein, a bill
    // of 10 March falls in cycle April, shown as "03/06 - 04/05"; without statein it is "03/05 -
    // 04/04".
    const int startDay = statein ? statedate + 1 : statedate;
    int sm = pm, sd = startDay;
    // If the previous month lacks the start day, the range opens on the 1st of the cycle month.
    // With statedate 30 and statein, cycle March 2024 would start on 31 February, so it shows
    // "03/01 - 03/30".
    if (startDay > date_utils::getLastDateOfMonth(py, pm)) {
        sm = em;
        sd = 1;
    }
    // The end is cut to the month's length: the same card's February 2024 cycle ends on 02/29.
    const int endDay = std::min(statein ? statedate : statedate - 1, date_utils::getLastDateOfMonth(ey, em));
    return date_utils::twoDigits(sm) + QLatin1Char('/') + date_utils::twoDigits(sd) + QStringLiteral(" - ") +
           date_utils::twoDigits(em) + QLatin1Char('/') + date_utils::twoDigits(endDay);
}

QString BillGroupDebt::getTitle() const { return S::of().bill_list_title(); }

QString BillGroupSingle::getTitle() const { return S::of().bill_count_suffix(); }
