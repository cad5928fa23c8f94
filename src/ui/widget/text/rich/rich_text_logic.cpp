/*
 * Splits a template into plain and keyed pieces in one pass, with plainStart marking the first
 * character not yet put into a piece.
 */
#include "ui/widget/text/rich/rich_text_logic.h"

namespace richtext {

QList<Piece> scan(const QString& tmpl, const QHash<QString, QString>& texts) {
    QList<Piece> pieces;
    qsizetype plainStart = 0;
    qsizetype i = 0;
    while (i + 2 < tmpl.size()) {
        if (tmpl[i] != u'$' || tmpl[i + 1] != u'[') {
            ++i;
            continue;
        }
        const qsizetype close = tmpl.indexOf(u']', i + 2);
        if (close < 0) break; // no closing bracket anywhere after: the rest is text
        if (close == i + 2) { // "$[]" is text
            i += 1;
            continue;
        }
        // In "Pay $[sum] now", i is 4 and close is 9: "Pay " goes out as plain text, the key is
        // mid(6, 3), and plainStart moves to 10.
        if (i > plainStart) pieces << Piece{tmpl.mid(plainStart, i - plainStart), std::nullopt};
        const QString key = tmpl.mid(i + 2, close - i - 2);
        pieces << Piece{texts.value(key), key};
        i = close + 1;
        plainStart = i;
    }
    if (pieces.isEmpty()) return {Piece{tmpl, std::nullopt}};
    if (plainStart < tmpl.size()) pieces << Piece{tmpl.mid(plainStart), std::nullopt};
    return pieces;
}

} // namespace richtext
