/*
 * Keeps a list's sort choice in the user's key-value store. A stored code is returned only if the
 * caller's table has it.
 */
#include "ui/cycle/stored_sort_logic.h"

#include "utils/kv.h"

#include <QtCore/QRegularExpression>
#include <algorithm>

namespace stored_sort {

QString columnOf(std::span<const Column> columns, int code) {
    for (const Column& c : columns)
        if (c.code == code) return QString::fromLatin1(c.column);
    // front() requires a table with at least one column.
    return QString::fromLatin1(columns.front().column);
}

SortFilter stored(const QString& key, std::span<const Column> columns) {
    // Only "code,1" or "code,0" is read; anything else is the default choice.
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,2},[01]$"));
    const auto text = KV::getUserString(key);
    // "3,1" passes; "3,2" and "123,1" do not and never reach parse.
    if (!text || !form.match(*text).hasMatch()) return SortFilter();
    const SortFilter s = SortFilter::parse(*text);
    const bool known = std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return c.code == s.column; });
    return known ? s : SortFilter();
}

void store(const QString& key, const SortFilter& sort) { KV::saveUserString(key, sort.getValue()); }

} // namespace stored_sort
