#pragma once

#include <QtGui/QColor>

// Named colours of screens that mark things by a fixed hue, the same in both themes.
namespace palette {

// The coloured options of the book sheets (new, copy and join; monthly, annual and all time).
inline QColor optionGreen() { return QColor::fromRgba(0xFF25B87A); }
inline QColor optionBlue() { return QColor::fromRgba(0xFF6592FD); }
inline QColor optionOrange() { return QColor::fromRgba(0xFFF4673C); }
// The badges of book and account rows.
inline QColor badgeInitial() { return QColor::fromRgba(0xFF12AA9C); }
inline QColor badgeShared() { return QColor::fromRgba(0xFF3792FA); }
inline QColor badgeHidden() { return QColor::fromRgba(0xFF884A39); }
// The creator of a shared book among its members.
inline QColor badgeCreator() { return QColor::fromRgba(0xFF326BEB); }
// The plain thumbnail of a blank cover.
inline QColor coverPlaceholder(bool dark) { return QColor::fromRgba(dark ? 0xFF424242 : 0xFFE0E0E0); }

} // namespace palette
