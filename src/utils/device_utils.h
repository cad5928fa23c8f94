#pragma once

#include <QtCore/QString>
#include <functional>

struct TimeZoneOffsetOptions {
    int month = -1;
    int year = -1;
};

class DeviceUtils {
public:
    using OffsetOptions = TimeZoneOffsetOptions;
    // The local offset from UTC in seconds: at local midnight of day 1 of the given month and
    // year (January when only the year is given), else at the present moment.
    static int getTimeZoneOffsetInSec(const OffsetOptions& o = {});
    // Whether the chosen interface language (ports::ChosenLocale) has the code "zh".
    static bool languageIsChinese();
    // Whether the platform locale's country is "CN".
    static bool locationIsChineseMainland();
};
