#pragma once

#include <QtCore/QByteArray>

namespace testenv {

// Sets the time zone (TZ) for its lifetime, then puts the old one back.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz);
    ~ScopedTz();
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    QByteArray _old;
};

} // namespace testenv
