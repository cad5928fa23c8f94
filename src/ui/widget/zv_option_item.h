#pragma once

#include "ui/widget/listtile/zv_tap_row.h"

#include <functional>
#include <optional>

class QLabel;
class ElidedLabel;

struct OptionItemOptions {
    std::optional<BoxDecoration> decoration; // else the card colour with a bottom line
    std::function<void()> onTap;
    std::optional<QString> subTitle;
};

// An option row: the title (and a subtitle when not empty), an 8 px gap and the trailing view;
// 16 on the sides, 12 above and below.
class OptionItem : public ZVTapRow {
    Q_OBJECT
public:
    OptionItem(const QString& title, QWidget* trailing, OptionItemOptions o = {}, QWidget* parent = nullptr);

    ElidedLabel* titleLabel() const { return _title; }
    QLabel* subTitleLabel() const { return _sub; }

private:
    OptionItemOptions _o;
    ElidedLabel* _title = nullptr;
    QLabel* _sub = nullptr;
};
