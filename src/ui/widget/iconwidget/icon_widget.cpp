/*
 * Shows an icon tile whose content is settled once, in the constructor. The icon text decides
 * which single child is built: a network image, a fallback face or a text label. Just one of
 * _image and _emoji is therefore set, and shownBackground tells the cases apart by _image. Since
 * the child is not replaced later, another icon needs a new widget.
 */
#include "ui/widget/iconwidget/icon_widget.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "utils/core_ports.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace icon_widget_impl {
constexpr int kPadding = 8, kImage = 24, kFallbackBox = 32, kRadius = 12;
constexpr double kFallbackSize = 24;
constexpr double kTintAlpha = 0.15;

class FallbackFace : public QWidget {
public:
    explicit FallbackFace(QString text) : _text(std::move(text)) {
        setObjectName(QStringLiteral("iconWidgetFallback"));
        // The fixed square keeps the layout from following the font's metrics.
        setFixedSize(kFallbackBox, kFallbackBox);
        setFont(TextStyle{QColor(), kFallbackSize, std::nullopt}.font());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextDontClip, _text);
    }

private:
    QString _text;
};
} // namespace icon_widget_impl

IconWidget::IconWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("iconWidget"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _icon = _o.icon ? *_o.icon : ports::resUrl(QStringLiteral("cate_phone.png"));
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(icon_widget_impl::kPadding, icon_widget_impl::kPadding, icon_widget_impl::kPadding,
                          icon_widget_impl::kPadding);
    // Only the first four letters count, and only in lower case; whatever follows them, the text
    // is taken as a picture address.
    if (_icon.startsWith(QLatin1String("http"))) {
        _image = new NetworkImageWrapper(
            {.url = _icon, .width = icon_widget_impl::kImage, .height = icon_widget_impl::kImage});
        l->addWidget(_image, 0, Qt::AlignCenter);
    } else {
        if (_icon.isEmpty()) {
            // The fallback face: drawn centred in its box, whatever the emoji font's line height.
            _emojiText = QStringLiteral("\U0001F60A");
            _emoji = new icon_widget_impl::FallbackFace(_emojiText);
        } else {
            _emojiText = _icon;
            auto* label = new QLabel(_icon);
            // By default QLabel guesses the format and could render an icon text as markup; plain
            // text shows it literally.
            label->setTextFormat(Qt::PlainText);
            label->setObjectName(QStringLiteral("iconWidgetEmoji"));
            label->setAlignment(Qt::AlignCenter);
            _emoji = label;
        }
        l->addWidget(_emoji, 0, Qt::AlignCenter);
    }
    // The background may come from the theme's hint colour, which paintEvent reads again on each
    // repaint.
    AppTheme::watch(this, [this] { update(); });
}

QColor IconWidget::shownBackground() const {
    QColor c = _o.color.value_or(AppTheme::current().hintColor);
    // Behind a picture the colour keeps its full strength. Behind an emoji its own alpha is
    // scaled, so an opaque colour ends at 0.15 and one at half alpha at 0.075.
    if (!_image) c.setAlphaF(float(c.alphaF() * icon_widget_impl::kTintAlpha));
    return c;
}

void IconWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(this, {.bgColor = shownBackground(), .cornerSize = icon_widget_impl::kRadius}).paint(p, QRectF(rect()));
}
