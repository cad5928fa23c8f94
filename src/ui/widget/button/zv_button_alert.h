/*
 * Declares a tinted button that supplies just its colour; the public constructor gives the normal
 * size, small() the small one, both through the private constructor.
 */
#pragma once

#include "ui/widget/button/abs_zv_colored_button.h"

// The tinted button in the theme's error colour.
class ZVAlertButton : public AbsZVColoredButton {
    Q_OBJECT
public:
    ZVAlertButton(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
    static ZVAlertButton* small(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    QColor colorOf(const ThemeData& t) const override;

private:
    ZVAlertButton(Options o, QWidget* parent);
};
