#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <optional>

// The crop page's sums: where the picture lies in the view, the frame of the caller's ratio, the
// crop in picture pixels, the 500 ms guard of the save key and the compressed result file.
class ImageCropLogic {
public:
    static constexpr qint64 kRepeatMs = 500;
    static constexpr int kJpegQuality = 70;

    struct Configs {
        int minWidth = 640;
        int minHeight = 640;
    };

    // The largest frame of the ratio that fits in the view with the margin, centred.
    static QRectF frameIn(const QSizeF& view, double aspectRatio, double margin);
    // The picture fitted whole into the view at the given zoom (1 = fitted) and offset.
    static QRectF pictureIn(const QSizeF& view, const QSize& picture, double zoom, QPointF offset);
    // The frame in picture pixels, kept inside the picture and at the ratio.
    static QRect cropRect(const QRectF& frame, const QRectF& shownPicture, const QSize& picture, double aspectRatio);

    // True when a crop may start now: none accepted within the last 500 ms.
    bool acceptCropRequest();

    // A written file, or none: with the reason when compressing or writing failed, without one
    // when there was nothing to crop (no picture, an empty crop).
    struct CropResult {
        std::optional<QString> path;
        QString error;
    };
    // The crop as JPEG at quality 100, then compressed (ImageCompressHandler::compressImageData:
    // at least minWidth by minHeight, the ratio kept, quality 70) into a new temporary file.
    // source: the picked file's bytes, for the size log. Never throws.
    static CropResult cropToFile(const QImage& picture, const QRect& crop, Configs c, const QByteArray& source = {});
    static QByteArray cropJpeg(const QImage& picture, const QRect& crop);
    // The crash report of a failed crop: "CropImage Error:" and the reason.
    static QString reportText(const QString& error);

private:
    std::optional<qint64> _lastAccepted;
};
