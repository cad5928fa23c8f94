#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <functional>
#include <optional>

class FileUploadLog;
class QObject;
namespace QCoro {
template <typename T>
class Task;
}

// Re-encodes pictures before they are uploaded. Pictures are decoded the way they are meant to be
// seen (EXIF orientation applied); HEIC/HEIF is read through libheif.
class ImageCompressHandler {
public:
    static constexpr int kUploadQuality = 80;
    static constexpr int kCropQuality = 70;

    // The file as JPEG at quality 80, its size kept; WebP and bytes that decode as no picture come
    // back unchanged; none when the file cannot be read. minHeight and minWidth are only logged.
    static std::optional<QByteArray> compressImage(const QString& path, int minHeight = 1920, int minWidth = 1080,
                                                   FileUploadLog* uploadLog = nullptr);
    // The same on a worker thread.
    static QCoro::Task<std::optional<QByteArray>> compressImageOnWorker(QString path, int minHeight = 1920,
                                                                        int minWidth = 1080);
    // The bytes as compressImage makes them of a file holding them.
    static QByteArray compressBytes(const QByteArray& bytes);
    static QCoro::Task<QByteArray> compressBytesOnWorker(QByteArray bytes);
    // JPEG at quality 70, scaled (ratio kept) to at least minWidth by minHeight and no larger than
    // needed for that; empty when the bytes are no picture.
    static QByteArray compressImageData(const QByteArray& bytes, int minHeight, int minWidth);
    // "12.34 KB"
    static QString getImageSize(const QByteArray& bytes);
    static QString getImageSize(qint64 length);

    // The picture upright; a null image when the bytes are none.
    static QImage decode(const QByteArray& bytes);
    // Decoded at about the given width (thumbnails), upright.
    static QImage decodeScaled(const QString& path, int width);
    // Decodes the file on a worker (decodeScaled, or whole for a width of 0) and hands the picture
    // to done on the receiver's thread while the receiver lives.
    static void decodeOnWorker(QObject* receiver, const QString& path, int width,
                               std::function<void(const QImage&)> done);
    // Upright, inside box (keeping its shape) and never larger than the picture: a preview at
    // screen size.
    static QImage decodeFitting(const QString& path, QSize box);
    static void decodeOnWorker(QObject* receiver, const QString& path, QSize box,
                               std::function<void(const QImage&)> done);
    // The part of a picture of size src that fills box when cropped to its shape, centred.
    static QRectF coverSource(const QSizeF& src, const QSizeF& box);
    static bool isHeif(const QByteArray& bytes);
    static bool isWebp(const QByteArray& bytes);
    static QByteArray encodeJpeg(const QImage& image, int quality);
};
