#pragma once

#include "core/upload/file_item.h"
#include "ui/base/base_state.h"

#include <QCoroTask>
#include <QtCore/QList>
#include <functional>
#include <memory>

class QAbstractButton;
class QHBoxLayout;
class QVariantAnimation;
class ImageLoadLog;

// The images of a strip or a stored bill full screen on black: a paged gallery (zoom 1 to 4 times
// by the wheel unless a lower limit is given, drag to move, Left/Right to turn), thumbnails to jump between them, Save for a
// stored image. A single click closes it, a double click shows how the image loaded.
class ImagePreviewPage : public BasePage {
    Q_OBJECT
public:
    static constexpr int kThumbMobile = 36;
    static constexpr int kThumbDesktop = 48;
    static constexpr int kTurnMs = 200;
    static constexpr double kMaxZoom = 4.0;

    ImagePreviewPage(QList<FileItemPtr> items, int index, QWidget* parent = nullptr, double maxZoom = kMaxZoom);
    // Pushes it over the context's screen; maxZoom is the largest zoom the wheel reaches.
    static ImagePreviewPage* open(const QWidget* context, QList<FileItemPtr> items, int index,
                                  double maxZoom = kMaxZoom);
    double maxZoom() const { return _maxZoom; }

    class ZoomPage;
    int current() const { return _current; }
    void turnTo(int index, bool animated = true);
    ZoomPage* page(int i) const { return _pages.value(i); }
    QList<QAbstractButton*> thumbnails() const { return _thumbs; }
    QAbstractButton* saveButton() const { return _save; }

    QCoro::Task<void> _saveImage();
    void showLoadLog(int index);

    // The save dialog (tests answer it): the chosen path, empty when cancelled.
    using SaveDialog = std::function<QString(QWidget* parent, const QString& proposed)>;
    static void setSaveDialogForTest(SaveDialog d);
    // "Zelvo_2026-12-16-1781577600.jpg"
    static QString proposedName();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void layoutPages();
    void updateChrome();
    void closePage();

    QList<FileItemPtr> _items;
    int _current = 0;
    double _pos = 0;
    QWidget* _gallery = nullptr;
    QList<ZoomPage*> _pages;
    QList<QAbstractButton*> _thumbs;
    QAbstractButton* _save = nullptr;
    QAbstractButton* _close = nullptr;
    QWidget* _bar = nullptr;
    QVariantAnimation* _turn = nullptr;
    double _maxZoom = kMaxZoom;
};

// One page: a picture fitted inside, zoomable, with its load ring and load log.
class ImagePreviewPage::ZoomPage : public QWidget {
    Q_OBJECT
public:
    ZoomPage(FileItemPtr item, QWidget* parent = nullptr);
    bool loaded() const { return !_image.isNull(); }
    QSize imageSize() const { return _image.size(); }
    bool failed() const { return _failed; }
    QString errorText() const;
    const std::shared_ptr<ImageLoadLog>& log() const { return _log; }
    // Loads again (after the cache was cleared).
    void reload();
    void setMaxZoom(double z) { _maxZoom = z; }

    std::function<void()> onSingleClick;
    std::function<void()> onDoubleClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void setImage(const QImage& img);
    void showError(const QString& message);
    QRectF shownRect() const;
    QSize shownPixels() const;

    FileItemPtr _item;
    QImage _image;
    bool _failed = false;
    double _zoom = 1;
    double _maxZoom = ImagePreviewPage::kMaxZoom;
    QPointF _offset;
    QPointF _drag;
    bool _moved = false;
    QWidget* _ring = nullptr;
    QWidget* _error = nullptr;
    QWidget* _none = nullptr;
    QTimer* _click = nullptr;
    std::shared_ptr<ImageLoadLog> _log;
    QString _url;
};
