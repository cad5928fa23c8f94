/*
 * Answers questions on time zone offset, interface language and country, each worked out at the
 * call with no state kept.
 */
#include "utils/device_utils.h"

#include "utils/core_ports.h"

#include "generated/s.h"
#include "utils/clock.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

int DeviceUtils::getTimeZoneOffsetInSec(const OffsetOptions& o) {
    if (o.year < 1) return Clock::now().offsetFromUtc();
    // A month outside 1..12, such as 13 or the default -1, counts as January.
    const int month = o.month < 1 || o.month > 12 ? 1 : o.month;
    return QDate(o.year, month, 1).startOfDay().offsetFromUtc();
}

bool DeviceUtils::languageIsChinese() {
    const auto* locale = ports::find<ports::ChosenLocale>();
    QString code = locale ? locale->languageCode() : QString();
    // Both separators are cut, so "zh_CN" and "zh-Hans" give "zh"; without a chosen locale the
    // code stays empty and the answer is false.
    code = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    return code == QLatin1String("zh");
}

bool DeviceUtils::locationIsChineseMainland() {
    return QLocale::territoryToCode(QLocale::system().territory()).toUpper() == QLatin1String("CN");
}
