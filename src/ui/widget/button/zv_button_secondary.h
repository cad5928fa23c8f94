/*
 * Declares a tinted button whose own part is its colour; callers choose the size by using either
 * the public constructor or small(), which share the private one.
 */
#pragma once

#include "ui/widget/button/abs_zv_colored_button.h"

// The tinted button in the theme's secondary colour.
class ZVSecondaryButton : public AbsZVColoredButton {
    Q_OBJECT
public:
    ZVSecondaryButton(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);
    static ZVSecondaryButton* small(const QString& title, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    QColor colorOf(const ThemeData& t) const override;

private:
    ZVSecondaryButton(Options o, QWidget* parent);
};
