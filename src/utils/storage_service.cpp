#include "utils/storage_service.h"

#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>

#include <stdexcept>

QString StorageService::createTempFile() {
    const QString dir = AppPaths::tempDir();
    if (!QDir().mkpath(dir)) throw std::runtime_error("cannot create the temporary folder");
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString name = QStringLiteral("zelvo_tmp_") + QString::number(Clock::nowSeconds()) +
                             QString::number(QRandomGenerator::global()->bounded(100000)) + QStringLiteral(".jpg");
        const QString path = QDir(dir).filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        if (!f.exists()) throw std::runtime_error(("cannot create " + path.toStdString()));
    }
    throw std::runtime_error("no free temporary file name");
}

void ImagePickerHelper::deletePickedTempFile(const QString& path) {
    qCWarning(lcUi) << "picked file kept, not deleted:" << path;
}
