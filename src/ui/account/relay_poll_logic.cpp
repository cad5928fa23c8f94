/*
 * Repeats a GET request, one at a time, until a reply is accepted, the caller loses interest or
 * the time limit passes.
 */
#include "ui/account/relay_poll_logic.h"

#include "utils/clock.h"

#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

namespace relay_poll {

QString withSlash(QString host) {
    if (!host.endsWith(QLatin1Char('/'))) host += QLatin1Char('/');
    return host;
}

QCoro::Task<void> pollUntilAnswered(Options o) {
    QNetworkAccessManager nam;
    const qint64 until = Clock::nowMs() + o.limitMs;
    // The limit is tested only before a request, so one started just in time may finish after it.
    while (o.stillWanted() && Clock::nowMs() < until) {
        QNetworkRequest request{QUrl(o.url)};
        request.setTransferTimeout(10'000);
        QNetworkReply* reply = nam.get(request);
        co_await reply;
        const QByteArray body = reply->readAll();
        const bool ok = reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        // Interest may have ended during the wait. Testing it right before take, with no
        // suspension between, lets take use objects that stillWanted vouches for.
        if (!o.stillWanted()) co_return;
        if (ok && o.take(body)) co_return;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(o.intervalMs);
        co_await timer;
    }
}

} // namespace relay_poll
