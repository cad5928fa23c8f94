/*
 * Gives statistic rows their displayed value, titles and text dumps, read from the row's StatSet,
 * its category or tag and its date fields. Rows without a category or tag still yield text.
 */
#include "bean/stat/stat_rows.h"

#include "bean/category.h"
#include "bean/tag.h"
#include "generated/s.h"

double BaseStat::getValue(ValueOptions opts) const {
    if (opts.billType == 0) return statSet.totalSpend();
    if (opts.billType == 1) return statSet.totalIncome();
    const double spend = statSet.totalSpend();
    // A row with no spend shows its income instead: 0 spent and 50 earned gives 50.
    return spend > 0 ? spend : statSet.totalIncome();
}

QString CategoryStat::title() const {
    // Both the category and its name may be absent, and either case gives an empty title.
    if (!category || !category->name) return {};
    return *category->name;
}

QString CategoryStat::toString() const {
    // The value printed is the total spend, even for a row that holds only income.
    return QStringLiteral("cateName=") + (category ? category->toString() : QStringLiteral("null")) +
           QStringLiteral(" cateId=") +
           (category && category->id ? QString::number(*category->id) : QStringLiteral("null")) +
           QStringLiteral(" value=") + QString::number(statSet.totalSpend());
}

QString TagStat::toString() const {
    return QStringLiteral("TagStat:tagId=") + (tag ? tag->id : QString()) + QStringLiteral(" name=") +
           (tag ? tag->name : QString());
}

QString YearStat::getTitleStr() const { return S::of().stat_year_average_spend(); }

QString YearStat::toString() const {
    return QStringLiteral("year=") + QString::number(year) + QLatin1Char(' ') + statSet.toString();
}

QString MonthStat::getTitleStr() const { return S::of().stat_month_average_spend(); }

QString MonthStat::toString() const {
    return QStringLiteral("year=") + QString::number(year) + QStringLiteral(";month=") + QString::number(month) +
           QLatin1Char(' ') + statSet.toString();
}

QString DayStat::getTitleStr() const { return S::of().stat_daily_average_spend(); }
