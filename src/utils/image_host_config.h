#pragma once

#include <QtCore/QString>

// The server region: mainland China (no mark) or overseas (mark "xp", any non-empty mark).
class ImageHostConfig {
public:
    static inline const char* const kLocationKey = "client_location_mark";
    static inline const char* const kOverseasMark = "xp";

    static QString getLocationConfig();
    static bool isOverseas();
    // Stores the new mark, drops the shared HTTP client and writes a user-log entry.
    static bool updateLocation(bool overseas);
    static QString getLocationName();
    // True unless the device's locale places it in mainland China.
    static bool maybeOverseas();
    static bool maybeOverseas(const QString& localeName); // e.g. "zh_CN"

    static void resetForTest();
};
