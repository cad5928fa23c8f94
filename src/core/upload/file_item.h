#pragma once

#include <QtCore/QString>
#include <memory>

// One attached image, shared by the image strip, the upload queue and the preview: what the queue
// writes (key, path, status, progress) is seen by the others at once. Empty texts stand for none.
struct FileItem {
    static constexpr int STATUS_NONE = 1;
    static constexpr int STATUS_UPLOADING = 2;
    static constexpr int STATUS_FAILED = 3;
    static constexpr int STATUS_DONE = 4;

    QString imagePath; // the file as the user picked it
    QString path;      // the local file shown and uploaded
    QString fileKey;   // storage key on the bill-image host
    QString url;       // a complete image address
    int type = 1;
    int status = STATUS_NONE;
    double percent = 0;

    bool isUrl() const { return !url.isEmpty() || !fileKey.isEmpty(); }
    bool isLocalFile() const { return !path.isEmpty(); }
    // "file-item-info:type=1; status=1; percent=0; fileKey=...; path=..."
    QString toString() const;

    static std::shared_ptr<FileItem> fromPickedFile(const QString& path);
    static std::shared_ptr<FileItem> fromFileKey(const QString& key);
    static std::shared_ptr<FileItem> fromUrl(const QString& url);
};

using FileItemPtr = std::shared_ptr<FileItem>;
