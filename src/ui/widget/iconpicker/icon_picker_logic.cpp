/*
 * Supplies the fixed palette of the icon picker, finds a colour's place in it and turns typed text
 * into a search keyword.
 */
#include "ui/widget/iconpicker/icon_picker_logic.h"

const QList<QColor>& iconPickerPalette() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<QColor> palette = [] {
        const QRgb argb[] = {0xFFF0A8D0, 0xFFDC0083, 0xFFFF8000, 0xFFDB2323, 0xFF00A497, 0xFF088395,
                             0xFF23771E, 0xFF005C78, 0xFF3792FA, 0xFF326BEB, 0xFF6D24DA, 0xFF884A39,
                             0xFF708090, 0xFF824880, 0xFF6E7955, 0xFF494A41};
        QList<QColor> out;
        for (QRgb c : argb)
            out << QColor::fromRgba(c);
        return out;
    }();
    return palette;
}

int iconPickerPaletteIndex(const std::optional<QColor>& color) {
    if (!color || !color->isValid()) return -1;
    const QList<QColor>& palette = iconPickerPalette();
    // Alpha counts too: a half-transparent copy of a palette colour gives -1.
    for (int i = 0; i < palette.size(); ++i)
        if (palette[i].rgba() == color->rgba()) return i;
    return -1;
}

std::optional<QString> IconPickerLogic::searchKeyword(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}
