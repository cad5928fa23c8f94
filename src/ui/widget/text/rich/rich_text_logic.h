#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// The scan of a message with placeholders "$[key]" into the pieces of one paragraph.
namespace richtext {

struct Piece {
    QString text;
    std::optional<QString> key; // set for a placeholder's piece
    bool operator==(const Piece&) const = default;
};

// Left to right, not overlapping: "$[" then one or more characters other than "]" then "]".
// Texts around placeholders are plain pieces (empty ones left out); a template without
// placeholders is one plain piece; a placeholder's text is texts[key], empty when absent.
QList<Piece> scan(const QString& tmpl, const QHash<QString, QString>& texts);

} // namespace richtext
