#include "core/upload/image_compress_handler.h"

#include "core/clock.h"
#include "core/upload/file_upload_log.h"
#include "utils/log_categories.h"

#include <QtCore/QBuffer>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <libheif/heif.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace image_compress_handler_impl {

// libheif and its codecs (tens of megabytes) are loaded at the first HEIC picture, never at start.
struct HeifLibrary {
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    bool loaded = false;
};

template <typename F>
bool heifSymbol(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

const HeifLibrary& heifLibrary() {
    static const HeifLibrary library = [] {
        HeifLibrary l;
        const QByteArray soname = "libheif.so." + QByteArray::number(LIBHEIF_NUMERIC_VERSION >> 24);
        void* lib = dlopen(soname.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            qCWarning(lcCore) << "HEIC pictures cannot be read:" << dlerror();
            return l;
        }
        l.loaded = heifSymbol(lib, "heif_context_alloc", l.contextAlloc) &&
                   heifSymbol(lib, "heif_context_free", l.contextFree) &&
                   heifSymbol(lib, "heif_context_read_from_memory_without_copy", l.readFromMemory) &&
                   heifSymbol(lib, "heif_context_get_primary_image_handle", l.primaryHandle) &&
                   heifSymbol(lib, "heif_decode_image", l.decodeImage) &&
                   heifSymbol(lib, "heif_image_get_width", l.imageWidth) &&
                   heifSymbol(lib, "heif_image_get_height", l.imageHeight) &&
                   heifSymbol(lib, "heif_image_get_plane_readonly", l.planeReadonly) &&
                   heifSymbol(lib, "heif_image_release", l.imageRelease) &&
                   heifSymbol(lib, "heif_image_handle_release", l.handleRelease);
        if (!l.loaded) qCWarning(lcCore) << "HEIC pictures cannot be read:" << soname << "lacks a function";
        return l;
    }();
    return library;
}

QImage decodeHeif(const QByteArray& bytes) {
    const HeifLibrary& heif = heifLibrary();
    if (!heif.loaded) return {};
    heif_context* ctx = heif.contextAlloc();
    QImage out;
    heif_image_handle* handle = nullptr;
    heif_image* img = nullptr;
    if (heif.readFromMemory(ctx, bytes.constData(), size_t(bytes.size()), nullptr).code == heif_error_Ok &&
        heif.primaryHandle(ctx, &handle).code == heif_error_Ok &&
        heif.decodeImage(handle, &img, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code ==
            heif_error_Ok) {
        const int w = heif.imageWidth(img, heif_channel_interleaved);
        const int h = heif.imageHeight(img, heif_channel_interleaved);
        int stride = 0;
        const uint8_t* data = heif.planeReadonly(img, heif_channel_interleaved, &stride);
        if (data && w > 0 && h > 0) out = QImage(data, w, h, stride, QImage::Format_RGBA8888).copy();
    }
    if (img) heif.imageRelease(img);
    if (handle) heif.handleRelease(handle);
    heif.contextFree(ctx);
    return out;
}

// The file upright at the size fit gives for its upright size.
QImage readUpright(const QString& path, const std::function<QSize(QSize)>& fit) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    if (ImageCompressHandler::isHeif(bytes)) {
        const QImage img = decodeHeif(bytes);
        if (img.isNull()) return img;
        const QSize target = fit(img.size());
        return target == img.size() ? img : img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    ImageCompressHandler::scaleUpright(reader, fit);
    return reader.read();
}

} // namespace image_compress_handler_impl

void ImageCompressHandler::scaleUpright(QImageReader& reader, const std::function<QSize(QSize)>& fit) {
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return;
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = fit(shown);
    if (target != shown) reader.setScaledSize(turned ? target.transposed() : target);
}

bool ImageCompressHandler::isHeif(const QByteArray& bytes) {
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
    static const QByteArray brands[] = {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
    const QByteArray brand = bytes.mid(8, 4);
    for (const QByteArray& b : brands)
        if (brand == b) return true;
    return false;
}

bool ImageCompressHandler::isWebp(const QByteArray& bytes) {
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QImage ImageCompressHandler::decode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (isHeif(bytes)) return image_compress_handler_impl::decodeHeif(bytes);
    QBuffer buf;
    buf.setData(bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage ImageCompressHandler::decodeScaled(const QString& path, int width) {
    return image_compress_handler_impl::readUpright(path, [width](QSize shown) {
        if (width <= 0 || shown.width() <= width) return shown;
        const double k = double(width) / shown.width();
        return QSize(std::max(1, int(shown.width() * k)), std::max(1, int(shown.height() * k)));
    });
}

QImage ImageCompressHandler::decodeFitting(const QString& path, QSize box) {
    return image_compress_handler_impl::readUpright(path, [box](QSize shown) {
        if (box.isEmpty() || (shown.width() <= box.width() && shown.height() <= box.height())) return shown;
        return shown.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    });
}

QByteArray ImageCompressHandler::encodeJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImage img = image;
    if (img.hasAlphaChannel()) {
        // JPEG has no transparency: lay the picture on white.
        QImage flat(img.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, img);
        p.end();
        img = flat;
    }
    QImageWriter writer(&buf, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(img)) return {};
    return out;
}

std::optional<QByteArray> ImageCompressHandler::compressImage(const QString& path, int minHeight, int minWidth,
                                                              FileUploadLog* uploadLog) {
    const qint64 start = Clock::nowMs();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) return std::nullopt;
    QByteArray out = bytes;
    if (!isWebp(bytes)) {
        const QImage img = decode(bytes);
        if (!img.isNull()) {
            const QByteArray jpeg = encodeJpeg(img, kUploadQuality);
            if (!jpeg.isEmpty()) out = jpeg;
        }
    }
    if (uploadLog) {
        uploadLog->addStep(QStringLiteral("压缩图片完成，耗时 %1, 压缩参数 minWidth=%2 minHeight=%3 quality=70")
                               .arg(Clock::nowMs() - start)
                               .arg(minWidth)
                               .arg(minHeight));
    }
    return out;
}

QCoro::Task<std::optional<QByteArray>> ImageCompressHandler::compressImageOnWorker(QString path, int minHeight,
                                                                                   int minWidth) {
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, minHeight, minWidth] {
        std::optional<QByteArray> r;
        try {
            r = compressImage(path, minHeight, minWidth, nullptr);
        } catch (const std::exception& e) {
            qCWarning(lcCore) << "compressing" << path << "failed:" << e.what();
        }
        promise->addResult(r);
        promise->finish();
    });
    co_return co_await future;
}

void ImageCompressHandler::decodeOnWorker(QObject* receiver, const QString& path, QSize box,
                                          std::function<void(const QImage&)> done) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, box] {
        promise->addResult(decodeFitting(path, box));
        promise->finish();
    });
    future.then(receiver, std::move(done));
}

void ImageCompressHandler::decodeOnWorker(QObject* receiver, const QString& path, int width,
                                          std::function<void(const QImage&)> done) {
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, width] {
        QImage img;
        if (width > 0) {
            img = decodeScaled(path, width);
        } else {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) img = decode(f.readAll());
        }
        promise->addResult(img);
        promise->finish();
    });
    future.then(receiver, std::move(done));
}

QRectF ImageCompressHandler::coverSource(const QSizeF& src, const QSizeF& box) {
    if (src.isEmpty() || box.isEmpty()) return {};
    const double s = std::max(box.width() / src.width(), box.height() / src.height());
    const QSizeF shown(box.width() / s, box.height() / s);
    return {(src.width() - shown.width()) / 2, (src.height() - shown.height()) / 2, shown.width(), shown.height()};
}

QByteArray ImageCompressHandler::compressImageData(const QByteArray& bytes, int minHeight, int minWidth) {
    const qint64 start = Clock::nowMs();
    QImage img = decode(bytes);
    if (img.isNull()) return {};
    if (img.width() > 0 && img.height() > 0 && minWidth > 0 && minHeight > 0) {
        // The smallest size of the ratio that still covers minWidth by minHeight; never upscaled
        // past it, and a smaller picture is brought up to it.
        const double s = std::max(double(minWidth) / img.width(), double(minHeight) / img.height());
        if (std::abs(s - 1.0) > 1e-9) {
            const QSize target(std::max(minWidth, int(std::ceil(img.width() * s - 1e-6))),
                               std::max(minHeight, int(std::ceil(img.height() * s - 1e-6))));
            img = img.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    const QByteArray out = encodeJpeg(img, kCropQuality);
    qCInfo(lcCore).noquote() << QStringLiteral(
                                    "压缩图片完成，耗时 %1, 压缩参数 format=jpeg minWidth=%2 minHeight=%3 quality=70")
                                    .arg(Clock::nowMs() - start)
                                    .arg(minWidth)
                                    .arg(minHeight);
    return out;
}

QString ImageCompressHandler::getImageSize(const QByteArray& bytes) { return getImageSize(bytes.size()); }

QString ImageCompressHandler::getImageSize(qint64 length) {
    static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    if (length <= 0) return QStringLiteral("0.00 B");
    int i = int(std::floor(std::log(double(length)) / std::log(1024.0)));
    i = std::clamp(i, 0, 4);
    return QStringLiteral("%1 %2").arg(double(length) / std::pow(1024.0, i), 0, 'f', 2).arg(QLatin1String(units[i]));
}
