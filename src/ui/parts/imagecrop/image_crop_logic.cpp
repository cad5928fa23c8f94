#include "ui/parts/imagecrop/image_crop_logic.h"

#include "core/upload/image_compress_handler.h"
#include "utils/clock.h"
#include "utils/log_categories.h"
#include "utils/storage_service.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <cmath>

QRectF ImageCropLogic::frameIn(const QSizeF& view, double aspectRatio, double margin) {
    const double w = std::max(0.0, view.width() - 2 * margin);
    const double h = std::max(0.0, view.height() - 2 * margin);
    if (aspectRatio <= 0 || w <= 0 || h <= 0) return {};
    double fw = w, fh = w / aspectRatio;
    if (fh > h) {
        fh = h;
        fw = h * aspectRatio;
    }
    return {(view.width() - fw) / 2, (view.height() - fh) / 2, fw, fh};
}

QRectF ImageCropLogic::pictureIn(const QSizeF& view, const QSize& picture, double zoom, QPointF offset) {
    if (picture.isEmpty() || view.isEmpty()) return {};
    const double fit = std::min(view.width() / picture.width(), view.height() / picture.height());
    const double scale = fit * std::max(zoom, 0.1);
    const QSizeF s(picture.width() * scale, picture.height() * scale);
    return {(view.width() - s.width()) / 2 + offset.x(), (view.height() - s.height()) / 2 + offset.y(), s.width(),
            s.height()};
}

QRect ImageCropLogic::cropRect(const QRectF& frame, const QRectF& shown, const QSize& picture, double aspectRatio) {
    if (shown.isEmpty() || frame.isEmpty() || picture.isEmpty() || aspectRatio <= 0) return {};
    const double scale = shown.width() / picture.width();
    QRectF r((frame.x() - shown.x()) / scale, (frame.y() - shown.y()) / scale, frame.width() / scale,
             frame.height() / scale);
    r = r.intersected(QRectF(QPointF(0, 0), QSizeF(picture)));
    if (r.isEmpty()) return {};
    // Back to the ratio inside what is left, centred.
    double w = r.width(), h = r.height();
    if (w / h > aspectRatio)
        w = h * aspectRatio;
    else
        h = w / aspectRatio;
    const QRectF fitted(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
    return QRect(int(fitted.x()), int(fitted.y()), std::max(1, int(fitted.width())), std::max(1, int(fitted.height())))
        .intersected(QRect(QPoint(0, 0), picture));
}

bool ImageCropLogic::acceptCropRequest() {
    const qint64 now = Clock::nowMs();
    if (_lastAccepted && now - *_lastAccepted < kRepeatMs) return false;
    _lastAccepted = now;
    return true;
}

QByteArray ImageCropLogic::cropJpeg(const QImage& picture, const QRect& crop) {
    const QRect r(int(crop.x()), int(crop.y()), int(crop.width()), int(crop.height()));
    const QImage out = picture.copy(r);
    if (out.isNull()) return {};
    return ImageCompressHandler::encodeJpeg(out, 100);
}

ImageCropLogic::CropResult ImageCropLogic::cropToFile(const QImage& picture, const QRect& crop, Configs c,
                                                      const QByteArray& source) {
    if (picture.isNull() || crop.isEmpty()) return {};
    QByteArray bytes = cropJpeg(picture, crop);
    if (bytes.isEmpty()) return {std::nullopt, QStringLiteral("the crop could not be copied")};
    QString path;
    try {
        path = StorageService::createTempFile();
    } catch (const std::exception& e) {
        return {std::nullopt, QStringLiteral("no temporary file: ") + QString::fromUtf8(e.what())};
    }
    qCInfo(lcUi).noquote() << QStringLiteral("==========裁剪后图片大小是 ") + ImageCompressHandler::getImageSize(bytes);
    bytes = ImageCompressHandler::compressImageData(bytes, c.minHeight, c.minWidth);
    if (bytes.isEmpty()) {
        QFile::remove(path);
        return {std::nullopt, QStringLiteral("compressing the crop failed")};
    }
    qCInfo(lcUi).noquote() << QStringLiteral("==========压缩后图片大小是 ") +
                                  ImageCompressHandler::getImageSize(bytes) + QStringLiteral(",原图大小是 ") +
                                  ImageCompressHandler::getImageSize(source);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        const QString why = QStringLiteral("writing failed: ") + f.errorString();
        f.close();
        QFile::remove(path);
        return {std::nullopt, why};
    }
    f.close();
    qCInfo(lcUi).noquote() << QStringLiteral("=========裁剪后的图片是 ") + path;
    return {path, QString()};
}

QString ImageCropLogic::reportText(const QString& error) { return QStringLiteral("CropImage Error:") + error; }
