/*
 * Decides which cover the home header card shows and composes its texts, without touching a
 * widget. The card first settles its cover with coverOf, and hasImage then tells whether that
 * cover is a picture. texts picks one set of three labels by the period and joins them with the
 * formatted amounts.
 */
#include "ui/home_page/main_header_logic.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/filter/date_filter.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/zv_money_formatter.h"

namespace main_header_logic {

QString coverOf(bool signedIn, const std::optional<QString>& setCover, const QString& bookCover,
                const QString& defaultCover) {
    if (!signedIn) return defaultCover;
    // An optional that holds an empty string still counts as set and hides the book's cover; only
    // nullopt falls through to it.
    return setCover ? *setCover : bookCover;
}

bool hasImage(const QString& cover) {
    return !cover.isEmpty() && cover != QLatin1String("-") && cover != QLatin1String("--");
}

Texts texts(const DateFilter& period, const HomePageDataList* data, const QString& currencySign) {
    const S& s = S::of();
    QString balanceLabel, incomeLabel, spendLabel;
    if (period.isMonthFilter()) {
        balanceLabel = s.month_balance();
        incomeLabel = s.month_income();
        spendLabel = s.month_spend();
    } else if (period.isYearFilter()) {
        balanceLabel = s.annual_balance();
        incomeLabel = s.annual_income();
        spendLabel = s.annual_spend();
    } else {
        balanceLabel = s.all_default_balance();
        incomeLabel = s.all_default_income();
        spendLabel = s.all_default_spend();
    }
    auto money = [&currencySign](double v) { return date_utils::formatMoney(v, {.currencySign = currencySign}); };
    Texts t;
    t.balanceLabel = balanceLabel;
    t.balance = money(data ? data->getYuE() : 0.0);
    t.line = ComposedTexts::incomeSpendLine(incomeLabel, money(data ? data->totalIncome() : 0.0), spendLabel,
                                            money(data ? data->totalSpend() : 0.0));
    // Built last, since it speaks the finished label, balance and line.
    t.a11y = ComposedTexts::homeHeaderA11y(t.balanceLabel, t.balance, t.line);
    return t;
}

} // namespace main_header_logic
