#include "ui/parts/imagecrop/local_file_cache_manager.h"

#include "ui/widget/image/network_image_cache.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>

QString LocalFileCacheManager::cacheImage(const QString& file, const QString& url) {
    if (NetworkImageCache::sourceOf(url) != NetworkImageCache::Source::Network) return {};
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi) << "cannot read the file to cache:" << file;
        return {};
    }
    const QString cached = NetworkImageCache::instance().put(url, f.readAll());
    qCInfo(lcUi).noquote() << QStringLiteral("=========将本地文件放入图片缓存 原文件路径 ") + file +
                                  QStringLiteral("  ") + url + QStringLiteral(" 缓存文件 ") + cached;
    return cached;
}
