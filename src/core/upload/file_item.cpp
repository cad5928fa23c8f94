/*
 * Builds attached images from a picked file, a storage key or an address, filling only the fields
 * of that origin, and prints an image for the logs.
 */
#include "core/upload/file_item.h"

// Key and path go through one arg call, so a "%5" inside the key is not replaced by the path.
QString FileItem::toString() const {
    return QStringLiteral("file-item-info:type=%1; status=%2; percent=%3; fileKey=%4; path=%5")
        .arg(type)
        .arg(status)
        .arg(percent)
        .arg(fileKey, path);
}

FileItemPtr FileItem::fromPickedFile(const QString& path) {
    auto item = std::make_shared<FileItem>();
    item->path = path;
    item->imagePath = path;
    return item;
}

FileItemPtr FileItem::fromFileKey(const QString& key) {
    auto item = std::make_shared<FileItem>();
    item->fileKey = key;
    return item;
}

FileItemPtr FileItem::fromUrl(const QString& url) {
    auto item = std::make_shared<FileItem>();
    item->url = url;
    return item;
}
