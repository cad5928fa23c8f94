#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

// Values of this run and of this device.
class Configs {
public:
    // Records the launch time at the first call; later calls keep it.
    static void init();
    static QDateTime launchTime(); // invalid before init()
    // 1 January 1990, 00:00 local time: the earliest date a date picker offers.
    static QDateTime minChooseDate();
};

class LocalConfigs {
public:
    // The per-user "isVibrateOpen" (default false), read once per run.
    static bool isVibrateOn();
};

// Builders of settings keys.
class KVKeys {
public:
    // "refresh_cate_<book>_<type>": the time gate of a book's categories of one type.
    static QString getCategoryRefreshTime(qint64 bookId, int type);
};
