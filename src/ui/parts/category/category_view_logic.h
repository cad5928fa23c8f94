#pragma once

#include "bean/category.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// Rules of the category views and the chooser, without widgets.
namespace category_view_logic {

inline constexpr int kBillIconSize = 28;
inline constexpr double kBadgeShare = 0.4;
inline constexpr double kPictureShare = 0.6;
inline constexpr double kBillIconBgAlpha = 0.08;

// The resource-host path ("app/cate_default_transfer.svg") of the bill types that show an
// image of their own; none for the others, which show their category's icon.
std::optional<QString> billTypeImage(int billType);
// The picture a bill row shows: the bill type's image address on the resource host, else the
// category's icon (empty without a category).
QString billIconOf(const std::optional<Category>& category, int billType);

// Chooser modes.
enum Mode { firstLevelOnly = 1, withSubCategories = 2 };
// The rows of the chooser over a tree: first-level categories not excluded; in mode 2 each
// first-level category's sub-categories that are not excluded right behind it (also when the
// parent itself is excluded).
QList<Category> filterForChooser(const QList<Category>& tree, const QList<qint64>& excluded, int mode);
// Left inset of a chooser row's content: 16 for a first-level category, 16 + 34 + 12 below one.
int chooserIndent(const Category& c);

// The layout class of a window, as the views ask it.
struct LayoutClass {
    bool desktop = false;
    bool tablet = false;
    bool smallPhone = false;
    bool landscape = false;
    bool mobile = false;
};
// Columns of the manager's sub-category grid: 12 on desktop widths, 6 on tablets, else 5.
int subGridColumns(const LayoutClass& l);

// The icon grid of the category form, by layout class.
struct IconGridLayout {
    int columns;
    int gridShares;   // the group list takes one share
    double cellRatio; // width to height
    int iconSize;
};
IconGridLayout iconGridLayout(const LayoutClass& l);

} // namespace category_view_logic
