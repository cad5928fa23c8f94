#pragma once

#include "bean/category.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QList>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QPainter;
class QRectF;

// The category views every screen shows: the round icon, the select cell, the chooser row and
// the icon of bill rows, each also as a paint routine for painted lists.
namespace category_item {

struct IconViewOptions {
    int size = 34;
    bool selected = false;
    std::optional<QColor> selectedColor;
    bool withBackground = true;
    bool withBadge = false; // the sub-category mark at the bottom right
};
// Paints the round icon into the square box: background, picture (or the name's first
// character), badge. picture is the tinted image (null: draw the character).
void paintCategoryIcon(QPainter& p, const QRectF& box, const QString& name, const QString& icon,
                       const IconViewOptions& o, const QImage& picture);
// The tinted picture of an icon for a box of size; asks the image cache when not in memory and
// calls onReady (while receiver lives) when it arrives.
QImage iconPicture(const QString& icon, int size, const QColor& tint, double dpr, const QObject* receiver,
                   const std::function<void()>& onReady);

QWidget* buildCategoryIconView(const QString& name, const std::optional<QString>& icon, const IconViewOptions& o = {});

struct SelectOptions {
    std::optional<Category> subCategory; // shows "name-sub" with the sub-category's icon
    bool withBackground = true;
    int iconSize = 34;
};
// A select cell: icon over name; the badge when the category has sub-categories.
QWidget* buildCategoryItemForSelect(int position, const Category& c, bool selected,
                                    std::function<void(const Category&, int)> onTap,
                                    const std::optional<QColor>& selectedColor, const SelectOptions& o = {});

// One chooser row as a widget (short lists); ChooseCategoryRowDelegate paints the same row.
QWidget* buildCategoryItemForChooseSheet(const Category& c, std::function<void(const Category&)> onTap);

// Bill rows: the icon of a bill (type images for transfers, debts, interest, packs) on the bill
// type's colour at 8 %.
void paintCategoryIconInBill(QPainter& p, const QRectF& box, const std::optional<Category>& c, int billType,
                             const QWidget* context);
// Paints the bill-list icon centred in rect when showIcon (the per-user "billshowicon" switch);
// false, painting nothing, when not: the caller then paints the bill type's dot.
bool paintCategoryIconInBillList(QPainter& p, const QRect& rect, const std::optional<Category>& c, int billType,
                                 bool showIcon, const QWidget* context);

} // namespace category_item

// The round icon of buildCategoryIconView.
class CategoryIconView : public QWidget {
    Q_OBJECT
public:
    CategoryIconView(QString name, QString icon, category_item::IconViewOptions o, QWidget* parent = nullptr);
    void setCategory(const QString& name, const QString& icon);
    QSize sizeHint() const override { return {_o.size, _o.size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
    QString _icon;
    category_item::IconViewOptions _o;
};

// The select cell of buildCategoryItemForSelect: pressed by a click, Space or Enter.
class CategorySelectCell : public PressableWidget {
    Q_OBJECT
public:
    CategorySelectCell(QString name, QString icon, category_item::IconViewOptions o, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _name;
    QString _icon;
    category_item::IconViewOptions _o;
};

// The icon of one bill (CategoryIconWidgetInBill) and its bill-list form, which shows the icon
// only while the "billshowicon" switch is on (the row's owner passes it).
class CategoryIconWidgetInBill : public QWidget {
    Q_OBJECT
public:
    CategoryIconWidgetInBill(std::optional<Category> c, int billType, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<Category> _c;
    int _billType;
};

// Painted chooser rows over a model whose DisplayRole is the name, IconRole the icon and
// LevelRole the level (1 or 2).
class ChooseCategoryRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1, LevelRole };
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
