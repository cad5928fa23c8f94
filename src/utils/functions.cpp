/*
 * Small text helpers that take absent text as a normal input, and a form check that returns the
 * message to show, or nothing when the value passes.
 */
#include "utils/functions.h"

namespace functions {

QString getFileName(const QString& path) {
    // Without a slash the whole path is the name; "a/b.png" gives "b.png" and "a/" gives an empty
    // name.
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

bool textIsEmpty(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

bool strEquals(const std::optional<QString>& a, const std::optional<QString>& b) {
    // Two absent texts do not count as equal.
    if (!a || !b) return false;
    return *a == *b;
}

QString getCategoryFirstChar(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) return QStringLiteral("-");
    const QString& n = *name;
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units; left(1) would
    // cut it in half.
    if (n.size() >= 2 && n[0].isHighSurrogate() && n[1].isLowSurrogate()) return n.left(2);
    return n.left(1);
}

} // namespace functions

namespace form_utils {

std::optional<QString> validateInput(const std::optional<QString>& value, const QString& emptyMessage,
                                     const QString& tooLongMessage, int maxLength) {
    const QString t = value ? value->trimmed() : QString();
    if (t.isEmpty()) return emptyMessage;
    // The length counts UTF-16 units after trimming, and a text of exactly maxLength passes.
    if (t.size() > maxLength) return tooLongMessage;
    return std::nullopt;
}

} // namespace form_utils
