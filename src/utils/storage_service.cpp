/*
 * Makes an empty temporary file under a name not yet taken, letting the creation itself decide
 * whether the name is free.
 */
#include "utils/storage_service.h"

#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

QString StorageService::createTempFile() {
    const QString dir = AppPaths::privateTempDir();
    if (dir.isEmpty()) throw std::runtime_error("cannot create the temporary folder");
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString name = QLatin1String(kTempFilePrefix) + QString::number(Clock::nowSeconds()) +
                             QString::number(QRandomGenerator::global()->bounded(100000)) + QStringLiteral(".jpg");
        const QString path = QDir(dir).filePath(name);
        // O_EXCL makes the check and the creation one step: an existing name, even a link, fails
        // with EEXIST.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another random number; other errors end the loop at once.
        if (errno != EEXIST) throw std::runtime_error("cannot create " + path.toStdString());
    }
    // Reached after 50 taken names in a row.
    throw std::runtime_error("no free temporary file name");
}

void ImagePickerHelper::deletePickedTempFile(const QString& path) {
    qCWarning(lcUi) << "picked file kept, not deleted:" << path;
}
