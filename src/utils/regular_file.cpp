/*
 * Opens a path for reading only if it is a regular file within a size limit. Type and size come
 * from the open descriptor, not the path, so they describe the very file the caller receives.
 */
#include "utils/regular_file.h"

#include <QtCore/QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace regular_file {

Opened open(const QString& path, qint64 maxBytes) {
    Opened out;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a pipe nobody writes to cannot hold the caller in open().
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.refusal = Refusal::NotRegular;
        return out;
    }
    // A file of exactly maxBytes passes; for a larger one the size is still reported.
    if (st.st_size > maxBytes) {
        ::close(fd);
        out.refusal = Refusal::TooLarge;
        out.size = st.st_size;
        return out;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode was needed for the open alone, so the caller gets a descriptor in blocking
    // mode.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The caller now owns the descriptor and must close it, as check does.
    out.fd = fd;
    out.size = st.st_size;
    out.refusal = Refusal::None;
    return out;
}

Refusal check(const QString& path, qint64 maxBytes) {
    const Opened o = open(path, maxBytes);
    if (o.fd >= 0) ::close(o.fd);
    return o.refusal;
}

} // namespace regular_file
