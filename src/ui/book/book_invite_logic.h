#pragma once

#include "bean/book.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// Invitation codes and joining a book by one.
namespace book_invite {

inline constexpr int kCodeLength = 8;

// A fresh code of the book; none when refused.
QCoro::Task<std::optional<QString>> inviteCode(qint64 bookId);
// The trimmed code, or the toast of a code too short to ask about.
struct CodeCheck {
    QString code;
    std::optional<QString> error;
};
CodeCheck checkCode(const QString& text);
// The book the code invites to; none when refused.
QCoro::Task<std::optional<Book>> lookUp(QString code);
// Joins: stores the book, refreshes the grids, rebuilds the shortcut data and starts a sync.
QCoro::Task<std::optional<Book>> join(QString code);

} // namespace book_invite

// The covers the server offers, cached for every user of the device under "book_covers".
namespace book_covers {

QStringList loadLocal();
// Nothing shown, or this user's day-long gate expired.
bool needRefresh(const QStringList& shown);
// The server's list, cached and stamped; none on a refusal.
QCoro::Task<std::optional<QStringList>> loadFromAPI();
// The chooser's cells: upload, blank, then each cover; none at all without a cover.
enum class CellKind { Upload, Blank, Cover };
struct Cell {
    CellKind kind;
    QString cover;
};
QList<Cell> cellsOf(const QStringList& covers);
// The address of an uploaded cover of this storage key.
QString customCoverUrl(const QString& key);
// Uploads a cropped cover with a cover upload token (kind 2) under a new key; its address, or
// none when the token was refused or the upload failed (logged).
QCoro::Task<std::optional<QString>> uploadCover(QString file);
// The crop ratio of covers: 1080 by 1080 / 2.4785714285714286 without the fraction.
inline constexpr double kCropRatio = 1080.0 / 435.0;

} // namespace book_covers
