/*
 * Paints an icon tile: a rounded background with a picture or a text centred inside the padding.
 * shownIcon and showsPicture settle what is drawn, and both the measuring and the painting go by
 * them, so that size and content agree. The setters store the new value and ask for a repaint,
 * which works everything out again.
 */
#include "ui/widget/iconpicker/set_icon_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/category/category_picture.h"
#include "utils/core_ports.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace set_icon_widget_impl {
constexpr int kPicture = 24, kFaceBox = 32, kRadius = 12;
constexpr double kTextSize = 24;
constexpr double kColorAlpha = 0.15, kHintAlpha = 0.40;
const QString& smile() {
    static const QString s = QStringLiteral("\U0001F60A");
    return s;
}
} // namespace set_icon_widget_impl

SetIconWidget::SetIconWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("setIconWidget"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AppTheme::watch(this, [this] { update(); });
}

void SetIconWidget::setIcon(const std::optional<QString>& icon) {
    _o.icon = icon;
    // A text can be wider than a picture, so the layout has to ask for the size again. setColor
    // skips this because the colour has no effect on the size.
    updateGeometry();
    update();
}

void SetIconWidget::setColor(const std::optional<QColor>& color) {
    _o.color = color;
    update();
}

QString SetIconWidget::shownIcon() const {
    // A missing icon and an empty one differ: the first gives the phone picture, the second the
    // smiling face.
    if (!_o.icon) return ports::resUrl(QStringLiteral("cate_phone.png"));
    if (_o.icon->isEmpty()) return set_icon_widget_impl::smile();
    return *_o.icon;
}

bool SetIconWidget::showsPicture() const {
    // contentSize relies on this answer for a missing icon, since it reads the icon's text
    // unguarded once this returns false.
    if (!_o.icon) return true;
    const auto kind = category_picture::kindOf(*_o.icon);
    return kind == category_picture::Kind::network || kind == category_picture::Kind::asset;
}

QColor SetIconWidget::shownBackground() const {
    QColor c = _o.color ? *_o.color : AppTheme::current().hintColor;
    // Scales the colour's own alpha instead of replacing it: an opaque colour ends at 0.15, one at
    // half alpha at 0.075.
    c.setAlphaF(float(c.alphaF() * (_o.color ? set_icon_widget_impl::kColorAlpha : set_icon_widget_impl::kHintAlpha)));
    return c;
}

QFont SetIconWidget::textFont() const { return TextStyle{QColor(), set_icon_widget_impl::kTextSize, 400}.font(); }

QSize SetIconWidget::contentSize() const {
    using namespace set_icon_widget_impl;
    if (showsPicture()) return {kPicture, kPicture};
    if (_o.icon && _o.icon->isEmpty()) return {kFaceBox, kFaceBox};
    const QFontMetrics fm(textFont());
    // The box of 32 is a minimum. A text 50 wide and 28 high takes 50 x 32, and sizeHint makes
    // that 74 x 56 with the default padding of 12.
    return {std::max(kFaceBox, fm.horizontalAdvance(*_o.icon)), std::max(kFaceBox, fm.height())};
}

QSize SetIconWidget::sizeHint() const {
    const QSize c = contentSize();
    return {c.width() + _o.padding.left() + _o.padding.right(), c.height() + _o.padding.top() + _o.padding.bottom()};
}

void SetIconWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath bg;
    bg.addRoundedRect(QRectF(rect()), set_icon_widget_impl::kRadius, set_icon_widget_impl::kRadius);
    p.fillPath(bg, shownBackground());
    const QRectF inner = QRectF(rect()).marginsRemoved(QMarginsF(_o.padding));
    if (showsPicture()) {
        // The tint is the colour at its own strength, not the faded one of the background.
        const QColor tint = _o.color.value_or(AppTheme::current().hintColor);
        const QImage img = category_picture::picture(shownIcon(), set_icon_widget_impl::kPicture, tint,
                                                     devicePixelRatioF(), this, [this] { update(); });
        // Without an image only the background is painted; the callback passed above asks for
        // another paint, which looks the picture up again.
        if (!img.isNull()) {
            // From device to logical pixels: an image 48 pixels wide with a ratio of 2 is drawn 24
            // wide.
            const QSizeF s = QSizeF(img.size()) / img.devicePixelRatio();
            p.drawImage(
                QRectF(inner.center().x() - s.width() / 2, inner.center().y() - s.height() / 2, s.width(), s.height()),
                img);
        }
        return;
    }
    p.setFont(textFont());
    p.setPen(AppTheme::current().bodyLarge.color);
    // Without clipping, a glyph larger than the inner box runs into the padding instead of being
    // cut.
    p.drawText(inner, Qt::AlignCenter | Qt::TextDontClip, shownIcon());
}
