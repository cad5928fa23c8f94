#pragma once

#include "logic/state/home_refresh_provider.h"

#include <QtCore/QtGlobal>

// The user's choice of whether and how the home page shows its budget card.
namespace budget_helper {

inline constexpr const char* kStyleKey = "budget_entry_style";
inline constexpr const char* kTypeKey = "budget_entry_type";
inline constexpr const char* kLegacyBookKey = "budget_main_entry_"; // + book id

// Signed out: hidden. Otherwise the stored style and type, or, while no style was ever stored,
// the older per-book switch.
BudgetEntrySettings enableBudgetEntry(qint64 bookId);
// Stores style and type; hiding the card with showToast tells where to turn it back on.
void switchBudgetEntry(int style, int type, bool showToast = true);

} // namespace budget_helper
