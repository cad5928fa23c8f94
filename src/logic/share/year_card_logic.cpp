/*
 * Turns a year's statistics into the figures, tiles, verdict and colours of a shareable card. A
 * config is first filled from the statistics, then applyInstallments may raise its largest
 * expense, and getItems finally turns it into tiles, ending with the verdict from getType. Running
 * applyInstallments before the statistics are read would lose its result, as fromTimeRangeStat
 * starts a new config. The remaining functions are stateless helpers for the offered year, the
 * themes and the saved image.
 */
#include "logic/share/year_card_logic.h"

#include "bean/bill.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/installment.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/stat/time_range_statistics.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/date_utils.h"
#include "utils/money.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSet>

#include <cmath>

namespace year_card_logic {

// In January each earlier year passes and the running one does not; from December 25 to 31 the
// running year passes as well as earlier ones. On 10 January 2025 a 2024 filter gives 2024 and a
// 2025 filter gives -1; on 1 February 2025 both give -1.
int shareVisibleYear(const DateFilter& period, const QDate& today) {
    if (!period.isYearFilter()) return -1;
    const int y = period.year;
    const int current = today.year();
    if (y > current) return -1;
    if (today.month() == 1) return y < current ? y : -1;
    return today.month() == 12 && today.day() >= 25 ? y : -1;
}

YearCardConfig YearCardConfig::fromTimeRangeStat(int year, const TimeRangeStatistics& result, qint64 regTime,
                                                 int regDays) {
    YearCardConfig c;
    c.year = year;
    c.incomeTotal = result.getTotalIncome();
    c.expenseTotal = result.getTotalSpend();
    c.billCount = result.bills.size();
    // The first and last entries are taken as the largest and smallest category without comparing
    // amounts, so the result depends on the order of spendCateStats. With a single entry both are
    // the same category.
    if (result.spendCateStats && !result.spendCateStats->isEmpty()) {
        if (const auto& first = result.spendCateStats->first().category) c.maxCategory = *first;
        if (const auto& last = result.spendCateStats->last().category) c.minCategory = *last;
    }
    c.regTime = regTime;
    // At least one day, so a registration of 0 days counts as 1.
    c.regDays = std::max(1, regDays);
    // Left unset until a positive expense is met, so that 0 can never win as the smallest; both
    // fall back to 0 when there is none.
    std::optional<double> largest;
    std::optional<double> smallest;
    QSet<QString> days;
    for (const Bill& b : result.bills) {
        // Other types add nothing to the extremes but still count in billCount and recordDays. The
        // amount is the spend the statistics count for the bill, and a bill that counts for 0 or
        // less is passed over.
        if (b.type == 0 || b.type == 10) {
            const double spend = BillStatItem::fromBill(b).statSet.totalSpend();
            if (spend > 0) {
                if (!largest || spend > *largest) largest = spend;
                // From the first positive expense, whatever its size.
                if (!smallest || spend < *smallest) smallest = spend;
            }
        }
        // The set keeps each date once: three bills on one day add a single recorded day.
        days.insert(date_utils::time2Date(b.time));
    }
    c.maxSpend = largest.value_or(0.0);
    c.minSpend = smallest.value_or(0.0);
    c.recordDays = int(days.size());
    return c;
}

YearCardConfig::Verdict YearCardConfig::getType() const {
    const S& s = S::of();
    // Subtracted and compared as Money, not as doubles. Income 52,000 against expense 42,000 gives
    // exactly 10,000 and so the even verdict; totals left at their default of -1 cancel out to 0
    // and are even too.
    const Money d = Money::of(incomeTotal) - Money::of(expenseTotal);
    if (d > Money::of(10000))
        return {s.share_card_type_rich(), s.share_card_type_rich_hint(), QStringLiteral("year_card_type_rich.png")};
    // A shortfall of 10,000 or more; a surplus of exactly 10,000 is still even.
    if (d <= Money::of(-10000))
        return {s.share_card_type_poor(), s.share_card_type_poor_hint(), QStringLiteral("year_card_type_poor.png")};
    return {s.share_card_type_zero(), s.share_card_type_zero_hint(), QStringLiteral("year_card_type_zero.png")};
}

QList<CardDataItem> YearCardConfig::getItems() const {
    const S& s = S::of();
    const QString dir = QStringLiteral("assets/share/");
    QList<CardDataItem> out;
    if (dataView == 1) {
        // The default of -1 marks a total that was never filled, and such a tile is left out; a
        // total of 0 is shown.
        if (expenseTotal >= 0) out.append({dir + "year_card_spend.png", beautyValue(expenseTotal), s.total_spend()});
        if (incomeTotal >= 0) out.append({dir + "year_card_income.png", beautyValue(incomeTotal), s.total_income()});
    }
    if (maxCategory)
        out.append(
            {dir + "year_card_max_category3.png", maxCategory->name.value_or(QString()), s.share_card_max_category()});
    if (minCategory)
        out.append(
            {dir + "year_card_min_category2.png", minCategory->name.value_or(QString()), s.share_card_min_category()});
    // Unlike the tiles around them, these two appear even at 0.
    out.append({dir + "year_card_max_spend.png", beautyValue(maxSpend), s.share_card_max_spend()});
    out.append({dir + "year_card_min_spend.png", beautyValue(minSpend), s.share_card_min_spend()});
    if (billCount > 0)
        out.append({dir + "year_card_count.png", ComposedTexts::yearlyBillCount(QString::number(billCount)),
                    s.share_card_bill_count()});
    if (recordDays > 0)
        out.append({dir + "year_card_record2.png", ComposedTexts::yearlyRecordDays(QString::number(recordDays)),
                    s.share_card_record_daycount()});
    const Verdict v = getType();
    out.append({dir + v.icon, v.title, v.hint});
    return out;
}

// No date is tested here, so choosing the plans of the year rests with the caller. The smallest
// expense is left alone.
void applyInstallments(YearCardConfig& config, const QList<Installment>& plans, const BookFilter& books) {
    std::optional<Money> largest;
    for (const Installment& plan : plans) {
        const auto& category = plan.data ? plan.data->category : nullptr;
        // A plan without a category has no known book and is skipped; a category without a book id
        // is looked up as book -1.
        if (!category || !books.contains(category->bookId.value_or(-1))) continue;
        // A plan of 1,200 with a fee of 60 counts as 1,260 and replaces a largest expense of 900,
        // but not one of 1,300.
        const Money total = Money::of(plan.totalmoney) + Money::of(plan.totalfee);
        if (!largest || total > *largest) largest = total; // the first wins a tie
    }
    if (largest && largest->value() > config.maxSpend) config.maxSpend = largest->value();
}

// Goes by magnitude, so large negative amounts are shortened too; exactly 1,000,000 keeps the
// ordinary form.
QString beautyValue(double amount) {
    if (amount != 0 && std::abs(amount) > 1'000'000) return date_utils::formatChartValue(amount, {.withSign = false});
    return date_utils::formatMoney(amount);
}

namespace theme_table {

// Without a background the main colour serves at alpha 48 of 255. The secondary text is the text
// colour, or else the main one, at alpha 150, while the text itself stays unset for the card to
// decide. Tile comes before footer in the parameters but after it in YearCardTheme, so mind the
// order when editing.
YearCardTheme newTheme(const QString& name, QColor main, std::optional<QColor> bg = std::nullopt,
                       std::optional<QColor> tile = std::nullopt, std::optional<QColor> footer = std::nullopt,
                       std::optional<QColor> text = std::nullopt) {
    QColor background = bg.value_or(main);
    if (!bg) background.setAlpha(48);
    QColor secondary = text.value_or(main);
    secondary.setAlpha(150);
    return {name, main, background, text, secondary, footer, tile};
}

} // namespace theme_table

QList<YearCardTheme> themes() {
    using theme_table::newTheme;
    QColor redTiles(0x22, 0x22, 0x22);
    redTiles.setAlphaF(0.25);
    return {
        newTheme(QStringLiteral("darkblue"), QColor(0x2B, 0x71, 0xC2)),
        newTheme(QStringLiteral("green"), QColor(0x68, 0xB9, 0x84), {}, {}, {}, QColor(0x55, 0x55, 0x55)),
        newTheme(QStringLiteral("ping"), QColor(0xFF, 0x8E, 0x9E), {}, {}, {}, QColor(0x55, 0x55, 0x55)),
        newTheme(QStringLiteral("wine"), QColor(0x40, 0x00, 0x08), QColor(0xFF, 0xDA, 0xD2)),
        newTheme(QStringLiteral("red"), QColor(0xFF, 0xFF, 0xFF), QColor(0xC2, 0x0C, 0x0C), redTiles,
                 QColor(0x33, 0x33, 0x33)),
    };
}

YearCardTheme getTheme(int index) {
    const QList<YearCardTheme> all = themes();
    const int n = int(all.size());
    // The remainder of a negative number is negative in C++, hence the second step: with five
    // looks, -1 becomes -1 + 5 = 4, the last look, and 7 becomes 2.
    return all.at(((index % n) + n) % n);
}

QColor barColor() { return QColor(0x22, 0x22, 0x22); }

QString getSavedFileName(const QDate& today) {
    return QStringLiteral("Zelvo-ShareCard-") + QString::number(today.year()) + QStringLiteral(".jpg");
}

// Case is ignored: "card.JPEG" gives "JPG", while a name without a suffix gives "PNG".
const char* imageFormatOf(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG" : "PNG";
}

} // namespace year_card_logic
