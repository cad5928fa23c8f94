#pragma once

#include "ui/widget/button/abs_zv_button.h"

struct ThemeData;

// A button tinted with one colour of the theme: the colour at 15 % behind a label in the colour.
// Small: the small body size and at least 56 x 28.
class AbsZVColoredButton : public AbsZVButton {
    Q_OBJECT
public:
    using AbsZVButton::AbsZVButton;

protected:
    virtual QColor colorOf(const ThemeData& t) const = 0;
    Look look() const override;
};
