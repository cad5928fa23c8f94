#pragma once

#include "ui/theme/text_format.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class ArrowIndicatorRightWidget;

struct ListTileWithLongTrailingOptions {
    QString title;
    std::optional<QString> subTitle;
    std::optional<QString> trailingText;
    std::function<void()> onTap;
    std::optional<ShapeBorder> shape;
    std::optional<TextStyle> trailingStyle; // its colour also colours the chevron
    bool withDivider = false;
    QList<QWidget*> trailingWidgets;          // when not empty, in place of the text and chevron
    std::optional<TextFormat> titleFormat;    // the body text when absent
    std::optional<TextFormat> trailingFormat; // in place of trailingStyle; the chevron keeps the hint colour
    bool chevron = true;                      // the chevron after the trailing text
};

// A row with a title on the left and a long value on the right: the value is cut first; only
// when it is down to its ellipsis does the title give way too.
class ListTileWithLongTrailing : public ZVTapRow {
    Q_OBJECT
public:
    using Options = ListTileWithLongTrailingOptions;
    explicit ListTileWithLongTrailing(Options o, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return _title; }
    ElidedLabel* trailingLabel() const { return _trailing; }
    ArrowIndicatorRightWidget* chevron() const { return _chevron; }
    QMargins padding() const;

private:
    Options _o;
    ElidedLabel* _title = nullptr;
    ElidedLabel* _sub = nullptr;
    ElidedLabel* _trailing = nullptr;
    ArrowIndicatorRightWidget* _chevron = nullptr;
};
