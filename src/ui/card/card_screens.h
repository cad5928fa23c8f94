#pragma once

// The card wallet's entries for the wiring point: the menu page "cards".
namespace card_screens {
void install();
} // namespace card_screens
