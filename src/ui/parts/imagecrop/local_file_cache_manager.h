#pragma once

#include <QtCore/QString>

// Puts a freshly uploaded local file into the network image cache under its address, so the new
// picture shows without a download.
class LocalFileCacheManager {
public:
    // The cached file's path; empty when the file cannot be read or the address is not a network one.
    static QString cacheImage(const QString& file, const QString& url);
};
