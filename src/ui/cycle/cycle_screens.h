#pragma once

// The doors of the installment screens: the menu page "install_repeat", the link "open_repeat",
// the bill rows' source door and the opener "installment_add".
namespace cycle_screens {

void install();

} // namespace cycle_screens
