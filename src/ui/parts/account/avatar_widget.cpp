/*
 * Loads the user's avatar and paints it as a ringed disc. reload() takes the address from the
 * account, asks the image cache for the picture and stores it in _image; paintEvent draws whatever
 * is stored, so the person glyph also stands in while a picture is loading.
 */
#include "ui/parts/account/avatar_widget.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "responsive/responsive.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

AvatarWidget::AvatarWidget(int size, QWidget* parent) : QWidget(parent), _size(size) {
    setObjectName(QStringLiteral("avatarWidget"));
    setFocusPolicy(Qt::NoFocus);
    // Uses sizeHint, which needs _size to be set already: a size of 64 gives a widget of 64 + 4 *
    // 6 = 88 pixels each way.
    setFixedSize(sizeHint());
    reload();
    AppTheme::watch(this, [this] { update(); });
}

void AvatarWidget::reload() {
    const User* u = AccountManager::instance().user();
    _url = u && u->avatar ? *u->avatar : QString();
    // Dropped before loading, so the former picture is not shown while the new one is on its way
    // or after the avatar was removed.
    _image = QImage();
    if (_url.isEmpty()) return update();
    // A size of 64 on a screen with ratio 2 asks for 128 pixels, which keeps the picture sharp.
    const int px = int(_size * Responsive::devicePixelRatio(this));
    QPointer<AvatarWidget> self(this);
    NetworkImageCache::instance().load({_url, QSize(px, 0)}, this, [self](const QImage& img) {
        // The answer can come after the widget is gone, hence the QPointer.
        if (!self) return;
        self->_image = img;
        self->update();
    });
}

void AvatarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF all(rect());
    const QPointF c = all.center();
    const auto disc = [&](double d, QColor col) {
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(c, d / 2, d / 2);
    };
    QColor outer(Qt::white), inner(Qt::white);
    outer.setAlphaF(0.2f);
    inner.setAlphaF(0.4f);
    // The inner ring over the outer: clear the middle first so the alphas do not add up.
    QPainterPath ringOuter, ringInner;
    // Two ellipses in one path leave the smaller one unfilled under the default odd-even rule,
    // which makes a ring. For size 64 the outer ring runs from radius 38 to 44 and the inner one
    // from 32 to 38, so they touch without overlapping.
    ringOuter.addEllipse(c, _size / 2.0 + 2 * kRing, _size / 2.0 + 2 * kRing);
    ringOuter.addEllipse(c, _size / 2.0 + kRing, _size / 2.0 + kRing);
    ringInner.addEllipse(c, _size / 2.0 + kRing, _size / 2.0 + kRing);
    ringInner.addEllipse(c, _size / 2.0, _size / 2.0);
    p.fillPath(ringOuter, outer);
    p.fillPath(ringInner, inner);
    disc(_size, Qt::white);
    const QRectF pic(c - QPointF(_size / 2.0, _size / 2.0), QSizeF(_size, _size));
    if (!_image.isNull()) {
        QPainterPath clip;
        clip.addEllipse(pic);
        p.setClipPath(clip);
        // Scales the picture to cover the disc, not to fit inside it: 400 x 200 on a disc of 100
        // becomes 200 x 100, centred, and the clip cuts 50 from each side.
        const QSizeF fitted = QSizeF(_image.size()).scaled(pic.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(c - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), _image);
    } else {
        // The inset of a fifth on each side leaves the glyph 60 % of the disc's diameter.
        IconSet::paint(p, pic.adjusted(_size * 0.2, _size * 0.2, -_size * 0.2, -_size * 0.2), QStringLiteral("person"),
                       AppTheme::current().hintColor);
    }
}
