#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/Qt>

#include <optional>

// Small text tests every part of the program shares. Record ids are in record_ids.h, digests in
// digests.h, time stamps in time_stamps.h, toasts and the clipboard in ui_hooks.h and links in
// core/goto_handler.h.
namespace functions {

QString getFileName(const QString& path); // after the last "/"
bool textIsEmpty(const std::optional<QString>& text);
bool strEquals(const std::optional<QString>& a, const std::optional<QString>& b);
QString getCategoryFirstChar(const std::optional<QString>& name); // first code point, "-" if none

} // namespace functions

// A plain pair; text form "first=<a>;second=<b>".
template <typename A, typename B>
struct Pair {
    A first;
    B second;
    QString toString() const {
        return QStringLiteral("first=") + QVariant::fromValue(first).toString() + QStringLiteral(";second=") +
               QVariant::fromValue(second).toString();
    }
};

namespace form_utils {
// The empty message for a blank value, the too-long message when the trimmed value is longer
// than maxLength, otherwise none.
std::optional<QString> validateInput(const std::optional<QString>& value, const QString& emptyMessage,
                                     const QString& tooLongMessage, int maxLength);
} // namespace form_utils
