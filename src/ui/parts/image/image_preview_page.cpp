/*
 * Shows a list of pictures full screen, one ZoomPage per item side by side in a gallery, with a
 * row of thumbnails once there are two or more. _current is the chosen index and _pos the
 * gallery's position in pages: turnTo sets the first at once and lets an animation carry the
 * second to it, while layoutPages places the pages from _pos. Pages and thumbnails ask
 * ImagePanelLogic::pictureOf whether a picture is local or on the network, then load it through
 * callbacks. Saving is a coroutine that copies the picture's file to a chosen path.
 */
#include "ui/parts/image/image_preview_page.h"

#include "bean/bill.h"
#include "core/upload/file_upload_processor.h"
#include "core/upload/image_compress_handler.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/parts/image/image_panel_logic.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/image/image_load_log_widget.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/image_load_log.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace image_preview_page_impl {

// One slot shared by all pages. It starts as an empty function, which _saveImage takes as the sign
// to open the real file dialog.
ImagePreviewPage::SaveDialog& saveDialog() {
    static ImagePreviewPage::SaveDialog d;
    return d;
}

// Handed to pictureOf as its lookup, so that a key whose upload is still queued can be shown and
// saved from its local copy.
QString pendingCopy(const QString& key) { return imageUploadProcessor().pendingCopy(key); }

// A thumbnail: the picture (fitted when local, cropped to fill when stored), the current one
// framed in white over a dark tint.
class Thumb : public PressableWidget {
public:
    Thumb(FileItemPtr item, int size) : _item(std::move(item)) {
        setObjectName(QStringLiteral("previewThumb"));
        setFixedSize(size, size);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(S::of().bill_image_title());
        // Thumbnails pass true here where the full page passes false. With no source at all
        // neither load below starts and the cell stays black.
        const ImagePicture pic = ImagePanelLogic::pictureOf(*_item, true, pendingCopy);
        _fill = pic.source == ImagePicture::Network;
        QPointer<Thumb> self(this);
        // Decoding is asked for in device pixels to stay sharp on scaled screens: a cell of 48 at
        // a ratio of 1.5 asks for 72.
        const int px = qRound(size * devicePixelRatioF());
        // The picture can arrive after the thumbnail is gone, so the callback holds a QPointer and
        // drops the result when it has become null.
        auto take = [self](const QImage& img) {
            if (!self) return;
            self->_image = img;
            self->update();
        };
        if (pic.source == ImagePicture::Local)
            ImageCompressHandler::decodeOnWorker(this, pic.where, px, take);
        else if (pic.source == ImagePicture::Network)
            NetworkImageCache::instance().load(ImageRequest(pic.where, QSize(px, 0)), this, take);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        p.fillRect(box, Qt::black);
        if (!_image.isNull()) {
            const QSizeF src = _image.size();
            if (_fill) {
                p.drawImage(box, _image, ImageCompressHandler::coverSource(src, box.size()));
            } else {
                // The smaller ratio lets the whole picture fit. A 400x200 picture in a 48x48 cell
                // gives min(0.12, 0.24) = 0.12, so it is drawn 48x24 in the middle with 12 pixels
                // of black above and below.
                const double s = std::min(box.width() / src.width(), box.height() / src.height());
                const QSizeF shown(src.width() * s, src.height() * s);
                p.drawImage(QRectF(box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), _image);
            }
        }
        if (isChecked()) {
            p.fillRect(box, QColor(0, 0, 0, 80));
            // The tint goes over the picture first and the frame on top of it. The rectangle is
            // inset by one pixel because a pen is centred on its line and would lose its outer
            // half at the widget's edge.
            p.setPen(QPen(Qt::white, metrics::space::hair));
            p.drawRect(box.adjusted(1, 1, -1, -1));
        }
        if (hasFocus()) rowpaint::focusRing(p, box, 0);
    }

private:
    FileItemPtr _item;
    QImage _image;
    bool _fill = false;
};

} // namespace image_preview_page_impl

// ---- one page ----

ImagePreviewPage::ZoomPage::ZoomPage(FileItemPtr item, QWidget* parent) : QWidget(parent), _item(std::move(item)) {
    setObjectName(QStringLiteral("previewPage"));
    setCursor(Qt::OpenHandCursor);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::xl, metrics::space::xl, metrics::space::xl, metrics::space::xl);
    _ring = new ActivityIndicator(metrics::size::spinnerBox / 2, QColor(Qt::white));
    _ring->setObjectName(QStringLiteral("previewRing"));
    col->addWidget(_ring, 0, Qt::AlignCenter);
    QLabel* error = themedLabel(QString(), textformat::body.in(TextColor::Hint));
    error->setObjectName(QStringLiteral("previewError"));
    error->setAlignment(Qt::AlignCenter);
    error->hide();
    col->addWidget(error);
    _error = error;
    QLabel* none = themedLabel(QStringLiteral("NONE"), textformat::body.in(TextColor::Hint), false);
    none->setAlignment(Qt::AlignCenter);
    none->hide();
    col->addWidget(none);
    _none = none;
    // A single click is reported only after the system's double-click interval, since the first
    // release of a double click looks just the same. The double-click handler stops the timer that
    // this release started.
    _click = new QTimer(this);
    _click->setSingleShot(true);
    _click->setInterval(QApplication::doubleClickInterval());
    connect(_click, &QTimer::timeout, this, [this] {
        if (onSingleClick) onSingleClick();
    });
    // Has to come last: reload shows and hides the ring and both labels, so they must exist by
    // now.
    reload();
}

// Goes by visibility, not by _failed: a failed page that is scrolled out of the gallery or not yet
// on screen also returns an empty string.
QString ImagePreviewPage::ZoomPage::errorText() const {
    auto* l = qobject_cast<QLabel*>(_error);
    return l && l->isVisible() ? l->text() : QString();
}

QSize ImagePreviewPage::ZoomPage::shownPixels() const {
    // Decoded at most at the screen's size in device pixels: the whole picture is shown at once.
    const QScreen* s = screen();
    return s ? s->size() * s->devicePixelRatio() : QSize();
}

// Resets the page and then takes one of three ways: no source shows the NONE label without
// counting as failed, a local file is decoded on a worker, and a network picture goes through the
// cache with a new load log.
void ImagePreviewPage::ZoomPage::reload() {
    _image = QImage();
    _failed = false;
    _error->hide();
    _none->hide();
    const ImagePicture pic = ImagePanelLogic::pictureOf(*_item, false, image_preview_page_impl::pendingCopy);
    QPointer<ZoomPage> self(this);
    if (pic.source == ImagePicture::None) {
        _ring->hide();
        _none->show();
        return;
    }
    _ring->show();
    if (pic.source == ImagePicture::Local) {
        ImageCompressHandler::decodeOnWorker(this, pic.where, shownPixels(), [self](const QImage& img) {
            if (!self) return;
            // A null image means that decoding failed. There is no further detail to show for a
            // local file, hence the empty message.
            if (img.isNull())
                self->showError(QString());
            else
                self->setImage(img);
        });
        return;
    }
    _url = pic.where;
    // A log is created only on this network branch, so log() is null on a page that has never
    // loaded from the network.
    _log = std::make_shared<ImageLoadLog>(_url);
    _log->host = AppConfig::string("bill_image_host");
    auto& cache = NetworkImageCache::instance();
    std::shared_ptr<ImageLoadLog> log = _log;
    // The signal belongs to the shared cache and reports every download, so each page filters by
    // its own URL. A total of zero or less is passed on as unknown.
    connect(&cache, &NetworkImageCache::downloadProgress, this,
            [self, log](const QString& url, qint64 received, qint64 total) {
                if (!self || url != log->imageUrl) return;
                log->addProgress(total > 0 ? std::optional<qint64>(total) : std::nullopt, received);
            });
    // Copied for the callback so that lastError is asked about the URL of this request, even if
    // _url has changed since.
    const QString url = _url;
    ImageRequest request(url, shownPixels(), std::nullopt, Qt::KeepAspectRatio);
    request.shrinkOnly = true;
    cache.load(request, this, [self, url](const QImage& img) {
        if (!self) return;
        if (img.isNull()) {
            self->showError(NetworkImageCache::instance().lastError(url));
            return;
        }
        // The end time is stamped once, at the first successful delivery. A failed load returns
        // above and leaves the log unfinished here.
        if (self->_log && !self->_log->finished) {
            self->_log->finished = true;
            self->_log->endTime = Clock::nowMs();
        }
        self->setImage(img);
    });
}

void ImagePreviewPage::ZoomPage::setImage(const QImage& img) {
    _image = img;
    // A newly arrived picture starts fitted and centred, whatever zoom and offset the previous one
    // was left with.
    _zoom = 1;
    _offset = {};
    _ring->hide();
    update();
}

void ImagePreviewPage::ZoomPage::showError(const QString& message) {
    _failed = true;
    _ring->hide();
    auto* l = static_cast<QLabel*>(_error);
    l->setText(S::of().common_load_error() + QLatin1Char(' ') + message);
    l->show();
}

// Fits the picture inside the page, enlarging small ones too, then applies zoom and drag offset.
// In an 800x600 page a 1600x900 picture has fit 0.5, giving 800x450 at (0, 75); at zoom 2 it is
// 1600x900 at (-400, -150), and _offset is added to that corner.
QRectF ImagePreviewPage::ZoomPage::shownRect() const {
    if (_image.isNull() || width() <= 0 || height() <= 0) return {};
    const QSizeF src = _image.deviceIndependentSize();
    const double fit = std::min({double(width()) / src.width(), double(height()) / src.height()});
    const QSizeF s(src.width() * fit * _zoom, src.height() * fit * _zoom);
    return {QPointF((width() - s.width()) / 2, (height() - s.height()) / 2) + _offset, s};
}

void ImagePreviewPage::ZoomPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.fillRect(rect(), Qt::black);
    if (!_image.isNull()) p.drawImage(shownRect(), _image);
}

void ImagePreviewPage::ZoomPage::wheelEvent(QWheelEvent* e) {
    if (_image.isNull()) return;
    // The two factors are inverses, so a step up and a step down cancel out. With a limit of 4,
    // six steps up from 1 reach about 3.81 and the seventh is cut to 4.
    const double step = e->angleDelta().y() > 0 ? 1.25 : 0.8;
    _zoom = std::clamp(_zoom * step, 1.0, _maxZoom);
    // Back at the fitted size the drag offset is dropped; otherwise the picture would stay off
    // centre, as dragging does nothing at zoom 1.
    if (_zoom == 1.0) _offset = {};
    update();
    e->accept();
}

void ImagePreviewPage::ZoomPage::mousePressEvent(QMouseEvent* e) {
    _drag = e->position();
    _moved = false;
}

void ImagePreviewPage::ZoomPage::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) return;
    const QPointF d = e->position() - _drag;
    // _drag follows every move, so d is the step since the previous event. A step of (2, 2) has
    // Manhattan length 4 and marks the gesture as a drag, also at zoom 1 where the picture stays
    // put, so that its release does not count as a click.
    if (d.manhattanLength() > 3) _moved = true;
    if (_zoom > 1.0) {
        _offset += d;
        update();
    }
    _drag = e->position();
}

void ImagePreviewPage::ZoomPage::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && !_moved) _click->start();
}

void ImagePreviewPage::ZoomPage::mouseDoubleClickEvent(QMouseEvent*) {
    _click->stop();
    if (onDoubleClick) onDoubleClick();
}

// ---- the page ----

void ImagePreviewPage::setSaveDialogForTest(SaveDialog d) { image_preview_page_impl::saveDialog() = std::move(d); }

// The seconds since the epoch give saves made in different seconds different names, even on the
// same day.
QString ImagePreviewPage::proposedName() {
    return QStringLiteral("Zelvo_") + date_utils::format2Date(Clock::now()) + QLatin1Char('-') +
           QString::number(Clock::nowSeconds()) + QStringLiteral(".jpg");
}

// Returns null, and creates no page, when the context has no navigator or the list is empty. The
// page is built without a parent and handed to the navigator.
ImagePreviewPage* ImagePreviewPage::open(const QWidget* context, QList<FileItemPtr> items, int index, double maxZoom) {
    Navigator* nav = Navigator::of(context);
    if (!nav || items.isEmpty()) return nullptr;
    auto* page = new ImagePreviewPage(std::move(items), index, nullptr, maxZoom);
    nav->push(page, QStringLiteral("image_preview"));
    return page;
}

// Raising the limit to at least 1 keeps the bounds of std::clamp in wheelEvent in order; an upper
// bound below the lower one is undefined behaviour.
ImagePreviewPage::ImagePreviewPage(QList<FileItemPtr> items, int index, QWidget* parent, double maxZoom)
    : BasePage(parent), _items(std::move(items)), _maxZoom(std::max(1.0, maxZoom)) {
    using namespace image_preview_page_impl;
    setObjectName(QStringLiteral("imagePreviewPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // An index out of range goes to the nearest picture: 7 with three items becomes 2. For an
    // empty list the upper bound is held at 0, so _current is 0 and points at nothing, which is
    // why later uses compare it with the size.
    _current = std::clamp(index, 0, std::max(0, int(_items.size()) - 1));
    _pos = _current;

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto white = [](const ThemeData&) { return QColor(Qt::white); };
    auto* close = new ZVBarIconButton(
        {.glyph = QStringLiteral("close"), .color = white, .tooltip = S::of().common_close(), .onTap = [this] {
             closePage();
         }});
    close->setObjectName(QStringLiteral("previewClose"));
    _close = close;
    auto* save = new ZVBarTextButton(
        S::of().common_save(), [](const ThemeData& t) { return t.appBarToolbarText.with(QColor(Qt::white)); },
        [this] { detach(_saveImage(), QStringLiteral("save preview image")); });
    save->setObjectName(QStringLiteral("previewSave"));
    _save = save;
    auto* bar = app_theme::buildAppBar(
        QString(), {.actions = {save}, .backgroundColor = QColor(Qt::black), .leading = close, .withDivider = false});
    bar->setObjectName(QStringLiteral("previewBar"));
    col->addWidget(bar);

    // The gallery has no layout of its own: layoutPages sets the geometry of its pages, and a
    // layout here would fight the sliding.
    _gallery = new QWidget;
    _gallery->setObjectName(QStringLiteral("previewGallery"));
    for (int i = 0; i < _items.size(); ++i) {
        auto* p = new ZoomPage(_items[i], _gallery);
        p->setMaxZoom(_maxZoom);
        p->onSingleClick = [this] { closePage(); };
        p->onDoubleClick = [this, i] { showLoadLog(i); };
        _pages.append(p);
    }
    col->addWidget(_gallery, 1);

    _bar = new QWidget;
    _bar->setObjectName(QStringLiteral("previewThumbBar"));
    auto* row = new QHBoxLayout(_bar);
    row->setContentsMargins(0, metrics::space::m, 0, metrics::space::m);
    row->setSpacing(metrics::space::s);
    row->addStretch();
    if (_items.size() >= 2) {
        const int size = kThumbDesktop;
        for (int i = 0; i < _items.size(); ++i) {
            auto* t = new Thumb(_items[i], size);
            // A click on a checkable button toggles it by itself, so clicking the current
            // thumbnail would uncheck it. turnTo ends in updateChrome, which sets every check mark
            // again from _current.
            connect(t, &QAbstractButton::clicked, this, [this, i] { turnTo(i); });
            _thumbs.append(t);
            row->addWidget(t);
        }
    }
    row->addStretch();
    col->addWidget(_bar);

    _turn = new QVariantAnimation(this);
    _turn->setDuration(kTurnMs);
    _turn->setEasingCurve(QEasingCurve::InOutCubic);
    // During a turn _pos takes fractional values, and each one moves the pages a little further.
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _pos = v.toDouble();
        layoutPages();
    });
    updateChrome();
}

void ImagePreviewPage::closePage() {
    if (auto* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

// An index out of range is ignored, so the arrow keys may ask for one before the first or after
// the last page. _current, the Save button and the thumbnails switch at once, before the slide has
// ended.
void ImagePreviewPage::turnTo(int index, bool animated) {
    if (index < 0 || index >= _items.size()) return;
    _current = index;
    _turn->stop();
    if (animated && isVisible()) {
        // Starts from where the gallery stands, not from a whole page: a second turn begun at 0.4
        // slides on from 0.4 without a jump.
        _turn->setStartValue(_pos);
        _turn->setEndValue(double(index));
        kit::startAnimation(_turn);
    } else {
        _pos = index;
        layoutPages();
    }
    updateChrome();
}

void ImagePreviewPage::updateChrome() {
    // The size check covers an empty list, where _current is 0.
    _save->setVisible(_current < _items.size() && _items[_current]->isUrl());
    const int size = Responsive::isMobile(this) ? kThumbMobile : kThumbDesktop;
    for (int i = 0; i < _thumbs.size(); ++i) {
        _thumbs[i]->setFixedSize(size, size);
        _thumbs[i]->setChecked(i == _current);
    }
}

void ImagePreviewPage::layoutPages() {
    const int w = _gallery->width(), h = _gallery->height();
    for (int i = 0; i < _pages.size(); ++i) {
        // With a width of 800 and _pos 0.5, pages 0, 1 and 2 lie at -400, 400 and 1200, so the
        // first two are visible. At rest the neighbours lie exactly one width away and are hidden.
        const int x = qRound((i - _pos) * w);
        _pages[i]->setGeometry(x, 0, w, h);
        _pages[i]->setVisible(x > -w && x < w);
    }
}

void ImagePreviewPage::resizeEvent(QResizeEvent* e) {
    BasePage::resizeEvent(e);
    // The second pass runs once control is back in the event loop, when child layouts have had
    // time to settle, and picks the thumbnail size for the new width. The page is the timer's
    // context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(0, this, [this] {
        layoutPages();
        updateChrome();
    });
    layoutPages();
}

void ImagePreviewPage::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Left) {
        turnTo(_current - 1);
    } else if (e->key() == Qt::Key_Right) {
        turnTo(_current + 1);
    } else {
        BasePage::keyPressEvent(e);
        return;
    }
    // Left and Right are consumed even at either end, where turnTo does nothing, so they do not
    // travel on to a parent widget.
    e->accept();
}

void ImagePreviewPage::showLoadLog(int index) {
    ZoomPage* p = page(index);
    if (!p) return;
    auto* content = new ImageLoadLogWidget(p->log(), [] {});
    // No title row: the log's header is the title.
    auto* noTitle = new QWidget;
    noTitle->setFixedHeight(0);
    auto* dialog = new ZVDialogReact({.content = nullptr,
                                      .titleWidget = noTitle,
                                      .messageWidget = content,
                                      .cancelText = S::of().common_cancel(),
                                      .contentPadding = QMargins(),
                                      .withCancel = true});
    dialog->setObjectName(QStringLiteral("imageLoadLogDialog"));
    showZVDialog(this, dialog);
}

QCoro::Task<void> ImagePreviewPage::_saveImage() {
    // The page can be destroyed while the download or the file dialog is open, so self is checked
    // after each of them before any member is used.
    QPointer<ImagePreviewPage> self(this);
    if (_current >= _items.size()) co_return;
    // Picked once, before anything is awaited: turning to another picture during the download does
    // not change which one is saved.
    const FileItemPtr item = _items[_current];
    const ImagePicture big = ImagePanelLogic::pictureOf(*item, false, image_preview_page_impl::pendingCopy);
    // The item's own URL wins; without one it is derived from the file key. An empty result ends
    // the save only if there is no local copy either.
    const QString url = !item->url.isEmpty() ? item->url : Bill::getImageUrls(item->fileKey, false).value_or(QString());
    if (url.isEmpty() && big.source != ImagePicture::Local) {
        Toast::show(this, QStringLiteral("Image url is empty"));
        co_return;
    }
    RouteHandle loading = showLoadingDialog(this, {}, {.cancelOnTouchOutSide = false});
    try {
        // A key still uploading saves its queued copy.
        QString file = big.source == ImagePicture::Local ? big.where : QString();
        if (file.isEmpty()) file = co_await NetworkImageCache::instance().cachedFile(url);
        if (!self) co_return;
        if (file.isEmpty()) {
            loading.close();
            Toast::show(this, QStringLiteral("图片保存失败"));
            co_return;
        }
        const QString proposed = proposedName();
        auto& d = image_preview_page_impl::saveDialog();
        const QString target =
            d ? d(this, proposed)
              : QFileDialog::getSaveFileName(this, S::of().common_save(), proposed, QStringLiteral("JPEG (*.jpg)"));
        if (!self) co_return;
        // An empty path means the user cancelled, so the loading dialog closes without a message.
        if (target.isEmpty()) {
            loading.close();
            co_return;
        }
        QFile in(file);
        QFile out(target);
        // The source is opened first, and && skips the target if that fails, so an unreadable
        // source does not truncate an existing file. The bytes are copied unchanged, without
        // encoding the picture again.
        bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (ok) {
            const QByteArray bytes = in.readAll();
            ok = out.write(bytes) == bytes.size();
            out.close();
        }
        Toast::show(this, ok && QFile::exists(target) ? QStringLiteral("图片已保存") : QStringLiteral("图片保存失败"));
    } catch (const std::exception& e) {
        // Exceptions from the awaited download or the dialog end here: they are logged, and the
        // user is told only if the page still exists.
        qCWarning(lcUi) << "saving the image failed:" << e.what();
        if (self) Toast::show(this, QStringLiteral("图片保存失败"));
    }
    loading.close();
}
