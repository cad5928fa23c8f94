/*
 * Asks the shared image cache for one picture and paints it centred. The answer is stored, then
 * triggers a repaint and the loaded signal; until then sizeHint and paintEvent treat the picture
 * as empty.
 */
#include "ui/widget/image/cached_network_image.h"

#include "responsive/responsive.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

CachedNetworkImage::CachedNetworkImage(const QString& url, const Options& o, QWidget* parent)
    : QWidget(parent), _url(url), _o(o) {
    setObjectName(QStringLiteral("cachedNetworkImage"));
    _ratio = Responsive::devicePixelRatio(this);
    if (_o.box.isValid()) setFixedSize(_o.box);
    // Fractions are cut off: a box 25 wide at a ratio of 1.5 asks for 37 pixels.
    const QSize px = _o.box.isValid() ? QSize(int(_o.box.width() * _ratio), int(_o.box.height() * _ratio)) : QSize();
    QPointer<CachedNetworkImage> self(this);
    NetworkImageCache::instance().load({url, px, o.tint, Qt::KeepAspectRatio}, this, [self](const QImage& img) {
        // The widget may be gone by the time the answer comes.
        if (!self) return;
        self->_image = img;
        // Without a box the size hint follows the picture, so the layout must ask again.
        if (!self->_o.box.isValid()) self->updateGeometry();
        self->update();
        emit self->loaded(!img.isNull());
    });
}

QSize CachedNetworkImage::sizeHint() const {
    if (_o.box.isValid()) return _o.box;
    if (_image.isNull()) return {0, 0};
    return (QSizeF(_image.size()) / _ratio).toSize();
}

void CachedNetworkImage::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 100 x 50 picture in a 40 x 40 widget becomes 40 x 20 and starts 10 down.
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawImage(target, _image);
}
