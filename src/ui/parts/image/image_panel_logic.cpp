/*
 * Holds the list of images behind the strip and works out from it the grid cells, the keys to save
 * and the source of each picture. Picked files are queued through the dependencies and join the
 * list if they can be read; one upload pass is started after that. Upload reports find their way
 * back to an item through cellOf().
 */
#include "ui/parts/image/image_panel_logic.h"

#include "bean/bill.h"
#include "core/upload/file_upload_processor.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>

ImagePanelLogic::ImagePanelLogic(QList<FileItemPtr> images, Deps deps) : _deps(std::move(deps)) {
    // Dependencies passed in are kept; the shared upload processor fills just the gaps.
    if (!_deps.queue) _deps.queue = [](const FileItemPtr& i) { return imageUploadProcessor().addUploadFile(i); };
    if (!_deps.startPass) _deps.startPass = [] { imageUploadProcessor().retryFailed(); };
    for (const FileItemPtr& i : images) {
        // Null entries and images beyond the sixth are dropped.
        if (!i || _items.size() >= kMaxImages) continue;
        _items.append(i);
        ++_cellKeys;
    }
}

QList<ImageItem> ImagePanelLogic::cellsFor(const QList<FileItemPtr>& items) {
    QList<ImageItem> cells;
    for (const FileItemPtr& i : items)
        cells.append({ImageItem::Image, i});
    if (items.size() < kMaxImages) cells.append({ImageItem::Add, nullptr});
    // Four images and the add cell make five, so one placeholder fills the second row. Three
    // images and the add cell stay at four cells, with no placeholders.
    if (items.size() > 3)
        while (cells.size() < kMaxImages)
            cells.append({ImageItem::Placeholder, nullptr});
    return cells;
}

QList<QList<ImageItem>> ImagePanelLogic::rowsOf(const QList<ImageItem>& cells) {
    QList<QList<ImageItem>> rows;
    for (int i = 0; i < cells.size(); i += kColumns)
        rows.append(cells.mid(i, kColumns));
    return rows;
}

int ImagePanelLogic::acceptCount(int present, int chosen) {
    // With 4 present and 5 chosen, 2 fit; a full strip gives 0.
    return std::max(0, std::min(kMaxImages - present, chosen));
}

bool ImagePanelLogic::showRegionLink(bool showLocationEntry, bool maybeOverseas) {
    return showLocationEntry && maybeOverseas;
}

bool ImagePanelLogic::showMaxCount(int images, bool regionLinkShown) { return !regionLinkShown && images >= 2; }

QList<FileItemPtr> ImagePanelLogic::addPicked(const QStringList& paths) {
    QList<FileItemPtr> added;
    // Fixed before the loop, so an unreadable file uses up its place: with room for one, a second
    // pick is not tried in its stead.
    const int n = acceptCount(int(_items.size()), int(paths.size()));
    for (int i = 0; i < n; ++i) {
        const QString& p = paths.at(i);
        qCInfo(lcUi) << "image picked:" << p << QFileInfo(p).size() << "bytes";
        FileItemPtr item = FileItem::fromPickedFile(p);
        // Queued before it is added, so an item that cannot be read does not reach the list.
        if (!_deps.queue(item)) {
            qCWarning(lcUi) << "image skipped, it cannot be read:" << p;
            continue;
        }
        _items.append(item);
        ++_cellKeys;
        added.append(item);
    }
    if (!added.isEmpty()) _deps.startPass();
    return added;
}

// Changes the list alone; the upload queue is not told.
void ImagePanelLogic::remove(const FileItemPtr& item) { _items.removeAll(item); }

void ImagePanelLogic::clearImages() { _items.clear(); }

std::optional<QStringList> ImagePanelLogic::getImageKeys() const {
    if (_items.isEmpty()) return std::nullopt;
    QStringList keys;
    // Items without a key yet are left out, so the result can be shorter than the strip, or empty
    // but still present.
    for (const FileItemPtr& i : _items)
        if (!i->fileKey.isEmpty()) keys.append(i->fileKey);
    return keys;
}

bool ImagePanelLogic::isImagePrepared() const {
    for (const FileItemPtr& i : _items)
        if (i->url.isEmpty() && i->fileKey.isEmpty() && i->status != FileItem::STATUS_DONE) return false;
    return true;
}

bool ImagePanelLogic::sameItem(const FileItem& cell, const FileItem& reported) {
    if (cell.isUrl()) return !cell.fileKey.isEmpty() ? cell.fileKey == reported.fileKey : cell.url == reported.url;
    // An empty path matches nothing; otherwise two items without paths would be taken for the same
    // picture.
    return !cell.path.isEmpty() && cell.path == reported.path;
}

int ImagePanelLogic::cellOf(const FileItemPtr& reported) const {
    if (!reported) return -1;
    for (int i = 0; i < _items.size(); ++i)
        if (_items[i] == reported || sameItem(*_items[i], *reported)) return i;
    return -1;
}

ImagePicture ImagePanelLogic::pictureOf(const FileItem& item, bool small,
                                        const std::function<QString(const QString&)>& pendingCopy) {
    // The order prefers what is already on this device: own file, queued copy, then the item's own
    // address. An address built from the key comes last, and it is the one case where small has an
    // effect.
    if (item.isLocalFile()) return {ImagePicture::Local, item.path};
    if (!item.fileKey.isEmpty() && pendingCopy) {
        const QString copy = pendingCopy(item.fileKey);
        if (!copy.isEmpty()) return {ImagePicture::Local, copy};
    }
    if (!item.url.isEmpty()) return {ImagePicture::Network, item.url};
    if (!item.fileKey.isEmpty()) {
        if (auto url = Bill::getImageUrls(item.fileKey, small)) return {ImagePicture::Network, *url};
    }
    return {};
}
