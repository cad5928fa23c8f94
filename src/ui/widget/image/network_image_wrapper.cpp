/*
 * Shows one picture in a widget box. The constructor fixes the given sides and calls load(), which
 * asks the shared cache for the image. The callback stores the result in _image, from which
 * sizeHint() and paintEvent() work; while it is null, nothing is painted. A later show can load a
 * vector picture again.
 */
#include "ui/widget/image/network_image_wrapper.h"

#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

NetworkImageWrapper::NetworkImageWrapper(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("networkImage"));
    setFocusPolicy(Qt::NoFocus);
    if (_o.width) setFixedWidth(qRound(*_o.width));
    if (_o.height) setFixedHeight(qRound(*_o.height));
    // With one side given, that side is Fixed and the other Expanding; with neither, both are
    // Preferred and follow sizeHint().
    setSizePolicy(_o.width ? QSizePolicy::Fixed : (_o.height ? QSizePolicy::Expanding : QSizePolicy::Preferred),
                  _o.height ? QSizePolicy::Fixed : (_o.width ? QSizePolicy::Expanding : QSizePolicy::Preferred));
    load();
}

bool NetworkImageWrapper::isVector() const {
    return _o.url.startsWith(QLatin1String("assets/")) || NetworkImageCache::isVectorUrl(_o.url);
}

void NetworkImageWrapper::load() {
    const double dpr = devicePixelRatioF();
    _loadedRatio = dpr;
    QSize px;
    if (isVector()) {
        // A width of 40 at a ratio of 1.5 asks for 60 pixels, and a side not given goes as 0. A
        // bitmap's request keeps the default, invalid size.
        px = QSize(_o.width ? int(*_o.width * dpr) : 0, _o.height ? int(*_o.height * dpr) : 0);
    }
    QPointer<NetworkImageWrapper> self(this);
    NetworkImageCache::instance().load({_o.url, px, std::nullopt, Qt::KeepAspectRatio}, this,
                                       [self](const QImage& img) {
                                           // The widget may be gone by the time the callback runs.
                                           if (!self) return;
                                           self->_image = img;
                                           self->updateGeometry();
                                           self->update();
                                           emit self->loaded(!img.isNull());
                                       });
}

void NetworkImageWrapper::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A vector picture is drawn again for a screen of another pixel ratio.
    if (isVector() && !qFuzzyCompare(_loadedRatio, devicePixelRatioF())) load();
}

QSize NetworkImageWrapper::sizeHint() const {
    const QSizeF own =
        _image.isNull() ? QSizeF(0, 0) : QSizeF(_image.size()) / std::max(1.0, _image.devicePixelRatio());
    return {_o.width ? qRound(*_o.width) : qRound(own.width()), _o.height ? qRound(*_o.height) : qRound(own.height())};
}

void NetworkImageWrapper::paintEvent(QPaintEvent*) {
    if (_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A 200 by 100 image in a 100 by 100 box becomes 100 by 50 and starts at y 25.
    const QSizeF fitted = QSizeF(_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), _image);
}
