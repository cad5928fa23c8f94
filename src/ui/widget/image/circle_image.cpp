/*
 * Paints a circular widget showing an icon, a text or a picture fetched through the shared image
 * cache. The constructor fixes the size and starts the load; painting reads only members, so a
 * picture that arrives later is stored and shown by a repaint. Both builder functions create the
 * same widget, the avatar one in fill mode.
 */
#include "ui/widget/image/circle_image.h"

#include "responsive/responsive.h"
#include "ui/base/decorations.h"
#include "ui/widget/image/network_image_cache.h"

#include <QtCore/QPointer>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

namespace circle_image_impl {

// A round badge: an icon, a place-holder text or a picture at 60 % of its size; or, as an
// avatar, a picture filling the whole circle.
class CircleImage : public QWidget {
public:
    CircleImage(QColor bg, QString url, QColor tint, int size, CircleImageOptions o, bool fill = false)
        : _bg(bg), _url(std::move(url)), _tint(tint), _o(std::move(o)), _fill(fill) {
        setFixedSize(size, size);
        setAccessibleName(QString()); // decorative: nothing for the accessibility tree
        setObjectName(fill ? QStringLiteral("avatar") : QStringLiteral("circleImage"));
        if (_o.iconData.isEmpty() && !_url.isEmpty()) {
            // Asked for in device pixels: at size 80 the box is 48 wide, and a pixel ratio of 2
            // requests 96. pictureBox() reads width(), so setFixedSize has to come first.
            const int px = int(pictureBox().width() * Responsive::devicePixelRatio(this));
            ImageRequest r{_url, QSize(px, px), std::nullopt};
            if (_tint.isValid() && !_fill) r.tint = _tint;
            QPointer<CircleImage> self(this);
            // A picture already in memory arrives before load() returns, still inside this
            // constructor. A null image leaves just the disc visible.
            NetworkImageCache::instance().load(r, this, [self](const QImage& img) {
                if (!self) return;
                self->_image = img;
                self->update();
            });
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(_bg);
        p.drawEllipse(rect());
        const QRect box = pictureBox();
        if (!_o.iconData.isEmpty()) {
            drawTinted(p, QIcon(_o.iconData), box);
        } else if (_url.isEmpty()) {
            QFont f = font();
            f.setWeight(QFont::ExtraBold);
            p.setFont(f);
            p.setPen(_tint);
            p.drawText(rect(), Qt::AlignCenter, _o.placeHolder);
        } else if (!_image.isNull()) {
            if (_fill) {
                // Cuts the square picture's corners off at the circle. At 60 % no clip is needed:
                // the box's half diagonal is about 0.42 of the size, inside the radius of 0.5.
                QPainterPath clip;
                clip.addEllipse(QRectF(rect()));
                p.setClipPath(clip);
            }
            p.drawImage(QRectF(box), _image);
        }
    }

private:
    QRect pictureBox() const {
        if (_fill) return rect();
        // For 80 this gives 48, with a margin of (80 - 48) / 2 = 16 on each side.
        const int inner = qRound(width() * 0.6);
        return QRect((width() - inner) / 2, (height() - inner) / 2, inner, inner);
    }
    void drawTinted(QPainter& p, const QIcon& icon, const QRect& box) {
        QPixmap pm = icon.pixmap(box.size(), devicePixelRatioF());
        if (pm.isNull()) return;
        if (_tint.isValid()) {
            QPainter tp(&pm);
            // SourceIn keeps the icon's alpha and replaces its colour.
            tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tp.fillRect(pm.rect(), _tint);
        }
        p.drawPixmap(box, pm);
    }
    QColor _bg;
    QString _url;
    QColor _tint;
    CircleImageOptions _o;
    bool _fill;
    QImage _image;
};

} // namespace circle_image_impl

using namespace circle_image_impl;

QWidget* buildCircleImage(const QColor& bg, const QString& imageUrl, const QColor& tint, int size,
                          const CircleImageOptions& o) {
    return new CircleImage(bg, imageUrl, tint, size, o);
}

QWidget* buildAvatarLayout(const QWidget*, const QString& imageUrl) {
    return new CircleImage(FontConfigs::getImageOverlay(nullptr), imageUrl, QColor(), 80, {}, true);
}
