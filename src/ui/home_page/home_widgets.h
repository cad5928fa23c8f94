#pragma once

class QWidget;

// Small parts the home frames share.
namespace home_widgets {

// The user header's avatar on a divider-coloured disc, so its white rings show on the card.
QWidget* avatar(int size);

} // namespace home_widgets
