/*
 * Paints category icons and builds the select cells, chooser rows and bill icons around them. The
 * painting sits in free functions, so a widget row and a delegate row of the chooser look the
 * same. Each paint asks iconPicture() for the picture and passes a callback that repaints the
 * asker; as long as there is no picture, a text icon or the first character of the name is drawn
 * instead. Colours are read from the theme while painting, so the widgets answer a theme change
 * with an update().
 */
#include "ui/parts/category/category_views.h"
#include "ui/base/accessibility.h"

#include "ui/base/base.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/category/category_view_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/button/pressable_widget.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/category/category_picture.h"
#include "ui/widget/list/row_painter.h"
#include "utils/functions.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

namespace category_views {

constexpr int kNameGap = 2;
constexpr int kPressRadius = 8;
constexpr double kPressedAlpha = 0.08;
constexpr const char* kBadgeAsset = "ic_category_more.png";

// A cell's preferred width, the place of its circle and its name line are all measured with this
// font, so they move together when the text size changes.
QFont nameFont() { return TextStyle{QColor(), category_item::getCategoryTextSize(), std::nullopt}.font(); }

// The circle of a cell's icon inside the cell's rect, as paintCategoryCell places it.
QRectF cellCircle(const QRectF& rect, int iconSize) {
    const QFontMetricsF fm(nameFont());
    // Icon, gap and name are centred as one block. In a cell 90 high with an icon of 42 and a text
    // height of 16 the block is 60 high, so the circle starts 15 below the top. The max() keeps a
    // block taller than its cell at the top edge instead of moving it above.
    const double total = iconSize + kNameGap + fm.height();
    const double top = rect.top() + std::max(0.0, (rect.height() - total) / 2);
    return {rect.center().x() - iconSize / 2.0, top, double(iconSize), double(iconSize)};
}

void paintPressed(QPainter& p, const QRectF& rect, bool down) {
    QColor c = AppTheme::current().hintColor;
    // A press doubles the tint: 0.16 while down, 0.08 for focus alone.
    c.setAlphaF(float(kPressedAlpha * (down ? 2 : 1)));
    QPainterPath path;
    path.addRoundedRect(rect, kPressRadius, kPressRadius);
    p.fillPath(path, c);
}

constexpr int kRowIcon = 34;
constexpr int kRowIconGap = 12;

// Used by both ChooseRow and the delegate, so the two forms of a row keep the same height.
int chooseRowHeight() { return kRowIcon + 2 * metrics::space::s; }

// One chooser row: card colour, the icon at the level's indent, the name, a hairline below.
void paintChooseRow(QPainter& p, const QRect& rect, const QString& name, const QString& icon, int level,
                    const QImage& picture, bool hover) {
    const ThemeData& t = AppTheme::current();
    p.save();
    rowpaint::card(p, QRectF(rect), {});
    // The tint goes over the card and under the icon and name, which keep their full colour.
    if (hover) {
        QColor h = t.hintColor;
        h.setAlphaF(float(kPressedAlpha));
        p.fillRect(rect, h);
    }
    // chooserIndent() takes a category, while this function knows just the level. The parent id is
    // set to agree with it, so both fields describe the same level: 2 is indented by 62, a
    // first-level row by 16.
    Category probe;
    probe.level = level;
    probe.parentId = level == 2 ? 1 : -1;
    const int left = rect.left() + category_view_logic::chooserIndent(probe);
    // QRect::center() gives the index of a pixel, whose middle lies half a pixel further on.
    const QRectF box(left, rect.center().y() - kRowIcon / 2.0 + 0.5, kRowIcon, kRowIcon);
    category_item::paintCategoryIcon(p, box, name, icon, {.size = kRowIcon}, picture);
    // The name runs from 12 pixels after the icon to the right margin. In a very narrow row that
    // width would turn negative, so it stops at 0.
    const QRect text(int(box.right()) + kRowIconGap, rect.top(),
                     std::max(0, rect.right() - metrics::space::l - int(box.right()) - kRowIconGap), rect.height());
    rowpaint::titleSubtitle(p, text, name, QString());
    rowpaint::divider(p, QRectF(rect));
    p.restore();
}

// The widget form of a chooser row.
class ChooseRow : public PressableWidget {
public:
    explicit ChooseRow(Category c) : _c(std::move(c)) {
        setObjectName(QStringLiteral("chooseCategoryRow"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(_c.name.value_or(QString()));
        // With this attribute Qt repaints the row when the pointer enters or leaves, which the
        // hover tint in paintEvent() relies on.
        setAttribute(Qt::WA_Hover);
        AppTheme::watch(this, [this] { update(); });
    }
    QSize sizeHint() const override { return {metrics::size::minSheetWidth, chooseRowHeight()}; }
    QSize minimumSizeHint() const override { return {kRowIcon * 2, chooseRowHeight()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QString icon = _c.icon.value_or(QString());
        const QImage img = category_item::iconPicture(icon, kRowIcon, category_item::getCategoryIconColor(false),
                                                      devicePixelRatioF(), this, [this] { update(); });
        // A category without a level is drawn as first-level. Focus and press get the same tint as
        // hover.
        paintChooseRow(p, rect(), _c.name.value_or(QString()), icon, _c.level.value_or(1), img,
                       underMouse() || hasFocus() || isDown());
    }

private:
    Category _c;
};

} // namespace category_views

namespace category_item {

QImage iconPicture(const QString& icon, int size, const QColor& tint, double dpr, const QObject* receiver,
                   const std::function<void()>& onReady) {
    // The picture takes 0.6 of the circle and is cut to whole pixels: a size of 34 gives 20.4, so
    // 20. This is a logical size; dpr travels along separately.
    const int px = int(size * category_view_logic::kPictureShare);
    return category_picture::picture(icon, px, tint, dpr, receiver, onReady);
}

void paintCategoryIcon(QPainter& p, const QRectF& box, const QString& name, const QString& icon,
                       const IconViewOptions& o, const QImage& picture) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The circle takes the shorter side and sits in the middle, so a box that is not square does
    // not stretch it.
    const double d = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    if (o.withBackground) {
        p.setPen(Qt::NoPen);
        p.setBrush(getCategoryIconBgColor(o.selected, o.selectedColor));
        p.drawEllipse(circle);
    }
    const QColor fg = getCategoryIconColor(o.selected);
    if (!picture.isNull()) {
        // size() counts device pixels. Divided by the ratio, a picture of 40 pixels at ratio 2 is
        // drawn 20 wide, centred in the circle.
        const QSizeF s = QSizeF(picture.size()) / picture.devicePixelRatio();
        p.drawImage(
            QRectF(circle.center().x() - s.width() / 2, circle.center().y() - s.height() / 2, s.width(), s.height()),
            picture);
    } else {
        // Without a picture, a text icon is drawn as it is at 0.45 of the diameter in normal
        // weight; otherwise the first character of the name at 0.4 in bold. A circle of 34 gives
        // font sizes of 15.3 and 13.6.
        const bool asText = category_picture::kindOf(icon) == category_picture::Kind::text;
        const QString text = asText ? icon : functions::getCategoryFirstChar(name);
        const QFont f = TextStyle{QColor(), d * (asText ? 0.45 : 0.4), asText ? 400 : 700}.font();
        p.setFont(f);
        p.setPen(fg);
        p.drawText(circle, Qt::AlignCenter, QFontMetricsF(f).elidedText(text, Qt::ElideRight, circle.width()));
    }
    if (o.withBadge) {
        // The badge sits in the lower right corner of the circle's bounding square; a circle of 34
        // gives a badge of 13.6. A disc in the card colour goes down first to set the mark off
        // from the icon beneath.
        const double b = d * category_view_logic::kBadgeShare;
        const QRectF badge(circle.right() - b, circle.bottom() - b, b, b);
        QPainterPath path;
        path.addRoundedRect(badge, b / 2, b / 2);
        p.fillPath(path, AppTheme::current().cardColor);
        const QColor tint =
            o.selected ? o.selectedColor.value_or(AppTheme::current().scheme.secondary) : AppTheme::current().hintColor;
        // The mark is rendered in device pixels to stay sharp. It needs no ratio of its own, since
        // drawing it into the badge rectangle scales it to fit.
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        QImage mark = IconSet::renderAsset(QString::fromLatin1(category_views::kBadgeAsset),
                                           QSize(int(b * dpr), int(b * dpr)), tint);
        if (!mark.isNull()) p.drawImage(badge, mark);
    }
    p.restore();
}

// The view is created without a parent, so the caller has to place it in a layout or own it.
QWidget* buildCategoryIconView(const QString& name, const std::optional<QString>& icon, const IconViewOptions& o) {
    return new CategoryIconView(name, icon.value_or(QString()), o);
}

QWidget* buildCategoryItemForSelect(int position, const Category& c, bool selected,
                                    std::function<void(const Category&, int)> onTap,
                                    const std::optional<QColor>& selectedColor, const SelectOptions& o) {
    QString name = c.name.value_or(QString());
    QString icon = c.icon.value_or(QString());
    // With a sub-category the cell shows "Parent-Sub" and the sub-category's icon. The badge still
    // depends on the parent's sub-categories, and a tap still reports the parent.
    if (o.subCategory) {
        name += QLatin1Char('-') + o.subCategory->name.value_or(QString());
        icon = o.subCategory->icon.value_or(QString());
    }
    IconViewOptions look{.size = o.iconSize,
                         .selected = selected,
                         .selectedColor = selectedColor,
                         .withBackground = o.withBackground,
                         .withBadge = c.getSubListCount() > 0};
    auto* cell = new CategorySelectCell(name, icon, look);
    // The handler keeps its own copy of the category, so the caller's may go away. With the cell
    // as context, the connection ends with it.
    if (onTap)
        QObject::connect(cell, &QAbstractButton::clicked, cell,
                         [c, position, f = std::move(onTap)] { f(c, position); });
    return cell;
}

// Gives the widget form of a chooser row. As with the select cell, the category is copied into the
// handler, and without onTap the row is not connected.
QWidget* buildCategoryItemForChooseSheet(const Category& c, std::function<void(const Category&)> onTap) {
    auto* row = new category_views::ChooseRow(c);
    if (onTap) QObject::connect(row, &QAbstractButton::clicked, row, [c, f = std::move(onTap)] { f(c); });
    return row;
}

// Paints a bill's icon in the colour of its bill type: the picture or text in full colour, the
// circle behind it at an opacity of 0.08. Unlike paintCategoryIcon(), it has no selected state or
// badge.
void paintCategoryIconInBill(QPainter& p, const QRectF& box, const std::optional<Category>& c, int billType,
                             const QWidget* context) {
    const QColor billColor = getBillColor(context, billType);
    QColor bg = billColor;
    bg.setAlphaF(float(category_view_logic::kBillIconBgAlpha));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    const double d = std::min(box.width(), box.height());
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    p.drawEllipse(circle);
    const QString icon = category_view_logic::billIconOf(c, billType);
    const double dpr = context ? context->devicePixelRatioF() : 1.0;
    // update() is not const, hence the cast; it schedules a repaint and changes nothing else.
    // Without a context the ratio is 1, and a picture that comes later triggers no repaint.
    QWidget* receiver = const_cast<QWidget*>(context);
    // An empty icon asks for no picture and goes straight to the text below. For a circle of 28
    // the picture is int(16.8) = 16 wide.
    const QImage img = icon.isEmpty() ? QImage() : iconPicture(icon, int(d), billColor, dpr, receiver, [receiver] {
        if (receiver) receiver->update();
    });
    if (!img.isNull()) {
        const QSizeF s = QSizeF(img.size()) / img.devicePixelRatio();
        p.drawImage(
            QRectF(circle.center().x() - s.width() / 2, circle.center().y() - s.height() / 2, s.width(), s.height()),
            img);
    } else {
        const bool asText = category_picture::kindOf(icon) == category_picture::Kind::text;
        const QString text = asText ? icon : functions::getCategoryFirstChar(c ? c->name : std::nullopt);
        const QFont f = TextStyle{QColor(), d * 0.4, 700}.font();
        p.setFont(f);
        p.setPen(billColor);
        p.drawText(circle, Qt::AlignCenter, QFontMetricsF(f).elidedText(text, Qt::ElideRight, circle.width()));
    }
    p.restore();
}

bool paintCategoryIconInBillList(QPainter& p, const QRect& rect, const std::optional<Category>& c, int billType,
                                 bool showIcon, const QWidget* context) {
    // The result tells the caller whether an icon was painted; with icons off the painter is left
    // untouched.
    if (!showIcon) return false;
    const int s = category_view_logic::kBillIconSize;
    const QRectF box(rect.center().x() - s / 2.0 + 0.5, rect.center().y() - s / 2.0 + 0.5, s, s);
    paintCategoryIconInBill(p, box, c, billType, context);
    return true;
}

} // namespace category_item

CategoryIconView::CategoryIconView(QString name, QString icon, category_item::IconViewOptions o, QWidget* parent)
    : QWidget(parent), _name(std::move(name)), _icon(std::move(icon)), _o(o) {
    setFixedSize(_o.size, _o.size);
    setAccessibleName(_name);
    AppTheme::watch(this, [this] { update(); });
}

// Changes name and icon but neither size nor selection, which stay as given to the constructor.
// The new picture is asked for in the paint that update() schedules.
void CategoryIconView::setCategory(const QString& name, const QString& icon) {
    _name = name;
    _icon = icon;
    setAccessibleName(_name);
    update();
}

void CategoryIconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage img = category_item::iconPicture(_icon, _o.size, category_item::getCategoryIconColor(_o.selected),
                                                  devicePixelRatioF(), this, [this] { update(); });
    category_item::paintCategoryIcon(p, QRectF(rect()), _name, _icon, _o, img);
}

CategorySelectCell::CategorySelectCell(QString name, QString icon, category_item::IconViewOptions o, QWidget* parent)
    : PressableWidget(parent), _name(std::move(name)), _icon(std::move(icon)), _o(o) {
    setObjectName(QStringLiteral("categoryItem"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(_name);
    setToolTip(_name);
    // A click does not toggle the cell. Its selected look comes from the options, so the caller
    // shows a new choice by building new cells.
    setCheckable(false);
    // The chosen category reads as selected.
    kit::setAccessibleSelected(this, _o.selected);
    setRing({.radius = double(category_views::kPressRadius)});
    AppTheme::watch(this, [this] { update(); });
}

QSize CategorySelectCell::sizeHint() const {
    const QFontMetrics fm(category_views::nameFont());
    // The wider of icon and name decides, so that a long name is not squeezed at the preferred
    // size.
    const int w = std::max(_o.size, fm.horizontalAdvance(_name)) + 2 * metrics::space::xs;
    return {w, category_item::cellHeight(_o.size) + 2 * metrics::space::xs};
}

// The name is left out of the minimum width, so a layout may make the cell narrower than its name;
// the tooltip still gives the full text.
QSize CategorySelectCell::minimumSizeHint() const {
    return {_o.size + 2 * metrics::space::xs, category_item::cellHeight(_o.size) + 2 * metrics::space::xs};
}

void CategorySelectCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The tint goes down first, beneath icon and name, and the focus ring last, on top of
    // everything.
    if (isDown() || hasFocus()) category_views::paintPressed(p, QRectF(rect()), isDown());
    const QRectF circle = category_views::cellCircle(QRectF(rect()), _o.size);
    const QImage img = category_item::iconPicture(_icon, _o.size, category_item::getCategoryIconColor(_o.selected),
                                                  devicePixelRatioF(), this, [this] { update(); });
    category_item::paintCategoryIcon(p, circle, _name, _icon, _o, img);
    // The name line starts 2 pixels below the circle, with the gap and font height that
    // cellCircle() counted when it centred the block.
    const QRectF nameRect(0, circle.bottom() + category_views::kNameGap, width(),
                          QFontMetricsF(category_views::nameFont()).height());
    category_item::paintCellName(p, nameRect, _name,
                                 category_item::getCategoryNameColor(_o.selected, _o.selectedColor));
    paintFocusRing(p);
}

CategoryIconWidgetInBill::CategoryIconWidgetInBill(std::optional<Category> c, int billType, QWidget* parent)
    : QWidget(parent), _c(std::move(c)), _billType(billType) {
    AppTheme::watch(this, [this] { update(); });
}

QSize CategoryIconWidgetInBill::sizeHint() const {
    return {category_view_logic::kBillIconSize, category_view_logic::kBillIconSize};
}

// The icon fills the shorter side of the widget, so a layout that grants more than the hint of 28
// gets a larger icon.
void CategoryIconWidgetInBill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    category_item::paintCategoryIconInBill(p, QRectF(rect()), _c, _billType, this);
}

// The width is the one the view offers; only the height is the row's own.
QSize ChooseCategoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), category_views::chooseRowHeight()};
}

void ChooseCategoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    const QString icon = index.data(IconRole).toString();
    auto* list = qobject_cast<const QAbstractItemView*>(option.widget);
    // An item view shows its rows in the viewport, so a late picture has to update that widget;
    // updating the view itself would not repaint the rows.
    QWidget* view = list ? list->viewport() : const_cast<QWidget*>(option.widget);
    // The picture may arrive after the view has been destroyed; the guarded pointer is null then
    // and the callback does nothing.
    QPointer<QWidget> target(view);
    const QImage img =
        category_item::iconPicture(icon, category_views::kRowIcon, category_item::getCategoryIconColor(false),
                                   view ? view->devicePixelRatioF() : 1.0, view, [target] {
                                       if (target) target->update();
                                   });
    category_views::paintChooseRow(*painter, option.rect, index.data(Qt::DisplayRole).toString(), icon,
                                   index.data(LevelRole).toInt(), img,
                                   option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus));
}
