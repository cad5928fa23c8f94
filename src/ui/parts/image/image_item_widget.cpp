/*
 * Draws one image cell and follows the upload status of its item. The constructor builds the
 * overlay and asks for the picture, which arrives later through a callback and is painted from
 * _picture. refreshState() repeats both steps when the status changes. The press timer and
 * _longPressed are shared by the mouse handlers, so that holding the cell opens the upload log
 * without also counting as a tap.
 */
#include "ui/parts/image/image_item_widget.h"

#include "core/upload/file_upload_log.h"
#include "core/upload/file_upload_processor.h"
#include "core/upload/image_compress_handler.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/press_on_enter.h"
#include "ui/base/toast.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/image/file_upload_log_sheet.h"
#include "ui/parts/image/image_panel_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace image_item_widget_impl {
constexpr int kLongPressMs = 500;
constexpr int kClearIcon = 24;
constexpr int kRingRadius = 8; // a 16 px ring
} // namespace image_item_widget_impl

QImage ImageItemWidget::decodeThumbnail(const QString& path, int width) {
    return ImageCompressHandler::decodeScaled(path, width);
}

ImageItemWidget::ImageItemWidget(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    using namespace image_item_widget_impl;
    setObjectName(QStringLiteral("imageItem"));
    setFixedSize(_o.width, _o.height);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(S::of().bill_image_title());
    // A cell without an item starts with no status; updateOverlay() then shows the error text.
    _status = _o.item ? _o.item->status : FileItem::STATUS_NONE;

    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("imageItemClear"));
    kit::pressOnEnter(clear);
    clear->setAutoRaise(true);
    clear->setFocusPolicy(Qt::TabFocus);
    clear->setAccessibleName(S::of().common_delete());
    clear->setToolTip(S::of().common_delete());
    clear->setFixedSize(kClearIcon, kClearIcon);
    clear->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;}"));
    auto* icon =
        new IconView({.glyph = QStringLiteral("cancel"), .size = kClearIcon, .color = QColor(Qt::white)}, clear);
    // The icon lies over the button, so it has to let clicks through to it.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // width() is already right here because the fixed size was set above: a 72 px cell puts the
    // icon at 72 - 24 = 48, less the small margin.
    clear->move(width() - kClearIcon - metrics::space::hair, metrics::space::hair);
    connect(clear, &QToolButton::clicked, this, [this] {
        if (_o.onRemove) _o.onRemove(_o.item);
    });
    _clear = clear;

    _ring = new ActivityIndicator(kRingRadius, QColor(Qt::white), this);
    _ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel* error = themedLabel(QStringLiteral("Error"), textformat::caption.in(TextColor::OnAccent), false);
    error->setObjectName(QStringLiteral("imageItemError"));
    error->setParent(this);
    error->setAttribute(Qt::WA_TransparentForMouseEvents);
    _error = error;
    // Ring and text in the centre; the clear icon keeps its corner.
    auto* centre = new QGridLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    // Ring and error text can share one grid cell because the conditions in updateOverlay() never
    // show both at once.
    centre->addWidget(_ring, 0, 0, Qt::AlignCenter);
    centre->addWidget(error, 0, 0, Qt::AlignCenter);

    _press = new QTimer(this);
    _press->setSingleShot(true);
    _press->setInterval(kLongPressMs);
    // The flag is set before the log opens, so the release that follows is swallowed by
    // mouseReleaseEvent(). Lifting the button here ends its pressed look while the finger or mouse
    // is still down.
    connect(_press, &QTimer::timeout, this, [this] {
        _longPressed = true;
        setDown(false);
        showLog();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap(_o.item);
    });
    // Must come after the ring, the error text and the clear button exist, since all three are
    // used without a null check.
    updateOverlay();
    loadPicture();
}

void ImageItemWidget::refreshState(int status) {
    if (status == _status) return;
    _status = status;
    updateOverlay();
    // A new status can change where the picture comes from, such as from a queued copy to a
    // network address. loadPicture() returns early if the place is still the same.
    loadPicture();
    update();
}

void ImageItemWidget::updateOverlay() {
    const bool local = _o.item && _o.item->isLocalFile();
    _ring->setVisible(local && (_status == FileItem::STATUS_NONE || _status == FileItem::STATUS_UPLOADING));
    // The text also appears for a missing item and for one that is neither a local file nor an
    // address, whatever the status.
    _error->setVisible((local && _status == FileItem::STATUS_FAILED) || !_o.item ||
                       (!_o.item->isLocalFile() && !_o.item->isUrl()));
    _ring->raise();
    _error->raise();
    // Raised last, so the clear button stays on top and can be clicked.
    _clear->raise();
}

void ImageItemWidget::loadPicture() {
    if (!_o.item) return;
    const ImagePicture pic = ImagePanelLogic::pictureOf(
        *_o.item, false, [](const QString& key) { return imageUploadProcessor().pendingCopy(key); });
    // With no source, or the same one as before, the picture already held stays on show.
    if (pic.source == ImagePicture::None || pic.where == _pictureFrom) return;
    _pictureFrom = pic.where;
    // The size is in device pixels to stay sharp on dense screens: 72 at a ratio of 1.5 asks for
    // 108.
    const int px = qRound(_o.width * devicePixelRatioF());
    QPointer<ImageItemWidget> self(this);
    if (pic.source == ImagePicture::Local) {
        const QString path = pic.where;
        ImageCompressHandler::decodeOnWorker(this, path, px, [self, path](const QImage& img) {
            // The answer may arrive after the cell is gone or has moved on to another source.
            // Without the second check a slow old decode would overwrite a newer picture.
            if (!self || self->_pictureFrom != path) return;
            self->_picture = img;
            self->update();
        });
        return;
    }
    const QString url = pic.where;
    NetworkImageCache::instance().load(ImageRequest(url, QSize(px, 0)), this, [self, url](const QImage& img) {
        // The same two checks as for a local file, this time against the address that was asked
        // for.
        if (!self || self->_pictureFrom != url) return;
        self->_picture = img;
        self->update();
    });
}

void ImageItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, _o.corner, _o.corner);
    p.setClipPath(clip);
    p.fillRect(box, AppTheme::current().dividerColor);
    // Until a picture has arrived, the divider colour filled in above is the cell's background.
    if (!_picture.isNull()) {
        // Cropped to fill the cell.
        p.drawImage(box, _picture, ImageCompressHandler::coverSource(_picture.size(), box.size()));
    }
    // Red when failed, else a light dark veil under the white icons.
    p.fillRect(box, _status == FileItem::STATUS_FAILED ? QColor(255, 0, 0, 128) : QColor(0, 0, 0, 40));
    // The focus ring is drawn without the clip so that the rounded path cannot cut into it.
    p.setClipping(false);
    if (hasFocus()) rowpaint::focusRing(p, box, _o.corner);
}

void ImageItemWidget::mousePressEvent(QMouseEvent* e) {
    // Cleared on each press, or a tap after a long press would be swallowed too.
    _longPressed = false;
    if (e->button() == Qt::LeftButton) _press->start();
    PressableWidget::mousePressEvent(e);
}

void ImageItemWidget::mouseReleaseEvent(QMouseEvent* e) {
    // A release before 500 ms stops the timer, so a short tap does not open the log.
    _press->stop();
    if (_longPressed) {
        setDown(false);
        e->accept();
        // Leaving before the base class sees the release keeps clicked() from firing, so onTap
        // does not run after a long press.
        return;
    }
    PressableWidget::mouseReleaseEvent(e);
}

void ImageItemWidget::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    showLog();
}

void ImageItemWidget::showLog() {
    const auto log = _o.item ? FileUploadLogManager::getLog(_o.item->fileKey) : nullptr;
    if (!log) {
        Toast::show(this, QStringLiteral("没有日志"));
        return;
    }
    // The lambda holds its own shared pointer to the log, which keeps it alive until the sheet is
    // built.
    openSheet(this, [log] { return new FileUploadLogSheet(log); }, {.isFullHeight = true});
}
