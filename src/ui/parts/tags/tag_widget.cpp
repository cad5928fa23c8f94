/*
 * Measures tags and paints them as rounded chips, for the chip widgets here and for callers that
 * paint their own rows. The free functions do the work: lookOf gives the padding, radius and font
 * size, chipSize measures with them, and paintChip draws with the same values. The two widgets
 * take their size hints and their painting from these functions, so a change to a look reaches
 * layout and drawing together.
 */
#include "ui/parts/tags/tag_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>

namespace tag_paint {

namespace tag_widget_impl {
constexpr int kTinyGap = 2;
constexpr double kTintAlpha = 0.15;
constexpr double kBorderAlpha = 0.6;
} // namespace tag_widget_impl

// Size 1 gives the small look; every other value, an unknown one included, falls to the medium
// look.
Look lookOf(int size) {
    if (size == 1) return {2, 1, 2, 10};
    return {6, 2, 4, 13};
}

QFont fontOf(int size) {
    QFont f = ::fontOf(textformat::body);
    f.setPixelSize(int(lookOf(size).fontSize));
    return f;
}

// The padding counts on both sides and one pixel is spare. A 40 px name at size 2 gives 40 + 12 +
// 1 = 53 px, which leaves paintChip a 41 px text box, so the name is not cut at its natural size.
QSize chipSize(const Tag& tag, int size) {
    const Look l = lookOf(size);
    const QFontMetrics fm(fontOf(size));
    return {fm.horizontalAdvance(tag.name) + 2 * l.padH + 1, fm.height() + 2 * l.padV};
}

void paintChip(QPainter& p, const QRectF& rect, const Tag& tag, int size, int style) {
    using namespace tag_widget_impl;
    const Look l = lookOf(size);
    Tag copy = tag;
    const auto own = copy.getTagColor();
    // A tag without a colour of its own takes the theme's secondary colour, and a filled chip then
    // takes onSecondary for its text instead of white.
    const QColor c = own.value_or(AppTheme::current().scheme.secondary);
    QColor bg = Qt::transparent, fg = c;
    bool border = false;
    if (style == 3) {
        bg = c;
        fg = own ? QColor(Qt::white) : AppTheme::current().scheme.onSecondary;
    } else if (style == 4) {
        border = true;
    } else {
        bg = c;
        bg.setAlphaF(kTintAlpha);
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half pixel inset keeps the 1 px outline, which is centred on the path, inside rect.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), l.radius, l.radius);
    p.fillPath(path, bg);
    if (border) {
        QColor bc = c;
        bc.setAlphaF(kBorderAlpha);
        p.setPen(QPen(bc, 1));
        p.drawPath(path);
    }
    const QFont f = fontOf(size);
    p.setFont(f);
    p.setPen(fg);
    const QFontMetrics fm(f);
    const QRectF text = rect.adjusted(l.padH, l.padV, -l.padH, -l.padV);
    p.drawText(text, Qt::AlignCenter, fm.elidedText(tag.name, Qt::ElideRight, int(text.width())));
    p.restore();
}

int tinyRowWidth(const QList<Tag>& tags) {
    int w = 0;
    for (const Tag& t : tags)
        w += chipSize(t, 1).width() + tag_widget_impl::kTinyGap;
    return w;
}

int paintTinyRow(QPainter& p, const QRect& rect, const QList<Tag>& tags) {
    if (tags.isEmpty()) return 0;
    const int natural = tinyRowWidth(tags);
    // A row of 200 px content in 150 px gets the scale 0.75 for widths and gaps. Height and font
    // are not scaled, so the elision in paintChip takes up the lost width.
    const double scale = natural > rect.width() && natural > 0 ? double(rect.width()) / natural : 1.0;
    double x = rect.left();
    for (const Tag& t : tags) {
        const QSize s = chipSize(t, 1);
        const double w = std::max(1.0, s.width() * scale);
        const QRectF chip(x, rect.top() + (rect.height() - s.height()) / 2.0, w, s.height());
        paintChip(p, chip, t, 1, 2);
        x += w + tag_widget_impl::kTinyGap * scale;
    }
    return int(x - rect.left());
}

} // namespace tag_paint

TagWidget::TagWidget(Options o, QWidget* parent) : PressableWidget(parent), _o(std::move(o)) {
    setAccessibleName(_o.tag.name);
    setToolTip(_o.tag.name);
    setPressable(bool(_o.onTap));
    const int radius = tag_paint::lookOf(_o.size).radius;
    // The inset equals the margin that paintEvent removes, so the ring follows the chip and not
    // the widget's edge.
    setRing({.radius = double(radius), .inset = _o.margin.toMarginsF(), .style = {.width = 1, .dotted = true}});
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_o.onTap) _o.onTap();
    });
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize TagWidget::sizeHint() const {
    const QSize s = tag_paint::chipSize(_o.tag, _o.size);
    return {s.width() + _o.margin.left() + _o.margin.right(), s.height() + _o.margin.top() + _o.margin.bottom()};
}

QSize TagWidget::minimumSizeHint() const {
    const tag_paint::Look l = tag_paint::lookOf(_o.size);
    const QFontMetrics fm(tag_paint::fontOf(_o.size));
    // A chip may shrink to its padding plus two ellipses, but a short name keeps the minimum at
    // its natural width.
    return {std::min(sizeHint().width(), 2 * l.padH + fm.horizontalAdvance(QStringLiteral("…")) * 2),
            sizeHint().height()};
}

void TagWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = QRectF(rect()).marginsRemoved(_o.margin.toMarginsF());
    tag_paint::paintChip(p, r, _o.tag, _o.size, _o.style);
    paintFocusRing(p);
}

TagsLayoutTiny::TagsLayoutTiny(QList<Tag> tags, QWidget* parent) : QWidget(parent), _tags(std::move(tags)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize TagsLayoutTiny::sizeHint() const {
    if (_tags.isEmpty()) return {0, 0};
    // Chip height depends on the font and padding and not on the name, so the first tag stands for
    // the whole row.
    return {tag_paint::tinyRowWidth(_tags), tag_paint::chipSize(_tags.first(), 1).height()};
}

QSize TagsLayoutTiny::minimumSizeHint() const {
    if (_tags.isEmpty()) return {0, 0};
    // The zero width lets a layout squeeze the row, and paintTinyRow then scales the chips to what
    // is left.
    return {0, sizeHint().height()};
}

void TagsLayoutTiny::paintEvent(QPaintEvent*) {
    QPainter p(this);
    tag_paint::paintTinyRow(p, rect(), _tags);
}
