#pragma once

#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class ElidedLabel;

struct ZVListTileOptions {
    QWidget* leading = nullptr; // followed by a 12 px gap
    std::optional<QString> title;
    std::optional<QString> subTitle;
    QWidget* trailing = nullptr;
    QWidget* titleWidget = nullptr; // replaces the title text
    std::optional<ShapeBorder> shape;
    std::optional<QColor> backgroundColor; // the card colour when absent
    std::function<void()> onTap;
};

// The card-coloured list row: leading view, title (and subtitle), trailing view. Vertical
// padding 8 next to a switch or under a subtitle, else 12; the sides half the list-row padding.
class ZVListTile : public ZVTapRow {
    Q_OBJECT
public:
    using Options = ZVListTileOptions;
    explicit ZVListTile(Options o, QWidget* parent = nullptr);

    QMargins padding() const;
    QWidget* trailing() const { return _o.trailing; }

private:
    Options _o;
    QWidget* _title = nullptr;
    ElidedLabel* _titleLabel = nullptr;
    QLabel* _sub = nullptr;
};
