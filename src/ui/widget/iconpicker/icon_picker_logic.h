#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <functional>
#include <optional>

// The sixteen colours of the colour row, in order.
const QList<QColor>& iconPickerPalette();
// The entry of the palette equal to the colour by ARGB value; -1 for none or a colour outside it.
int iconPickerPaletteIndex(const std::optional<QColor>& color);

// The choice of the icon picker sheet: the icon and colour it started with until the user
// changes them; only Confirm hands them on.
class IconPickerLogic {
public:
    using ConfirmCallback = std::function<void(const std::optional<QString>& icon, const std::optional<QColor>& color)>;
    struct Options {
        std::optional<QString> icon;
        std::optional<QColor> color;
        ConfirmCallback onConfirm;
    };
    explicit IconPickerLogic(Options o) : _o(std::move(o)), _icon(_o.icon), _color(_o.color) {}

    const std::optional<QString>& icon() const { return _icon; }
    const std::optional<QColor>& color() const { return _color; }
    void setIcon(const QString& icon) { _icon = icon; }
    void setColor(const QColor& color) { _color = color; }
    // The sheet's search text, trimmed; empty gives none.
    static std::optional<QString> searchKeyword(const QString& text);
    void confirm() const {
        if (_o.onConfirm) _o.onConfirm(_icon, _color);
    }

private:
    Options _o;
    std::optional<QString> _icon;
    std::optional<QColor> _color;
};
