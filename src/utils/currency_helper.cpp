/*
 * Maps currency codes to display signs and decides which code applies to an asset or a bill. The
 * sign getters first ask MoneyDisplayConfig whether multi-currency is on, then resolve a missing
 * code to the base currency, and finally look it up in a fixed table. Asset and bill functions are
 * thin layers that end in getCurrencySign. Only the table is kept between calls; the switch and
 * the base currency are read anew each time.
 */
#include "utils/currency_helper.h"

#include "utils/money_display_config.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QHash>

namespace currency_helper_impl {

struct CodeSign {
    const char* code;
    const char* sign;
};

// UTF-8 signs; several codes share one.
constexpr CodeSign kCurrencySigns[] = {
    {"USD", "$"},    {"AUD", "A$"},   {"BRL", "R$"},   {"CAD", "C$"},     {"CHF", "Fr"},   {"CLP", "CLP$"},
    {"CNY", "¥"},    {"CZK", "Kč"},   {"DKK", "kr"},   {"EUR", "€"},      {"GBP", "£"},    {"HKD", "HK$"},
    {"MOP", "MOP$"}, {"HUF", "Ft"},   {"IDR", "Rp"},   {"ILS", "₪"},      {"INR", "₹"},    {"JPY", "J¥"},
    {"KRW", "₩"},    {"MXN", "Mex$"}, {"MYR", "RM"},   {"NOK", "kr"},     {"NZD", "NZ$"},  {"PHP", "₱"},
    {"PKR", "₨"},    {"PLN", "zł"},   {"RUB", "₽"},  {"SEK", "kr"},     {"SGD", "S$"},   {"THB", "฿"},
    {"TRY", "₺"},    {"TWD", "NT$"},  {"ZAR", "R"},    {"AED", "د.إ"},    {"BGN", "лв"},   {"HRK", "kn"},
    {"MUR", "₨"},    {"RON", "L"},    {"ISK", "kr"},   {"NGN", "₦"},      {"COP", "COP$"}, {"ARS", "ARS$"},
    {"PEN", "S/"},   {"VND", "₫"},    {"UAH", "₴"},    {"BOB", "Bs."},    {"ALL", "L"},    {"AMD", "֏"},
    {"AZN", "₼"},  {"BAM", "KM"},   {"BDT", "৳"},    {"BHD", ".د.ب"},   {"BMD", "BD$"},  {"BYN", "Br"},
    {"CRC", "₡"},    {"CUP", "$MN"},  {"DOP", "RD$"},  {"DZD", "د.ج"},    {"EGP", "E£"},   {"GEL", "₾"},
    {"GHS", "₵"},    {"GTQ", "Q"},    {"HNL", "L"},    {"IQD", "ع.د"},    {"IRR", "﷼"},    {"JMD", "J$"},
    {"JOD", "د.ا"},  {"KES", "Sh"},   {"KGS", "с"},    {"KHR", "៛"},      {"KWD", "د.ك"},  {"KZT", "₸"},
    {"LBP", "ل.ل"},  {"LKR", "Rs"},   {"MAD", "د.م."}, {"MDL", "L"},      {"MKD", "ден"},  {"MMK", "Ks"},
    {"MNT", "₮"},    {"NAD", "N$"},   {"NIO", "C$"},   {"NPR", "N₨"},     {"OMR", "ر.ع."}, {"PAB", "B/."},
    {"QAR", "ر.ق"},  {"RSD", "дин."}, {"SAR", "ر.س"},  {"SSP", "SS£"},    {"TND", "د.ت"},  {"TTD", "TT$"},
    {"UGX", "Sh"},   {"UYU", "$U"},   {"UZS", "so'm"}, {"VES", "Bs."},    {"AFN", "؋"},    {"AOA", "Kz"},
    {"BBD", "Bds$"}, {"BIF", "FBu"},  {"BND", "B$"},   {"BSD", "B$"},     {"BTN", "Nu."},  {"BWP", "P"},
    {"CDF", "FC"},   {"CVE", "Esc"},  {"DJF", "Fdj"},  {"ERN", "Nfk"},    {"ETB", "Br"},   {"BZD", "BZ$"},
    {"FJD", "FJ$"},  {"GMD", "D"},    {"PGK", "PGK"},  {"GYD", "G$"},     {"HTG", "G"},    {"KMF", "Com.F."},
    {"KYD", "CI$"},  {"LAK", "₭"},    {"LRD", "L$"},   {"LSL", "M"},      {"LYD", "LD"},   {"MRU", "UM"},
    {"MVR", "Rf"},   {"MWK", "MWK"},  {"MZN", "MT"},   {"PYG", "₲"},      {"RWF", "FRw"},  {"SBD", "SI$"},
    {"SDG", "£SD"},  {"SLE", "Le"},   {"SLL", "Le"},   {"SOS", "Sh.So."}, {"SRD", "SRD"},  {"SYP", "£S"},
    {"SZL", "L"},    {"TMT", "T"},    {"TOP", "T$"},   {"TVD", "TV$"},    {"VUV", "VT"},   {"TZS", "Tsh"},
    {"WST", "WS$"},  {"YER", "YRL"},  {"ZMW", "K"},    {"ZWD", "Z$"},     {"ZWL", "Z$"},
};

// Built once on first use and shared afterwards. Codes are plain ASCII, but signs must go through
// fromUtf8, or those such as "€" would turn into several wrong characters.
const QHash<QString, QString>& signTable() {
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const CodeSign& cs : kCurrencySigns)
            t.insert(QString::fromLatin1(cs.code), QString::fromUtf8(cs.sign));
        return t;
    }();
    return table;
}

// The lookup is exact and case-sensitive: "USD" gives "$", while "usd" or an empty code gives "¤".
QString tableSign(const QString& code) {
    const auto& t = signTable();
    const auto it = t.constFind(code);
    return it == t.constEnd() ? QStringLiteral("¤") : *it;
}

} // namespace currency_helper_impl

using namespace currency_helper_impl;

// Counts distinct codes, since a code entered twice would fill one hash entry.
int CurrencyHelper::tableSize() { return static_cast<int>(signTable().size()); }

// With the switch on and base currency "CNY", none or "" gives "¥", "EUR" gives "€" and an
// unlisted code gives "¤". With it off, the result is empty whatever the code.
QString CurrencyHelper::getCurrencySign(const std::optional<QString>& code) {
    if (!MoneyDisplayConfig::multiCurrencyOpen()) return {};
    const QString c = code && !code->isEmpty() ? *code : MoneyDisplayConfig::baseCurrency();
    return tableSign(c);
}

QString CurrencyHelper::getCommonCurrencySign() {
    if (!MoneyDisplayConfig::multiCurrencyOpen()) return {};
    return tableSign(MoneyDisplayConfig::baseCurrency());
}

// defValue stands in only while the switch is off. A base currency the table lacks still gives
// "¤", not defValue.
QString CurrencyHelper::getBaseCurrencySign(const QString& defValue) {
    if (!MoneyDisplayConfig::multiCurrencyOpen()) return defValue;
    return tableSign(MoneyDisplayConfig::baseCurrency());
}

// No asset differs from an asset without a currency: the first gives "", the second falls back to
// the base currency's sign.
QString CurrencyHelper::getAssetSign(bool hasAsset, const std::optional<QString>& assetCurrency) {
    if (!hasAsset) return {};
    return getCurrencySign(assetCurrency);
}

// While multi-currency is off the sign passed on is empty, so the amount is formatted without one
// from here.
QString CurrencyHelper::getAssetMoneyFormat(double money, const std::optional<QString>& assetCurrency) {
    return date_utils::formatMoney(money, {.currencySign = getAssetSign(true, assetCurrency)});
}

// Returns a code such as "USD", not a sign, and does not look at the multi-currency switch.
QString CurrencyHelper::getBillCurrencySymbol(const std::optional<QString>& sourceCurrency) {
    if (sourceCurrency && !sourceCurrency->isEmpty()) return *sourceCurrency;
    return MoneyDisplayConfig::baseCurrency();
}

// The switch takes effect here, in getCurrencySign. With it on, a bill whose source currency is
// "JPY" shows "J¥"; one without a source currency shows the base currency's sign.
QString CurrencyHelper::getBillCurrencySign(const std::optional<QString>& sourceCurrency) {
    return getCurrencySign(getBillCurrencySymbol(sourceCurrency));
}
