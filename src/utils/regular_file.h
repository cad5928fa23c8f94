#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// Opening a file a user picked: only a regular file (a link is followed only to one), never
// blocking on a pipe, and no larger than the caller's limit.
namespace regular_file {

enum class Refusal {
    None,
    Unreadable, // missing or no right to read it
    NotRegular, // a folder, a device, a pipe or a socket
    TooLarge,
};

struct Opened {
    int fd = -1; // open for reading when refusal is None; the caller owns it
    qint64 size = 0;
    Refusal refusal = Refusal::Unreadable;
};

Opened open(const QString& path, qint64 maxBytes);
// The same check; the file is closed again.
Refusal check(const QString& path, qint64 maxBytes);

} // namespace regular_file
