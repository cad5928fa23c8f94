#pragma once

#include <QtCore/QString>

// The few user-visible texts of the application core, in the current language.
namespace core_texts {

QString login_check_not();
QString bio_disabled();
QString location_option_china();
QString location_option_overseas();

} // namespace core_texts
