#include "utils/local_time.h"

#include "utils/date_utils.h"

#include "tz_fixture.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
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

namespace local_time_test_impl {

// What date_utils makes of each time: the day's bounds, its texts and its date.
struct Converted {
    qint64 start = 0, end = 0;
    QString dateTime, shortDate;
    QDate date;
    bool operator==(const Converted&) const = default;
};

QList<Converted> convertAll(const QList<qint64>& times) {
    QList<Converted> out;
    out.reserve(times.size());
    for (qint64 t : times)
        out.append({date_utils::getStartOfDay(t), date_utils::getEndOfDay(t), date_utils::time2DateTime(t),
                    date_utils::time2ShortDate(t), date_utils::fromSeconds(t).date()});
    return out;
}

// The same through QDateTime in local time (the C library at every call).
Converted ofTheCLibrary(qint64 t) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(t);
    const QDate d = at.date();
    return {d.startOfDay().toSecsSinceEpoch(), d.addDays(1).startOfDay().toSecsSinceEpoch() - 1,
            at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), at.toString(QStringLiteral("MM-dd")), d};
}

// A row every 47 minutes for two years: four daylight-saving changes in zones that have them.
QList<qint64> rowsOfTwoYears() {
    QList<qint64> out;
    const qint64 first = QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    for (qint64 t = first; t < first + 2 * 365 * 86'400; t += 47 * 60)
        out << t;
    return out;
}

} // namespace local_time_test_impl

// Bill times converted by date_utils give what the C library gives, with TZ naming a zone, holding
// a POSIX rule, and unset; the zone is asked a few times per change of offset, never per row.
TEST(LocalTime, DateUtilsAskTheZoneOncePerOffsetNotPerRow) {
    const QList<qint64> rows = rowsOfTwoYears();
    ASSERT_GT(rows.size(), 20'000);
    auto expectAlike = [&rows](const char* what) -> QList<Converted> {
        SCOPED_TRACE(what);
        const quint64 before = local_time::lookups();
        const QList<Converted> got = convertAll(rows);
        const quint64 asked = local_time::lookups() - before;
        // Each change costs a few look-ups (the spans either side, the days near it), as does
        // a look at the system zone once a second; one per row would be over 20,000.
        EXPECT_LT(asked, 200u);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (got[i] == ofTheCLibrary(rows[i])) continue;
            ADD_FAILURE() << "unlike the C library at " << rows[i] << ": " << got[i].dateTime.toStdString();
            break;
        }
        return got;
    };
    for (const char* tz : {"Europe/Berlin", "CET-1CEST,M3.5.0,M10.5.0/3", "America/Sao_Paulo", "Asia/Shanghai"}) {
        ScopedTimeZone zone(tz);
        expectAlike(tz);
    }
    // TZ unset: the system zone; TZ naming that same zone converts alike.
    const QByteArray old = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    unsetenv("TZ");
    tzset();
    const QList<Converted> unset = expectAlike("TZ unset");
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    if (!systemZone.isEmpty()) {
        ScopedTimeZone zone(systemZone.constData());
        EXPECT_EQ(expectAlike(systemZone.constData()), unset);
    }
    if (had) setenv("TZ", old.constData(), 1);
    tzset();
}
