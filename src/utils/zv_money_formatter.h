#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <optional>

class TextInputFormatter;

// The number text of amounts and the parser of typed amounts, both with the same decimal and
// grouping separators.
class ZVMoneyFormatter {
public:
    // Reads both separators from the platform locale when either is still unset; later calls
    // change nothing. Failures leave "." and ",".
    static void initFromNative();
    // The same from a named locale ("de_DE"); used by initFromNative.
    static void initFromLocale(const QString& icuLocale);
    // Defers that look-up (of the platform locale, or of `icuLocale`) to the first number formatted
    // or separator read, so a start that shows no amount never loads the locale data. A later
    // setSeparators or resetSeparators drops the pending look-up.
    static void initOnFirstUse(std::optional<QString> icuLocale = std::nullopt);
    // Sets both separators (settings, tests); an empty decimal separator counts as ".".
    static void setSeparators(const QString& decimalSep, const QString& groupingSep);
    // Back to unset (tests).
    static void resetSeparators();

    static QString decimalSeparator();
    static QString groupingSeparator();

    // Grouped by three, exactly `decimals` fraction digits (none for a whole value with keepInt),
    // halves away from zero on the stored value of the double.
    static QString format(double value, bool keepInt, bool withThousands, int decimals = 2);

    // "" -> 0.0; otherwise _parseCompat.
    static double string2Double(const QString& text, double defValue = 0.0);
    static double _parseCompat(const QString& text, double defValue);
    // The same rules without a log line, for texts that are often not numbers (search keywords).
    static std::optional<double> tryParse(const QString& text);

    // An amount the user typed: plain decimal notation only (no exponent), grouping separators
    // only between groups of three, at most maxDigits digits (the amount field's 12). None for
    // anything else; the field then shows typedAmountMessage().
    static constexpr int kAmountDigits = 12;
    static std::optional<double> parseTypedAmount(const QString& text, int maxDigits = kAmountDigits);
    static QString typedAmountMessage();

    // The input rules of an amount field, in order: at most `decimal` fraction digits, then at
    // most `length` characters. Defined with the formatters in the UI kit.
    static QList<std::shared_ptr<TextInputFormatter>> getInputFormatterForMoney(int decimal = 2, int length = 12);

    static QString getEmptyMoneyHint(); // "0" + decimal separator + "00"
    // language_COUNTRY of the platform locale when the localisation library has number symbols
    // for it, else the language alone when it has, else none.
    static std::optional<QString> getLocalCode();
    static std::optional<QString> localCodeFor(const QString& language, const QString& country);
    static QString debugInfo();
};

// Display rules of amounts on bill rows, totals and charts.
namespace date_utils {

struct FormatMoneyOptions {
    int billType = -1;
    QString currencySign{};
    int decimals = 2;
    bool keepInt = false;
    std::optional<bool> withThousands{}; // the user's thousands switch when unset
};
QString formatMoney(std::optional<double> value, const FormatMoneyOptions& o = {});

struct FormatChartValueOptions {
    int decimals = 1;
    bool withSign = true;
};
QString formatChartValue(double value, const FormatChartValueOptions& o = {});

// The value times 100 rounded to a whole number (halves away from zero), divided by 100: the
// product is rounded, not the stored value, so 0.015 gives 0.02 (percentages of shares).
double formatDouble(double value);

} // namespace date_utils

// The compact form of trend charts: "0.00", "1.50K", "2K", "3.25M".
QString beautyValue(double value);
