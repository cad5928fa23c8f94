#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/Qt>

#include <optional>

// Free functions every part of the program shares: time gates, record ids, upload keys,
// digests, toasts, links, the clipboard and small text tests.
namespace functions {

struct GateOptions {
    bool userKV = true; // per-user key; false: a system key shared by all users
};
// Stores the current time in milliseconds under the key.
void recordExpire(const QString& key, const GateOptions& o = {});
// True when the key was never stored, or more than intervalMs have passed since the stored time.
bool isExpired(const QString& key, qint64 intervalMs, const GateOptions& o = {});

// Milliseconds since the epoch x 1,000,000 + a random number from 100000 to 199999. Ids made
// in one run never repeat.
qint64 generateId();
// prefix + a version-4 UUID as 32 lower-case hex digits.
QString _generateUploadFileKey(const QString& prefix = {});
// MD5 of the UTF-8 bytes, 32 lower-case hex digits.
QString md5_encode(const QString& text);

struct ToastOptions {
    int durationInMillSec = 2000;
    std::optional<Qt::Alignment> gravity{};
};
void toast(const QVariant& message, const ToastOptions& o = {});
void toastError(const QString& message);

struct OpenUrlOptions {
    bool beautyUrl = true; // add the client parameters first
};
// Opens http, https and "zvgoto" links with the system's handler; anything else is refused.
bool openUrl(const QString& url, const OpenUrlOptions& o = {});

struct CopyOptions {
    std::optional<QString> toastMsg{};
};
void copyToClipboard(const std::optional<QString>& text, const CopyOptions& o = {});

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
