#pragma once

#include <QtCore/QDateTime>
#include <functional>
#include <optional>

class QWidget;

namespace date_utils {

// A dialog with the date wheels on the date (now when absent), Cancel and Confirm; a tap outside
// closes it. Confirm closes it, then calls back with the date last set on the wheels. Gives the
// route's id (0 without a window).
int showCupertinoDatePicker(const QWidget* context, std::optional<QDateTime> date,
                            std::function<void(const QDateTime&)> onConfirm);

} // namespace date_utils
