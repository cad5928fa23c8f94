#pragma once

#include "ui/widget/zv_chip.h"

#include <functional>

// The selectable chip of the filter panels: bold in the accent on a faint accent face when
// selected, else plain on the canvas colour (or in the hint colour). It never changes its own
// state: the owner sets it again after a tap.
class FilterDatePeriodButton : public ZVChip {
    Q_OBJECT
public:
    struct Options {
        QString title;
        bool isSelected = false;
        std::function<void()> onTap;
        bool hintWhenUnselected = false;
    };
    explicit FilterDatePeriodButton(Options o, QWidget* parent = nullptr);

    void setSelected(bool selected) { setMarked(selected); }
    bool isSelected() const { return isMarked(); }
    void setTitle(const QString& title);
};
