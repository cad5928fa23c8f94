/*
 * Hands out fixed English strings through inline functions, so the header can be included from
 * several sources without clashing definitions. QStringLiteral lays the characters out at compile
 * time, so a call does not convert or copy the text.
 */
#pragma once

#include <QtCore/QString>

// The kit's own texts, one place to read them from.
namespace kit_text {
inline QString common_tips() { return QStringLiteral("Tips"); }
inline QString common_confirm() { return QStringLiteral("Confirm"); }
inline QString common_cancel() { return QStringLiteral("Cancel"); }
inline QString common_close() { return QStringLiteral("Close"); }
inline QString common_warning() { return QStringLiteral("Warning"); }
inline QString common_no_data() { return QStringLiteral("No data"); }
// Ends in a colon because the code to type is meant to stand below it.
inline QString clear_book_confirm_msg() {
    return QStringLiteral("This is a dangerous operation. Please enter the confirmation code below:");
}
inline QString error_confirm_code_wrong() { return QStringLiteral("Incorrect confirmation code!"); }
inline QString a11y_switch_on() { return QStringLiteral("Opened"); }
inline QString a11y_switch_off() { return QStringLiteral("Closed"); }
inline QString a11_double_click_to_toggle() { return QStringLiteral("Double Click to Toggle Settings"); }
} // namespace kit_text
