/*
 * Supplies the core's texts from QStringLiteral, whose character data is laid out at compile time,
 * so a call copies no text.
 */
#include "core/global/core_texts.h"

namespace core_texts {

QString login_check_not() { return QStringLiteral("Please log in first"); }
QString bio_disabled() { return QStringLiteral("Fingerprint/Face recognition not supported on this device"); }
QString location_option_china() { return QStringLiteral("Mainland China"); }
QString location_option_overseas() { return QStringLiteral("Non-Mainland China"); }

} // namespace core_texts
