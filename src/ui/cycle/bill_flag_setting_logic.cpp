/*
 * Turns the bits of flags into one label for the mark row, testing both marks together first so
 * that neither single label hides the other mark.
 */
#include "ui/cycle/bill_flag_setting_logic.h"

#include "bean/bill_extra.h"
#include "generated/s.h"

namespace bill_flag_setting_logic {

std::optional<QString> labelFor(int flags) {
    const bool notCount = (flags & BillExtra::NotCount) != 0;
    const bool notBudget = (flags & BillExtra::NotBudget) != 0;
    const S& s = S::of();
    if (notCount && notBudget) return s.bill_flag_both();
    if (notCount) return s.bill_flag_not_count();
    if (notBudget) return s.bill_flag_not_budget();
    return std::nullopt;
}

} // namespace bill_flag_setting_logic
