#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <functional>
#include <optional>

class QPainter;
class QRectF;

// The category cells: a round icon with the name below it.
namespace category_item {

int getCategoryIconSize();
double getCategoryTextSize();
// Selected: the selected colour (the theme's secondary colour when none); else the hint colour
// at 10 %.
QColor getCategoryIconBgColor(bool selected, const std::optional<QColor>& selectedColor);
// Selected: white; else the title text colour in the dark theme, the small body colour in the
// light one.
QColor getCategoryIconColor(bool selected);
QColor getCategoryNameColor(bool selected, const std::optional<QColor>& selectedColor);

struct CellLook {
    QString name;
    QString icon;
    bool selected = false;
    std::optional<QColor> selectedColor;
    int iconSize = 34;
};
// Height of a cell: the circle, 2 px, one line of the name.
int cellHeight(int iconSize);
// Draws a cell's name on one line at the top of rect, centred: a name wider than the cell is drawn
// smaller, down to 9 px, and only below that cut with an ellipsis (told to the cut-text watcher).
void paintCellName(QPainter& p, const QRectF& rect, const QString& name, const QColor& color);
// Draws a cell centred in rect; picture is the icon's image (null: the icon text, or the name's
// first character when there is no icon).
void paintCategoryCell(QPainter& p, const QRectF& rect, const CellLook& look, const QImage& picture);

struct ItemBaseOptions {
    int iconSize = 34;
};
QWidget* buildCategoryItemBase(const QWidget* context, const QString& name, const std::optional<QString>& icon,
                               bool selected, const std::optional<QColor>& selectedColor, std::function<void()> onTap,
                               const ItemBaseOptions& o = {});

} // namespace category_item

// The cell built by buildCategoryItemBase: pressed by a click, Space or Enter.
class CategoryItemBase : public PressableWidget {
    Q_OBJECT
public:
    explicit CategoryItemBase(category_item::CellLook look, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    category_item::CellLook _look;
};
