/*
 * Turns amounts into text and typed text into amounts, using one shared pair of decimal and
 * grouping separators. The pair is set directly, read from ICU for a locale, or left as a pending
 * look-up that the first reader carries out through current(). Once a pair is stored, the initFrom
 * functions leave it alone until resetSeparators. The money and chart functions at the end choose
 * sign, currency and scale, and leave the digits to ZVMoneyFormatter::format.
 */
#include "utils/zv_money_formatter.h"

#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/decimal.h"
#include "utils/log_categories.h"
#include "utils/money_display_config.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/ures.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <string>

namespace zv_money_formatter_impl {

struct Separators {
    bool set = false;
    QString decimal = QStringLiteral(".");
    QString grouping = QStringLiteral(",");
};

Separators& separators() {
    static Separators s;
    return s;
}

// Takes no lock, because current() gets here through initFromLocale while holding the look-up
// mutex. Calling setSeparators on that path would lock the same std::mutex twice on one thread.
void storeSeparators(const QString& decimalSep, const QString& groupingSep) {
    Separators& s = separators();
    // The decimal separator is never stored empty: plainDecimal would find an empty one at index
    // 0. An empty grouping is kept and means digits are not grouped.
    s.decimal = decimalSep.isEmpty() ? QStringLiteral(".") : decimalSep;
    s.grouping = groupingSep;
    s.set = true;
}

// The look-up initOnFirstUse left for the first reader: the locale, empty for the platform's.
struct PendingLookup {
    // Lets readers skip the mutex when no look-up waits; the locale is used only under the mutex.
    std::atomic<bool> pending{false};
    std::mutex mutex;
    QString locale;
};

PendingLookup& pendingLookup() {
    static PendingLookup p;
    return p;
}

// Taking the mutex waits for a look-up already running, so the caller's own change comes after it
// and stands.
void dropPendingLookup() {
    PendingLookup& p = pendingLookup();
    std::lock_guard lock(p.mutex);
    p.pending.store(false, std::memory_order_release);
}

// The separators to use, after the pending look-up if there is one.
const Separators& current() {
    PendingLookup& p = pendingLookup();
    if (p.pending.load(std::memory_order_acquire)) {
        std::lock_guard lock(p.mutex);
        // Checked again under the lock, as another thread may have finished the look-up while this
        // one waited.
        if (p.pending.load(std::memory_order_relaxed)) {
            if (p.locale.isEmpty())
                ZVMoneyFormatter::initFromNative();
            else
                ZVMoneyFormatter::initFromLocale(p.locale);
            // Cleared only after the pair is stored, so a reader that sees false here also sees
            // the finished separators.
            p.pending.store(false, std::memory_order_release);
        }
    }
    return separators();
}

// Both sides hold UTF-16, so the units are copied as they are. The length is passed because the
// ICU buffer need not end in a null.
QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

bool icuHasLocaleData(const QString& name) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* rb = ures_open(nullptr, name.toUtf8().constData(), &status);
    // ICU reports a fallback to a parent or default locale as a warning, which U_SUCCESS would
    // accept. Only U_ZERO_ERROR means data for this very name.
    const bool exact = rb && status == U_ZERO_ERROR;
    if (rb) ures_close(rb);
    return exact;
}

} // namespace zv_money_formatter_impl

using namespace zv_money_formatter_impl;

void ZVMoneyFormatter::setSeparators(const QString& decimalSep, const QString& groupingSep) {
    dropPendingLookup();
    storeSeparators(decimalSep, groupingSep);
}

void ZVMoneyFormatter::resetSeparators() {
    dropPendingLookup();
    // Also clears the set flag, so a later initFromLocale or initOnFirstUse takes effect again.
    separators() = Separators{};
}

QString ZVMoneyFormatter::decimalSeparator() { return current().decimal; }
QString ZVMoneyFormatter::groupingSeparator() { return current().grouping; }

// Only records the locale; ICU is first asked in current(). A second call before that replaces the
// recorded locale.
void ZVMoneyFormatter::initOnFirstUse(std::optional<QString> icuLocale) {
    if (separators().set) return;
    PendingLookup& p = pendingLookup();
    std::lock_guard lock(p.mutex);
    p.locale = icuLocale.value_or(QString());
    p.pending.store(true, std::memory_order_release);
}

void ZVMoneyFormatter::initFromLocale(const QString& icuLocale) {
    if (separators().set) return;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(icuLocale.toUtf8().constData()), status);
    QString dec, group;
    if (U_SUCCESS(status)) {
        dec = fromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        group = fromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    }
    // Both are replaced together: keeping a locale's ',' as decimal beside the default ',' for
    // grouping would make numbers ambiguous.
    if (dec.isEmpty() || group.isEmpty()) {
        qCWarning(lcCore) << "number symbols unavailable for" << icuLocale << ", using '.' and ','";
        dec = QStringLiteral(".");
        group = QStringLiteral(",");
    }
    storeSeparators(dec, group);
}

void ZVMoneyFormatter::initFromNative() {
    if (separators().set) return;
    const std::optional<QString> code = getLocalCode();
    // Without an exact ICU match the system locale's name is used, and ICU applies its own
    // fallback.
    initFromLocale(code.value_or(QLocale::system().name()));
}

QString ZVMoneyFormatter::format(double value, bool keepInt, bool withThousands, int decimals) {
    if (decimals < 0) decimals = 0;
    if (decimals > 15) decimals = 15;
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // With keepInt, 12.0 becomes "12", while 12.5 at two decimals stays "12.50".
    if (keepInt && value == std::trunc(value)) decimals = 0;

    // Digits without sign: integer digits, then `decimals` fraction digits.
    char digitBuf[48];
    const char* digits;
    int len;
    bool negative;
    bool zero;
    std::string slow;
    std::uint64_t n;
    // On success n is the rounded amount without its point: 1234.5 at two decimals gives 123450.
    if (Decimal::scaledRound(value, decimals, n, negative)) {
        zero = n == 0;
        char* end = digitBuf + sizeof digitBuf;
        char* p = end;
        int produced = 0;
        // Digits are written from the end of the buffer backwards. The loop goes on until there is
        // one digit more than decimals, so 0.05 with n = 5 becomes "005" and keeps its leading
        // zero.
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
            ++produced;
        } while (n || produced <= decimals);
        digits = p;
        len = static_cast<int>(end - p);
    } else {
        slow = Decimal::toFixed(value, decimals);
        negative = slow[0] == '-';
        if (negative) slow.erase(0, 1);
        // Removes the point to match the layout of the fast path: "12.34" has its point at 5 - 2 -
        // 1 = 2 and becomes "1234".
        if (decimals > 0) slow.erase(slow.size() - decimals - 1, 1);
        zero = false;
        digits = slow.data();
        len = static_cast<int>(slow.size());
    }
    const int intLen = len - decimals;

    const Separators& sep = current();
    const QString& group = sep.grouping;
    const QString& dec = sep.decimal;
    QString out;
    out.reserve(len + 2 + (withThousands ? (intLen / 3) * group.size() : 0) + dec.size());
    // An amount that rounds to zero on the fast path, such as -0.001 at two decimals, shows no
    // minus.
    if (negative && !zero) out.append(QLatin1Char('-'));
    for (int i = 0; i < intLen; ++i) {
        // A separator goes in where a multiple of three integer digits remains: for "1234", before
        // index 1, as 4 - 1 = 3.
        if (withThousands && i > 0 && (intLen - i) % 3 == 0) out.append(group);
        out.append(QLatin1Char(digits[i]));
    }
    if (decimals > 0) {
        out.append(dec);
        out.append(QLatin1String(digits + intLen, decimals));
    }
    return out;
}

double ZVMoneyFormatter::string2Double(const QString& text, double defValue) {
    // Empty text counts as zero and does not use defValue.
    if (text.isEmpty()) return 0.0;
    return _parseCompat(text, defValue);
}

namespace zv_money_formatter_impl {

// True for an empty view; plainDecimal relies on this for ".5" and "5." and rejects text without
// digits by its count.
bool allDigits(QStringView s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Plain decimal notation with the current separators: an optional sign, digits grouped by three
// (first group 1 to 3 digits) or not grouped at all, an optional fraction; no exponent. At most
// maxDigits digits when maxDigits > 0. The value, or none.
std::optional<double> plainDecimal(const QString& text, int maxDigits) {
    const Separators& sep = current();
    const QString t = text.trimmed();
    QStringView rest(t);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negative = rest.front() == u'-';
        rest = rest.mid(1);
    }
    QStringView whole = rest;
    QStringView fraction;
    const qsizetype at = rest.indexOf(sep.decimal);
    if (at >= 0) {
        whole = rest.left(at);
        fraction = rest.mid(at + sep.decimal.size());
    }
    // Also refuses a second decimal separator or a grouping separator after the first decimal one.
    if (!allDigits(fraction)) return std::nullopt;
    QString digits;
    if (!sep.grouping.isEmpty() && whole.contains(sep.grouping)) {
        const QList<QStringView> groups = whole.split(sep.grouping);
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QStringView g = groups[i];
            // With ',' for grouping, "1,234,567" passes, but "1,23" and "1234,567" are refused.
            const bool sized = i == 0 ? (g.size() >= 1 && g.size() <= 3) : g.size() == 3;
            if (!sized || !allDigits(g)) return std::nullopt;
            digits += g;
        }
    } else {
        if (!allDigits(whole)) return std::nullopt;
        digits = whole.toString();
    }
    const qsizetype count = digits.size() + fraction.size();
    // Signs and separators don't count, but zeros do: "1,234.50" has 6 digits. A lone sign or
    // separator has none and is refused.
    if (count == 0 || (maxDigits > 0 && count > maxDigits)) return std::nullopt;
    // std::from_chars ignores the locale and expects '.', whatever separator was typed.
    const QByteArray plain = (digits + QLatin1Char('.') + fraction.toString()).toLatin1();
    double v = 0.0;
    const auto res = std::from_chars(plain.constData(), plain.constData() + plain.size(), v, std::chars_format::fixed);
    // The whole text must be used up, and a number too large for a double gives none instead of
    // infinity.
    if (res.ec != std::errc() || res.ptr != plain.constData() + plain.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

} // namespace zv_money_formatter_impl

using namespace zv_money_formatter_impl;

// Like tryParse, but text that is not a number is logged and replaced by defValue.
double ZVMoneyFormatter::_parseCompat(const QString& text, double defValue) {
    if (auto v = zv_money_formatter_impl::plainDecimal(text, 0)) return *v;
    qCWarning(lcCore) << "not a number:" << text;
    return defValue;
}

std::optional<double> ZVMoneyFormatter::tryParse(const QString& text) {
    return zv_money_formatter_impl::plainDecimal(text, 0);
}

std::optional<double> ZVMoneyFormatter::parseTypedAmount(const QString& text, int maxDigits) {
    auto v = zv_money_formatter_impl::plainDecimal(text, maxDigits);
    // The log gets at most the first 40 characters of what was typed.
    if (!v) qCWarning(lcCore) << "typed amount refused:" << text.left(40);
    return v;
}

QString ZVMoneyFormatter::typedAmountMessage() { return S::of().alert_no_money(); }

QString ZVMoneyFormatter::getEmptyMoneyHint() { return QStringLiteral("0") + current().decimal + QStringLiteral("00"); }

// Tries language and country, then the language alone: "de" and "AT" give "de_AT" if ICU has it,
// else "de", else none.
std::optional<QString> ZVMoneyFormatter::localCodeFor(const QString& language, const QString& country) {
    if (language.isEmpty()) return std::nullopt;
    if (!country.isEmpty()) {
        const QString full = language + QLatin1Char('_') + country;
        if (icuHasLocaleData(full)) return full;
    }
    if (icuHasLocaleData(language)) return language;
    return std::nullopt;
}

namespace zv_money_formatter_impl {
QString platformLanguage() { return QLocale::languageToCode(QLocale::system().language()); }
QString platformCountry() { return QLocale::territoryToCode(QLocale::system().territory()); }
} // namespace zv_money_formatter_impl

using namespace zv_money_formatter_impl;

std::optional<QString> ZVMoneyFormatter::getLocalCode() { return localCodeFor(platformLanguage(), platformCountry()); }

QString ZVMoneyFormatter::debugInfo() {
    return QStringLiteral("DECIMAL_SEP=") + decimalSeparator() + QStringLiteral(" GROUP_SEP=") + groupingSeparator() +
           QStringLiteral(" code=") + getLocalCode().value_or(QStringLiteral("null")) + QStringLiteral(" lang=") +
           platformLanguage() + QStringLiteral(" country=") + platformCountry();
}

namespace date_utils {

// Formats the absolute value and puts the sign before the currency sign, so -5 with "$" reads
// "-$5.00" at two decimals. A missing value counts as zero.
QString formatMoney(std::optional<double> value, const FormatMoneyOptions& o) {
    const double v = value.value_or(0.0);
    const bool thousands = o.withThousands.has_value() ? *o.withThousands : MoneyDisplayConfig::thousandsEnabled();
    const QString number = ZVMoneyFormatter::format(std::fabs(v), o.keepInt, thousands, o.decimals);
    // Decided on the finished text, not the value: 0.001 at two decimals reads "0.00" and must
    // carry no sign.
    bool allZero = true;
    for (QChar c : number) {
        if (c.isDigit() && c != QLatin1Char('0')) {
            allZero = false;
            break;
        }
    }
    QString prefix;
    if (!allZero) {
        // A negative value shows a minus whatever the bill type; the type chooses the sign only
        // for the others.
        if (v < 0)
            prefix = QStringLiteral("-");
        else if (o.billType == 0 || o.billType == 10)
            prefix = QStringLiteral("-");
        else if (o.billType == 1 || o.billType == 11)
            prefix = QStringLiteral("+");
    }
    return prefix + o.currencySign + number;
}

// Picks the scale by size but divides the signed value, so formatMoney still sees a negative. At
// two decimals 1500 becomes 1.50 with K, and 2500000 becomes 2.50 with M.
QString formatChartValue(double value, const FormatChartValueOptions& o) {
    const QString sign = o.withSign ? CurrencyHelper::getCommonCurrencySign() : QString();
    const double a = std::fabs(value);
    const FormatMoneyOptions fm{.currencySign = sign, .decimals = o.decimals, .keepInt = false};
    if (!(a < 1e6)) return formatMoney(value / 1e6, fm) + QLatin1Char('M');
    if (a >= 1e3) return formatMoney(value / 1e3, fm) + QLatin1Char('K');
    return formatMoney(value, fm);
}

// On the exact stored value: 12.345 is held just below the half and gives 12.34.
double formatDouble(double value) { return std::round(value * 100.0) / 100.0; }

} // namespace date_utils

QString beautyValue(double value) {
    // Handled apart because keepInt below would shorten zero to "0".
    if (value == 0.0) return QStringLiteral("0.00");
    const double a = std::fabs(value);
    // Whole results lose their fraction: 2000 is shown as 2 with K, 1500 as 1.50 with K.
    const date_utils::FormatMoneyOptions fm{.decimals = 2, .keepInt = true};
    if (a >= 1e6) return date_utils::formatMoney(value / 1e6, fm) + QLatin1Char('M');
    if (a >= 1e3) return date_utils::formatMoney(value / 1e3, fm) + QLatin1Char('K');
    return date_utils::formatMoney(value, fm);
}
