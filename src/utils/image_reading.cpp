#include "utils/image_reading.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

namespace image_reading {

// A watcher owned by the receiver: it goes with it, so a late picture reaches no one.
void deliverTo(QObject* receiver, const QFuture<QImage>& future, std::function<void(const QImage&)> done) {
    auto* watcher = new QFutureWatcher<QImage>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done = std::move(done)] {
        const QImage img = watcher->future().resultCount() > 0 ? watcher->result() : QImage();
        watcher->deleteLater();
        // done may delete the receiver, and with it this connection.
        const std::function<void(const QImage&)> call = done;
        call(img);
    });
    watcher->setFuture(future);
}

void scaleUpright(QImageReader& reader, const std::function<QSize(QSize)>& fit) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = fit(shown);
    if (target != shown) reader.setScaledSize(turned ? target.transposed() : target);
}

} // namespace image_reading
