#pragma once

#include "core/upload/file_item.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <optional>

// One cell of the strip's grid.
struct ImageItem {
    enum Kind { Image, Add, Placeholder };
    Kind kind = Placeholder;
    FileItemPtr item;
};

// Where a cell or a preview page takes its picture from.
struct ImagePicture {
    enum Source { None, Local, Network };
    Source source = None;
    QString where; // a file path or an address
};

// The strip's rules and list, without widgets: at most six images, the grid's cells, which texts
// show below it, the keys and the prepared check a form asks before it saves.
class ImagePanelLogic {
public:
    static constexpr int kMaxImages = 6;
    static constexpr int kColumns = 3;
    static constexpr int kItemSize = 72;
    static inline const char* const kTipsKey = "bill_image_tips_showv2";

    struct Deps {
        // Queues one picked item for upload; false when it cannot be read.
        std::function<bool(const FileItemPtr&)> queue;
        // Starts the queue's pass once items were added.
        std::function<void()> startPass;
    };

    explicit ImagePanelLogic(QList<FileItemPtr> images = {}, Deps deps = {});

    const QList<FileItemPtr>& items() const { return _items; }

    // Image cells in order, the add cell while there is room, placeholders from 4 images on up to 6.
    static QList<ImageItem> cellsFor(const QList<FileItemPtr>& items);
    // Rows of three.
    static QList<QList<ImageItem>> rowsOf(const QList<ImageItem>& cells);
    static int acceptCount(int present, int chosen);
    static bool showRegionLink(bool showLocationEntry, bool maybeOverseas);
    static bool showMaxCount(int images, bool regionLinkShown);
    static int cornerRadius(bool mobile) { return mobile ? 8 : 12; }

    // The first picks that fit, each queued as it is added; unreadable ones are skipped. The items added.
    QList<FileItemPtr> addPicked(const QStringList& paths);
    void remove(const FileItemPtr& item);
    void clearImages();

    // None for an empty strip; otherwise the keys in order.
    std::optional<QStringList> getImageKeys() const;
    bool isImagePrepared() const;

    // The index of the first cell whose item is the reported one (by key when it has one, else by path).
    int cellOf(const FileItemPtr& reported) const;
    static bool sameItem(const FileItem& cell, const FileItem& reported);

    // The picture of a cell: its local file, the queued copy of a key still uploading, else the
    // address on the bill-image host (small for thumbnails).
    static ImagePicture pictureOf(const FileItem& item, bool small,
                                  const std::function<QString(const QString&)>& pendingCopy);

private:
    QList<FileItemPtr> _items;
    int _cellKeys = 0;
    Deps _deps;
};
