#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

// Sign-in through a browser: the relay page holds the provider's answer until the program asks.
namespace relay_poll {

struct Options {
    QString url;
    int intervalMs = 2'000;
    int limitMs = 300'000;
    // False once the caller no longer waits (gone, cancelled, another attempt started).
    std::function<bool()> stillWanted;
    // Given each readable reply; true when it held the answer and polling ends.
    std::function<bool(const QByteArray&)> take;
};

// Asks `url` every interval until `take` accepts a reply, the caller stops wanting it, or the
// limit passes. Failed requests are retried at the next interval.
QCoro::Task<void> pollUntilAnswered(Options o);

// The host with one trailing slash.
QString withSlash(QString host);

} // namespace relay_poll
