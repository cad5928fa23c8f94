#include "bench_app.h"
#include "core/upload/file_item.h"
#include "core/upload/file_upload_processor.h"
#include "core/upload/image_compress_handler.h"
#include "ui/parts/image/image_item_widget.h"
#include "ui/parts/image/image_panel_logic.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/app_paths.h"
#include "utils/session.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

namespace image_bench_impl {

// A 4000 x 3000 "photo": gradients and noise, so the encoder has real work.
const QString& photo() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        QImage img(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int n = (x * 7 + y * 13 + (x * y) % 97) & 0xff;
                line[x] = qRgb((x / 16 + n) & 0xff, (y / 12 + n / 2) & 0xff, (x + y) / 28 & 0xff);
            }
        }
        path = dir.filePath("photo.jpg");
        img.save(path, "JPEG", 92);
    }
    return path;
}

// The same photo as a phone stores a portrait one: on its side, EXIF orientation 6.
const QString& phonePhoto() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        QFile in(photo());
        in.open(QIODevice::ReadOnly);
        const QByteArray jpeg = in.readAll();
        QByteArray tiff("MM\0*\0\0\0\x08", 8);
        tiff += QByteArray("\0\x01", 2);
        tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12);
        tiff += QByteArray("\0\0\0\0", 4);
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        const int len = int(body.size()) + 2;
        QByteArray app1("\xff\xe1", 2);
        app1.append(char(len >> 8)).append(char(len & 0xff)).append(body);
        path = dir.filePath("phone.jpg");
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(jpeg.left(2) + app1 + jpeg.mid(2));
    }
    return path;
}

void compressOnWorker(benchmark::State& state, const QString& path) {
    benchApp();
    for (auto _ : state) {
        auto bytes = QCoro::waitFor(ImageCompressHandler::compressImageOnWorker(path));
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_CompressPhotoOnWorker(benchmark::State& state) { compressOnWorker(state, photo()); }
BENCHMARK(BM_CompressPhotoOnWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CompressPhonePhotoOnWorker(benchmark::State& state) { compressOnWorker(state, phonePhoto()); }
BENCHMARK(BM_CompressPhonePhotoOnWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CellThumbnail(benchmark::State& state) {
    const QString p = photo();
    for (auto _ : state) {
        const QImage img = ImageItemWidget::decodeThumbnail(p, 144);
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_CellThumbnail)->Unit(benchmark::kMillisecond)->Iterations(10);

// The UI thread's part of adding six pictures to a strip (the cells' decoding is on workers): the
// longest single add, with the program's upload queue copying each picture into its folder and
// writing its task file. Only the pass that sends them is left out (it goes to the network).
void BM_AddSixToStripLongestStall(benchmark::State& state) {
    benchApp();
    const QString p = photo();
    QTemporaryDir data;
    const QString dirBefore = AppPaths::dataDir();
    const QString userBefore = Session::userId();
    AppPaths::overrideDataDir(data.path());
    Session::setUserIdForTest(QStringLiteral("bench-images"));
    imageUploadProcessor().resetForTest();
    for (auto _ : state) {
        qint64 longest = 0;
        ImagePanelLogic logic({}, {.startPass = [] {}});
        for (int i = 0; i < 6; ++i) {
            QElapsedTimer t;
            t.start();
            logic.addPicked({p});
            longest = std::max(longest, t.nsecsElapsed());
        }
        state.counters["longest_ms"] = double(longest) / 1e6;
        state.counters["queued"] = double(logic.items().size());
        state.PauseTiming();
        imageUploadProcessor().resetForTest();
        QDir(data.path() + QStringLiteral("/upload_queue")).removeRecursively();
        state.ResumeTiming();
    }
    imageUploadProcessor().resetForTest();
    Session::setUserIdForTest(userBefore);
    AppPaths::overrideDataDir(dirBefore);
}
BENCHMARK(BM_AddSixToStripLongestStall)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first picture of a preview from the disk cache, as the request asks for it.
void previewFromDiskCache(benchmark::State& state, ImageRequest request) {
    benchApp();
    QTemporaryDir cacheDir;
    NetworkImageCache cache(cacheDir.path());
    QFile f(photo());
    f.open(QIODevice::ReadOnly);
    request.url = QStringLiteral("http://127.0.0.1:1/billimg/photo!webporigin");
    cache.put(request.url, f.readAll());
    for (auto _ : state) {
        cache.clearMemory();
        const QImage img = QCoro::waitFor(cache.fetch(request));
        benchmark::DoNotOptimize(img);
    }
}

void BM_PreviewFirstImageFromDiskCache(benchmark::State& state) { previewFromDiskCache(state, ImageRequest()); }
BENCHMARK(BM_PreviewFirstImageFromDiskCache)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the preview page asks for now: the picture inside a 1920 x 1080 screen, from the disk
// cache and from a local file.
void BM_PreviewFirstImageAtScreenSize(benchmark::State& state) {
    ImageRequest request({}, QSize(1920, 1080), std::nullopt, Qt::KeepAspectRatio);
    request.shrinkOnly = true;
    previewFromDiskCache(state, request);
}
BENCHMARK(BM_PreviewFirstImageAtScreenSize)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreviewLocalImageAtScreenSize(benchmark::State& state) {
    const QString p = photo();
    for (auto _ : state) {
        const QImage img = ImageCompressHandler::decodeFitting(p, QSize(1920, 1080));
        benchmark::DoNotOptimize(img);
    }
}
BENCHMARK(BM_PreviewLocalImageAtScreenSize)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace image_bench_impl
