/*
 * Works out which part of a picture a crop frame covers and writes that part to a temporary JPEG.
 * frameIn places the frame in the view and pictureIn places the zoomed and dragged picture there;
 * cropRect turns the two rectangles into picture pixels for cropToFile. Unusable sizes give an
 * empty rectangle, which the next step passes on, so cropToFile ends with an empty result instead
 * of a file. The one piece of state is the time of the last request that acceptCropRequest let
 * through.
 */
#include "ui/account/avatar/image_crop_logic.h"

#include "core/clock.h"
#include "utils/log_categories.h"
#include "utils/storage_service.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtGui/QImageWriter>
#include <cmath>

// The largest centred frame of the ratio that fits inside the margins. A 400x600 view with margin
// 20 and ratio 1 leaves 360x560, so the frame is 360x360 at (20, 120).
QRectF ImageCropLogic::frameIn(const QSizeF& view, double aspectRatio, double margin) {
    const double w = std::max(0.0, view.width() - 2 * margin);
    const double h = std::max(0.0, view.height() - 2 * margin);
    if (aspectRatio <= 0 || w <= 0 || h <= 0) return {};
    double fw = w, fh = w / aspectRatio;
    // Full width made the frame too tall, so the height decides instead. With 360x560 left and
    // ratio 0.5, 720 is over 560, and the frame becomes 280x560.
    if (fh > h) {
        fh = h;
        fw = h * aspectRatio;
    }
    return {(view.width() - fw) / 2, (view.height() - fh) / 2, fw, fh};
}

QRectF ImageCropLogic::pictureIn(const QSizeF& view, const QSize& picture, double zoom, QPointF offset) {
    if (picture.isEmpty() || view.isEmpty()) return {};
    const double fit = std::min(view.width() / picture.width(), view.height() / picture.height());
    // Zoom 1 shows the whole picture. The lower bound keeps the scale above zero, because cropRect
    // divides by the scale it finds in the shown rectangle.
    const double scale = fit * std::max(zoom, 0.1);
    const QSizeF s(picture.width() * scale, picture.height() * scale);
    return {(view.width() - s.width()) / 2 + offset.x(), (view.height() - s.height()) / 2 + offset.y(), s.width(),
            s.height()};
}

QRect ImageCropLogic::cropRect(const QRectF& frame, const QRectF& shown, const QSize& picture, double aspectRatio) {
    if (shown.isEmpty() || frame.isEmpty() || picture.isEmpty() || aspectRatio <= 0) return {};
    // Screen lengths divided by this give picture pixels. A picture 1000 wide shown 400 wide has
    // scale 0.4, so a frame 200 wide that starts 100 right of its edge becomes x 250, width 500.
    const double scale = shown.width() / picture.width();
    QRectF r((frame.x() - shown.x()) / scale, (frame.y() - shown.y()) / scale, frame.width() / scale,
             frame.height() / scale);
    // The frame may reach past a picture that was dragged or zoomed out. Cutting it to the picture
    // can spoil the ratio, which is why it is restored below.
    r = r.intersected(QRectF(QPointF(0, 0), QSizeF(picture)));
    if (r.isEmpty()) return {};
    // Back to the ratio inside what is left, centred.
    double w = r.width(), h = r.height();
    if (w / h > aspectRatio)
        w = h * aspectRatio;
    else
        h = w / aspectRatio;
    const QRectF fitted(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
    // The conversion drops fractions, so a tiny crop could come to zero; one pixel is the least.
    // The last intersection keeps the rectangle inside the picture.
    return QRect(int(fitted.x()), int(fitted.y()), std::max(1, int(fitted.width())), std::max(1, int(fitted.height())))
        .intersected(QRect(QPoint(0, 0), picture));
}

bool ImageCropLogic::acceptCropRequest() {
    const qint64 now = Clock::nowMs();
    // A refused request does not move the stored time, so repeated taps get through again once
    // kRepeatMs has passed since the last accepted one.
    if (_lastAccepted && now - *_lastAccepted < kRepeatMs) return false;
    _lastAccepted = now;
    return true;
}

ImageCropLogic::CropResult ImageCropLogic::cropToFile(const QImage& picture, const QRect& crop, Configs c) {
    if (picture.isNull() || crop.isEmpty()) return {};
    QImage out = picture.copy(crop);
    if (out.isNull()) return {std::nullopt, QStringLiteral("the crop could not be copied")};
    if (out.width() < c.minWidth || out.height() < c.minHeight || out.width() > c.minWidth) {
        // The ratio of the crop is the caller's; meet the minimum size without distorting it.
        const double s = std::max(double(c.minWidth) / out.width(), double(c.minHeight) / out.height());
        const QSize target(int(std::round(out.width() * s)), int(std::round(out.height() * s)));
        out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (out.isNull())
            return {std::nullopt, QStringLiteral("scaling to %1x%2 failed").arg(target.width()).arg(target.height())};
    }
    // JPEG stores no transparency, so the picture is made opaque before it is written.
    if (out.hasAlphaChannel()) out = out.convertToFormat(QImage::Format_RGB32);
    QString path;
    try {
        path = StorageService::createTempFile();
    } catch (const std::exception& e) {
        return {std::nullopt, QStringLiteral("no temporary file: ") + QString::fromUtf8(e.what())};
    }
    QImageWriter writer(path, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(out)) {
        const QString why = QStringLiteral("writing failed: ") + writer.errorString();
        // A failed write leaves no file behind. On success the file stays, and removing it is up
        // to whoever receives the path.
        QFile::remove(path);
        return {std::nullopt, why};
    }
    qCInfo(lcUi) << "crop: cropped" << crop.size() << "to" << out.size();
    return {path, QString()};
}

QString ImageCropLogic::reportText(const QString& error) { return QStringLiteral("CropImage Error:") + error; }
