#pragma once

// The real-use bills the benchmark files are filled with.
#include "bean/bill.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QRandomGenerator>
#include <functional>

namespace bench_real_bills {

// count synced spends with ids 1..count: random times over 2020 to 2024 (UTC), amounts of 0 to
// 200, categories 1..categories, accounts 1..10, remarks "n<id>". each, when given, finishes a
// bill (its book, another status). The same seed gives the same bills in every benchmark.
inline QList<Bill> make(const QString& user, int count, int categories = 20,
                        const std::function<void(Bill&)>& each = {}) {
    QRandomGenerator rng(7);
    const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 span = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - start;
    QList<Bill> bills;
    bills.reserve(count);
    for (qint64 id = 1; id <= count; ++id) {
        Bill b;
        b.id = id;
        b.userid = user;
        b.time = start + qint64(rng.bounded(quint32(span)));
        b.createtime = b.updatetime = b.time;
        b.status = Bill::Synced;
        b.type = Bill::Spend;
        b.money = double(rng.bounded(20000)) / 100.0;
        b.cateid = rng.bounded(1, categories + 1);
        b.assetid = rng.bounded(1, 11);
        b.remark = QStringLiteral("n%1").arg(id);
        if (each) each(b);
        bills << b;
    }
    return bills;
}

} // namespace bench_real_bills
