#pragma once

#include "ui/theme/app_theme.h"

#include <functional>

class QLabel;
class QWidget;

// Small parts the home frames share.
namespace home_widgets {

using StyleOf = std::function<TextStyle(const ThemeData&)>;
// A plain-text label (names from other users never render as markup) that follows the theme.
QLabel* label(const QString& text, StyleOf style, bool elide = false);
// The user header's avatar on a divider-coloured disc, so its white rings show on the card.
QWidget* avatar(int size);

} // namespace home_widgets
