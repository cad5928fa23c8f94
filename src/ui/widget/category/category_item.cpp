/*
 * Lays out and paints a category cell: a disc with a picture or short text, and the name beneath
 * it. The free functions hold the shared sizes, colours and drawing, so they work on any painter
 * without a widget. CategoryItemBase measures itself with the same font and height rule, fetches
 * the picture, and paints the press backdrop, the cell and the focus ring in that order.
 */
#include "ui/widget/category/category_item.h"
#include "ui/base/accessibility.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/category/category_picture.h"
#include "utils/functions.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace category_item_impl {
constexpr double kPictureShare = 0.6;
constexpr double kUnselectedBgAlpha = 0.10;
constexpr double kPressedAlpha = 0.08;
constexpr int kNameGap = 2;
constexpr int kPressRadius = 8;
constexpr int kMinNamePixels = 9;
} // namespace category_item_impl

namespace category_item {

int getCategoryIconSize() { return 34; }
double getCategoryTextSize() { return metrics::font::caption; }

QColor getCategoryIconBgColor(bool selected, const std::optional<QColor>& selectedColor) {
    const ThemeData& t = AppTheme::current();
    if (selected) return selectedColor.value_or(t.scheme.secondary);
    QColor c = t.hintColor;
    // The share multiplies the hint colour's own alpha: a hint at 0.6 gives a disc at 0.06.
    c.setAlphaF(float(c.alphaF() * category_item_impl::kUnselectedBgAlpha));
    return c;
}

QColor getCategoryIconColor(bool selected) {
    const ThemeData& t = AppTheme::current();
    if (selected) return Qt::white;
    return t.isDark() ? t.titleMedium.color : t.bodySmall.color;
}

QColor getCategoryNameColor(bool selected, const std::optional<QColor>& selectedColor) {
    const ThemeData& t = AppTheme::current();
    if (selected) return selectedColor.value_or(t.scheme.secondary);
    return t.titleMedium.color;
}

// The height is the disc, the gap and one text line: 34 + 2 + a line of 14 gives 50.
// paintCategoryCell() stacks the same three parts, so the two must change together.
int cellHeight(int iconSize) {
    const QFontMetrics fm(TextStyle{QColor(), getCategoryTextSize(), std::nullopt}.font());
    return iconSize + category_item_impl::kNameGap + fm.height();
}

void paintCellName(QPainter& p, const QRectF& rect, const QString& name, const QColor& color) {
    QFont f = TextStyle{QColor(), getCategoryTextSize(), std::nullopt}.font();
    // The name shrinks a pixel at a time until it fits or reaches the smallest size. From 12 it
    // tries 11 and 10 and stops at 9; what is still too wide there is cut with an ellipsis.
    while (f.pixelSize() > category_item_impl::kMinNamePixels &&
           QFontMetricsF(f, p.device()).horizontalAdvance(name) > rect.width())
        f.setPixelSize(f.pixelSize() - 1);
    const QString shown = QFontMetricsF(f, p.device()).elidedText(name, Qt::ElideRight, rect.width());
    // Only a name that was really shortened is noted, along with its full text.
    if (shown != name) noteCutText(p, rect.toAlignedRect(), name);
    p.save();
    p.setFont(f);
    p.setPen(color);
    p.drawText(rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shown);
    p.restore();
}

void paintCategoryCell(QPainter& p, const QRectF& rect, const CellLook& look, const QImage& picture) {
    using namespace category_item_impl;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QFont nameFont = TextStyle{QColor(), getCategoryTextSize(), std::nullopt}.font();
    const QFontMetricsF fm(nameFont);
    const double total = look.iconSize + kNameGap + fm.height();
    // The block is centred vertically: a height of 70 and a total of 50 start it 10 down. In a
    // cell that is too low it starts at the top edge instead of above it.
    const double top = rect.top() + std::max(0.0, (rect.height() - total) / 2);
    const QRectF circle(rect.center().x() - look.iconSize / 2.0, top, look.iconSize, look.iconSize);
    p.setPen(Qt::NoPen);
    p.setBrush(getCategoryIconBgColor(look.selected, look.selectedColor));
    p.drawEllipse(circle);

    const QColor fg = getCategoryIconColor(look.selected);
    if (!picture.isNull()) {
        // The image is measured in logical pixels, so one of 40 pixels at a ratio of 2 is drawn 20
        // wide and stays sharp.
        const QSizeF s = QSizeF(picture.size()) / picture.devicePixelRatio();
        const QRectF target(circle.center().x() - s.width() / 2, circle.center().y() - s.height() / 2, s.width(),
                            s.height());
        p.drawImage(target, picture);
    } else {
        // Without a picture the disc shows the icon string itself if it is of the text kind,
        // otherwise a character taken from the name.
        const bool asText = category_picture::kindOf(look.icon) == category_picture::Kind::text;
        const QString text = asText ? look.icon : functions::getCategoryFirstChar(look.name);
        // The font scales with the disc: for 34 the icon text gets 15.3 and the bolder name
        // character 13.6.
        QFont f = TextStyle{QColor(), look.iconSize * (asText ? 0.45 : 0.4), asText ? 400 : 700}.font();
        p.setFont(f);
        p.setPen(fg);
        const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, circle.width());
        p.drawText(circle, Qt::AlignCenter, shown);
    }

    // The line height comes from the unshrunk font, so names that had to shrink keep the same
    // space as the others.
    const QRectF nameRect(rect.left(), circle.bottom() + kNameGap, rect.width(), fm.height());
    paintCellName(p, nameRect, look.name, getCategoryNameColor(look.selected, look.selectedColor));
    p.restore();
}

QWidget* buildCategoryItemBase(const QWidget*, const QString& name, const std::optional<QString>& icon, bool selected,
                               const std::optional<QColor>& selectedColor, std::function<void()> onTap,
                               const ItemBaseOptions& o) {
    // The cell is made without a parent, so the caller has to place it in a layout or own it.
    // Without an action nothing is connected to its click.
    auto* cell = new CategoryItemBase({name, icon.value_or(QString()), selected, selectedColor, o.iconSize});
    if (onTap) QObject::connect(cell, &QAbstractButton::clicked, cell, [f = std::move(onTap)] { f(); });
    return cell;
}

} // namespace category_item

CategoryItemBase::CategoryItemBase(category_item::CellLook look, QWidget* parent)
    : PressableWidget(parent), _look(std::move(look)) {
    setObjectName(QStringLiteral("categoryItem"));
    setRing({.radius = double(category_item_impl::kPressRadius)});
    // The name is painted rather than set as button text, so screen readers must be given it
    // separately.
    setAccessibleName(_look.name);
    kit::setAccessibleSelected(this, _look.selected); // the chosen one reads as selected
    setToolTip(_look.name);
    AppTheme::watch(this, [this] { update(); });
}

QSize CategoryItemBase::sizeHint() const {
    const QFontMetrics fm(TextStyle{QColor(), category_item::getCategoryTextSize(), std::nullopt}.font());
    // The width asks for the whole name at full size; shrinking and cutting begin when the layout
    // gives less.
    const int w = std::max(_look.iconSize, fm.horizontalAdvance(_look.name)) + 2 * metrics::space::xs;
    return {w, category_item::cellHeight(_look.iconSize) + 2 * metrics::space::xs};
}

void CategoryItemBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown() || hasFocus()) {
        QColor c = AppTheme::current().hintColor;
        // Focus alone gives an alpha of 0.08, a press doubles it to 0.16. This replaces the hint
        // colour's own alpha instead of scaling it.
        c.setAlphaF(float(category_item_impl::kPressedAlpha * (isDown() ? 2 : 1)));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), category_item_impl::kPressRadius, category_item_impl::kPressRadius);
        p.fillPath(path, c);
    }
    const QColor tint = category_item::getCategoryIconColor(_look.selected);
    // The picture takes 0.6 of the disc, cut to whole pixels: 34 gives 20.
    const int px = int(_look.iconSize * category_item_impl::kPictureShare);
    // The callback requests another paint, which asks for the picture again; whenever the image is
    // null, the cell falls back to text.
    const QImage img = category_picture::picture(_look.icon, px, tint, devicePixelRatioF(), this, [this] { update(); });
    category_item::paintCategoryCell(p, QRectF(rect()), _look, img);
    // The ring comes last so that the disc and the backdrop cannot cover it.
    paintFocusRing(p);
}
