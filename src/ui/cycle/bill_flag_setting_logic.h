#pragma once

#include <QtCore/QString>
#include <optional>

// The bill mark row's label: what the marks leave out, none without marks.
namespace bill_flag_setting_logic {

std::optional<QString> labelFor(int flags);

} // namespace bill_flag_setting_logic
