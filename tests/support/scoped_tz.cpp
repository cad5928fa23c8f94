/*
 * Swaps TZ and calls tzset() after each change, so the C library's time functions follow it.
 */
#include "support/scoped_tz.h"

#include <QtCore/QtGlobal>

#include <ctime>

namespace testenv {

ScopedTz::ScopedTz(const char* tz) : _old(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
}

ScopedTz::~ScopedTz() {
    if (_old.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", _old);
    tzset();
}

} // namespace testenv
