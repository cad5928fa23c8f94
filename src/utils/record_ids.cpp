#include "utils/record_ids.h"

#include "utils/clock.h"

#include <QtCore/QMutex>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QUuid>

namespace functions {

qint64 generateId() {
    // Random tails already handed out in the current millisecond, so no id repeats there.
    static QMutex mutex;
    static qint64 currentMs = -1;
    static QSet<int> used;
    QMutexLocker lock(&mutex);
    qint64 ms = Clock::nowMs();
    if (ms == currentMs && used.size() >= 100000) ms = currentMs + 1; // this millisecond is full
    if (ms != currentMs) {
        currentMs = ms;
        used.clear();
    }
    int tail;
    do {
        tail = QRandomGenerator::global()->bounded(100000);
    } while (used.contains(tail));
    used.insert(tail);
    return ms * 1000000 + 100000 + tail;
}

QString _generateUploadFileKey(const QString& prefix) {
    return prefix + QUuid::createUuid().toString(QUuid::Id128).toLower();
}

} // namespace functions
