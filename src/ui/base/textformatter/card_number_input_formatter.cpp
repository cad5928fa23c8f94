/*
 * Regroups a card number on each edit and puts the cursor back behind the same digit. Spaces are
 * dropped and set anew each time, so text that is already grouped comes out the same.
 */
#include "ui/base/textformatter/card_number_input_formatter.h"

QString CardNumberInputFormatter::format(const QString& text) {
    QString out;
    int digits = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        // The space goes in ahead of the next digit, so none trails: "1234" stays, "12345" gives
        // "1234 5".
        if (digits > 0 && digits % 4 == 0) out += QLatin1Char(' ');
        out += c;
        ++digits;
    }
    return out;
}

TextEditingValue CardNumberInputFormatter::formatEditUpdate(const TextEditingValue&,
                                                            const TextEditingValue& newValue) const {
    if (!_enabled) return newValue;
    // The cursor keeps its place among the digits.
    const int cursor = newValue.selectionExtent < 0 ? int(newValue.text.size()) : newValue.selectionExtent;
    int digitsBefore = 0;
    for (int i = 0; i < cursor && i < newValue.text.size(); ++i)
        if (newValue.text.at(i).isDigit() && newValue.text.at(i).unicode() < 128) ++digitsBefore;
    const QString text = format(newValue.text);
    int at = 0;
    // Walks until as many digits are passed as stood before the cursor. In "1234 5", five digits
    // give 6 and four give 4, ahead of the space.
    for (int seen = 0; at < text.size() && seen < digitsBefore; ++at)
        if (text.at(at) != QLatin1Char(' ')) ++seen;
    return TextEditingValue::collapsed(text, at);
}
