#include "utils/local_time.h"

#include "tz_fixture.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace local_time_test_impl {

// Times every 10 minutes and a second either side of each hour over a few days.
QList<qint64> timesAround(const QDate& from, int days) {
    QList<qint64> out;
    const qint64 first = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - 2 * 86'400;
    const qint64 last = first + qint64(days + 4) * 86'400;
    for (qint64 t = first; t <= last; t += 600)
        out << t;
    for (qint64 t = first; t <= last; t += 3600)
        out << t - 1 << t + 1;
    return out;
}

// Every time's date and every day's bounds as the C library gives them.
void expectLikeTheCLibrary(const QDate& from, int days) {
    for (qint64 t : timesAround(from, days))
        ASSERT_EQ(local_time::dateOf(t), QDateTime::fromSecsSinceEpoch(t).date()) << t;
    for (QDate d = from.addDays(-1); d <= from.addDays(days + 1); d = d.addDays(1)) {
        ASSERT_EQ(local_time::startOfDay(d), d.startOfDay().toSecsSinceEpoch()) << d.toString().toStdString();
        ASSERT_EQ(local_time::endOfDay(d), d.addDays(1).startOfDay().toSecsSinceEpoch() - 1)
            << d.toString().toStdString();
    }
}

} // namespace local_time_test_impl

using namespace local_time_test_impl;

// Dates and day bounds through daylight-saving changes (spring and autumn, a change at midnight in
// Sao Paulo 2018), in a zone named by TZ, by a POSIX rule in TZ, and with TZ unset (the system
// zone), each taken as TZ changes between conversions.
TEST(LocalTime, ConvertsAsTheCLibraryWithTzSetAndUnset) {
    struct Case {
        const char* tz; // null: TZ unset
        QDate from;
        int days;
    };
    const Case cases[] = {
        {"Europe/Berlin", QDate(2026, 3, 28), 3},
        {"Europe/Berlin", QDate(2026, 10, 24), 3},
        {"CET-1CEST,M3.5.0,M10.5.0/3", QDate(2026, 3, 28), 3},
        {"America/New_York", QDate(2025, 11, 1), 3},
        {"America/Sao_Paulo", QDate(2018, 11, 3), 3},
        {"Asia/Shanghai", QDate(2026, 1, 30), 3},
        {"Australia/Lord_Howe", QDate(2026, 4, 4), 3},
        {nullptr, QDate(2026, 3, 28), 3},
        {nullptr, QDate(2026, 10, 24), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz ? c.tz : "TZ unset");
        if (c.tz) {
            ScopedTimeZone zone(c.tz);
            expectLikeTheCLibrary(c.from, c.days);
        } else {
            const QByteArray old = qgetenv("TZ");
            const bool had = qEnvironmentVariableIsSet("TZ");
            unsetenv("TZ");
            tzset();
            local_time::refreshZone();
            expectLikeTheCLibrary(c.from, c.days);
            if (had) setenv("TZ", old.constData(), 1);
            tzset();
        }
    }
}
