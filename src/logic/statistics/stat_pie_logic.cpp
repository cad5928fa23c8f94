/*
 * Turns statistics rows into pie chart data and into the texts shown around the pies. The caller
 * picks the side, takes its rows and total from a result with categoriesOf and sideTotal, and
 * passes them to a pie builder. Side 1 means income and other values mean expense throughout.
 * Nothing is kept between calls, so a change of side means building the pie again.
 */
#include "logic/statistics/stat_pie_logic.h"

#include "bean/category.h"
#include "generated/s.h"
#include "utils/decimal.h"
#include "utils/zv_money_formatter.h"

namespace stat_pie_logic {

constexpr QRgb kIncomeColors[] = {0xFF00C853, 0xFF0091EA, 0xFF00BFA5, 0xFFFF7043, 0xFFFFAB00, 0xFF00B0FF, 0xFF00BFA5,
                                  0xFF42A5F5, 0xFF5C6BC0, 0xFF7E57C2, 0xFFFF80AB, 0xFF8C9EFF, 0xFF607D8B};
constexpr QRgb kExpenseColors[] = {0xFFFD663F, 0xFFFDA93D, 0xFF28C384, 0xFF92D66B, 0xFF448AFF, 0xFF03A9F4,
                                   0xFF00BFA5, 0xFF80CBC4, 0xFF8C9EFF, 0xFFB388FF, 0xFFFC65D5};

// A zero total gives "0.00%" instead of a division by zero; 1 of 3 gives "33.33%".
QString percent(double value, double total) {
    return QString::number(total != 0 ? value * 100 / total : 0, 'f', 2) + QLatin1Char('%');
}

double sideValue(const BaseStat& s, int side) { return s.getValue({.billType = side == 1 ? 1 : 0}); }

// Slices without a label are skipped, so the grey placeholder of an empty list yields an empty
// summary.
QString summaryOf(const chart::PieData& d) {
    QStringList parts;
    for (const chart::PieSlice& s : d.slices)
        if (!s.label.isEmpty()) parts << s.label;
    return parts.join(QStringLiteral(", "));
}

} // namespace stat_pie_logic

using namespace stat_pie_logic;

namespace stat_pie {

// Indexes wrap round, and the two palettes differ in length: expense has 11 colours, so index 11
// is its first again, while income has 13 and wraps at 13. Negative indexes count as 0.
QRgb paletteColor(int side, int index) {
    if (index < 0) index = 0;
    if (side == 1) return kIncomeColors[size_t(index) % std::size(kIncomeColors)];
    return kExpenseColors[size_t(index) % std::size(kExpenseColors)];
}

chart::PieData buildEmptySeries() {
    chart::PieData d;
    d.id = QStringLiteral("Empty-Pie");
    d.slices.append({0, 12, 0xFFE0E0E0, QString()});
    return d;
}

chart::PieData buildCategoryPie(const QList<CategoryStat>& stats, int side, double total, const CategoryPieOptions& o) {
    // What no category holds is a slice of its own, named as a bill without a category is, so that
    // the ring and its labels share one total.
    QList<double> sizes;
    double sum = 0;
    for (const CategoryStat& c : stats) {
        sizes << c.getValue();
        sum = Decimal::add(sum, sizes.last());
    }
    // With a total of 100 and categories of 60 and 30 the rest is 10, and the labels read 60%, 30%
    // and 10%. With a total of 80 the rest is negative, no slice is added, and the shares are
    // taken of the sum, 90, so they still fill the ring.
    const double uncategorised = Decimal::sub(total, sum);
    const bool withRest = uncategorised >= 0.01;
    const double ringTotal = withRest ? total : sum;
    // The placeholder is used only when there is no rest either: a total without category rows
    // still gives a real slice.
    chart::PieData d = stats.isEmpty() && !withRest ? buildEmptySeries() : chart::PieData{};
    auto label = [&](const QString& name, double size) {
        return name + QLatin1Char(' ') +
               (o.showValueLabel ? date_utils::formatMoney(size, {.keepInt = true}) : percent(size, ringTotal));
    };
    if (!stats.isEmpty() || withRest) {
        d.id = QStringLiteral("Cates");
        for (int i = 0; i < stats.size(); ++i) {
            const CategoryStat& c = stats[i];
            const QString name = c.category ? c.category->name.value_or(QString()) : QString();
            d.slices.append(
                {c.category ? c.category->id.value_or(0) : 0, sizes[i], paletteColor(side, i), label(name, sizes[i])});
        }
        // The rest has the id -1, which sets it apart from a row without a category, whose id is
        // 0. Its colour is the one after the last category's.
        if (withRest)
            d.slices.append({-1, uncategorised, paletteColor(side, int(stats.size())),
                             label(side == 1 ? S::of().income() : S::of().spend(), uncategorised)});
    }
    d.ringWidth = o.mobile ? 30 : 20;
    d.borderWidth = 0.1;
    if (o.withTotal) {
        d.centreTitle = S::of().total();
        d.centreValue = date_utils::formatMoney(total);
    }
    d.summary = summaryOf(d);
    return d;
}

chart::PieData buildMemberPie(const QList<MemberStat>& members, int side, double total) {
    chart::PieData d;
    d.id = QStringLiteral("MemberStats");
    int index = 0;
    for (const MemberStat& m : members) {
        const double v = sideValue(m, side);
        // The colour index advances only for members that are drawn: values 50, 0 and 30 take
        // colours 0 and 1. Shares are of the total passed in, not of the drawn slices' sum.
        if (v <= 0) continue;
        d.slices.append({qint64(qHash(m.userid)), v, paletteColor(side, index++),
                         m.userName + QLatin1Char(' ') + percent(v, total)});
    }
    if (!d.slices.isEmpty()) {
        d.ringWidth = 30;
        d.borderWidth = 0.1;
    }
    d.summary = summaryOf(d);
    return d;
}

double sideTotal(const TimeRangeStatistics& result, int side) {
    return side == 1 ? result.statSet.totalIncome() : result.statSet.totalSpend();
}

QList<CategoryStat> categoriesOf(const TimeRangeStatistics& result, int side) {
    const auto& list = side == 1 ? result.incomeCateStats : result.spendCateStats;
    return list.value_or(QList<CategoryStat>());
}

bool switchOffered(const TimeRangeStatistics& result) {
    return !categoriesOf(result, 0).isEmpty() && !categoriesOf(result, 1).isEmpty();
}

QList<MemberRow> memberRows(const TimeRangeStatistics& result, int side, const QString& currencySign) {
    QList<MemberRow> rows;
    for (const MemberStat& m : result.memberStats.value_or(QList<MemberStat>()))
        rows.append({m, m.userName, date_utils::formatMoney(sideValue(m, side), {.currencySign = currencySign})});
    return rows;
}

} // namespace stat_pie
