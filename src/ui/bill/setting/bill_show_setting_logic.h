#pragma once

#include "bean/bill.h"

#include <QtCore/QString>

// The three switches of how bill rows look, their stored settings and the sample row.
namespace bill_show_setting_logic {

enum class Switch { ShowIcon, FullCategory, RemarkFirst };
inline constexpr Switch kSwitches[] = {Switch::ShowIcon, Switch::FullCategory, Switch::RemarkFirst};

// The per-user setting key ("billshowicon", "billfullcategory", "billremarkfirst").
QString keyOf(Switch s);
QString titleOf(Switch s);
bool valueOf(Switch s);
// The switch's new value takes effect at once on every row; it is stored as 1 or 0 and, while
// a user is signed in, sent to the server without waiting for the answer.
void toggle(Switch s);
// What a screen reader says of a row: its title, on or off, and how to toggle it.
QString semanticsText(const QString& title, bool on);
// The sample spend the page shows (breakfast under meals, 12.00).
Bill demoItem(const QString& userId, qint64 nowSecs);

} // namespace bill_show_setting_logic
