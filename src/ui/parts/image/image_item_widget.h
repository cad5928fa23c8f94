#pragma once

#include "core/upload/file_item.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <functional>

class ActivityIndicator;
class QTimer;

// One image cell of the strip: the picture (local file, else the bill-image host), a red tint
// when failed, the clear icon, a ring while a local picture waits or uploads, "Error" when failed.
// A tap opens the preview; a long press or a right click shows the upload log.
class ImageItemWidget : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        FileItemPtr item;
        std::function<void(const FileItemPtr&)> onRemove;
        std::function<void(const FileItemPtr&)> onTap;
        int width = 72;
        int height = 72;
        int corner = 8;
    };
    explicit ImageItemWidget(Options o, QWidget* parent = nullptr);

    // Rebuilds only when the status differs from the one held.
    void refreshState(int status);
    int shownStatus() const { return _status; }
    QAbstractButton* clearButton() const { return _clear; }
    const FileItemPtr& item() const { return _o.item; }
    // The upload log of the item in its sheet, or the toast "没有日志".
    void showLog();

    // Local pictures decoded at this width, off the UI thread.
    static QImage decodeThumbnail(const QString& path, int width);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void loadPicture();
    void updateOverlay();

    Options _o;
    int _status = FileItem::STATUS_NONE;
    QImage _picture;
    QString _pictureFrom;
    bool _longPressed = false;
    QTimer* _press = nullptr;
    QAbstractButton* _clear = nullptr;
    ActivityIndicator* _ring = nullptr;
    QWidget* _error = nullptr;
};
