/*
 * Answers image requests from memory, the disk or the network, tried in that order, with bundled
 * assets drawn directly. A request becomes a waiter: waiters for one address share a download, and
 * waiters with the same memory key share a disk read. A finished download is decoded for each
 * waiter and its raw bytes are written to disk once; a disk read that yields nothing turns into a
 * download. Maps, counters and the memory cache are used on the cache object's thread, while disk
 * files are read and decoded on a worker that works from copies.
 */
#include "ui/widget/image/network_image_cache.h"

#include "ui/base/first_frame.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/image_reading.h"
#include "utils/log_categories.h"

#include <QCoroFuture>
#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QSaveFile>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtSvg/QSvgRenderer>
#include <algorithm>
#include <utility>

namespace network_image_cache_impl {

constexpr qint64 kMaxSourcePixels = 64LL * 1024 * 1024; // a bitmap larger than this is not decoded

// Works out the size to decode at. For a 400x200 picture, a wanted 200x0 gives 200x100; a wanted
// 100x100 gives 100x50 with KeepAspectRatio, 200x100 with KeepAspectRatioByExpanding and 100x100
// when the ratio is ignored. A default QSize has sides of -1, which count as 0.
QSize targetSize(QSize natural, QSize want, int maxSide, Qt::AspectRatioMode aspect, bool shrinkOnly) {
    QSize s = natural;
    const int w = std::max(want.width(), 0), h = std::max(want.height(), 0);
    if (w > 0 && h > 0)
        s = aspect != Qt::IgnoreAspectRatio && !natural.isEmpty() ? natural.scaled(w, h, aspect) : QSize(w, h);
    else if (w > 0 && natural.width() > 0)
        s = QSize(w, std::max(1, qRound(double(w) * natural.height() / natural.width())));
    else if (h > 0 && natural.height() > 0)
        s = QSize(std::max(1, qRound(double(h) * natural.width() / natural.height())), h);
    // If even one side would grow, the natural size is taken whole, which keeps the proportions.
    if (shrinkOnly && (s.width() > natural.width() || s.height() > natural.height())) s = natural;
    // The cap comes after the other rules so that it holds for all of them: 8192x2048 with a limit
    // of 4096 becomes 4096x1024.
    if (s.width() > maxSide || s.height() > maxSide) s = s.scaled(maxSide, maxSide, Qt::KeepAspectRatio);
    // Scaling a very long, thin picture can round a side down to 0, and an image of that size
    // would be null.
    return s.expandedTo(QSize(1, 1));
}

// Recognises an SVG by its content, for addresses that do not end in ".svg". After an XML
// declaration the svg tag has to begin within the first 4096 bytes.
bool looksLikeSvg(const QByteArray& bytes) {
    const QByteArray head = bytes.left(512).trimmed();
    return head.startsWith("<svg") || (head.startsWith("<?xml") && bytes.left(4096).contains("<svg"));
}

// A static inside a function, so the network can be set before a cache exists; all instances share
// it.
NetworkImageCache::Network& networkSlot() {
    static NetworkImageCache::Network n;
    return n;
}

std::function<void(const QString&)>& diskDecodeHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

// The bytes of a file of the disk cache, unless it is stale or too large; it counts as used now.
std::optional<QByteArray> readDiskFile(const QString& path, qint64 staleBeforeMs, qint64 maxBytes) {
    QFile f(path);
    if (!f.exists()) return std::nullopt;
    const QFileInfo info(f);
    if (info.lastModified().toMSecsSinceEpoch() < staleBeforeMs || info.size() > maxBytes) return std::nullopt;
    // Opened for writing too, though no bytes are written: the time is set through the open file
    // and that can need write access.
    if (!f.open(QIODevice::ReadWrite)) return std::nullopt;
    QByteArray bytes = f.readAll();
    // The stale test reads this same time, so each use also restarts the period after which the
    // file is fetched again.
    f.setFileTime(Clock::now(), QFileDevice::FileModificationTime); // recently used: trimmed last
    return bytes;
}

// Keeps the picture's alpha and replaces its colour, so an opaque picture becomes a plain
// rectangle of the tint. The conversion gives the painter a format with alpha that it can draw on;
// an indexed image, for one, cannot be painted on.
void applyTint(QImage& img, const std::optional<QColor>& tint) {
    if (!tint || !tint->isValid() || img.isNull()) return;
    if (img.format() != QImage::Format_ARGB32_Premultiplied) img.convertTo(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), *tint);
}

} // namespace network_image_cache_impl

using namespace network_image_cache_impl;

NetworkImageCache::NetworkImageCache(QString diskDir, Limits limits, QObject* parent)
    : QObject(parent), _fixedDir(std::move(diskDir)), _limits(limits) {
    _memory.setMaxCost(_limits.memoryBytes);
}

// The signals are disconnected first because abort() emits finished at once, and finishDownload
// would then change the map during this loop. Waiters still queued are dropped without a call to
// their callback; fetch() relies on that drop to end its wait.
NetworkImageCache::~NetworkImageCache() {
    for (const auto& d : std::as_const(_downloads)) {
        if (!d->reply) continue;
        d->reply->disconnect(this);
        d->reply->abort();
        d->reply->deleteLater();
    }
}

namespace network_image_cache_impl {
NetworkImageCache*& instanceSlot() {
    static NetworkImageCache* c = nullptr;
    return c;
}
} // namespace network_image_cache_impl

NetworkImageCache& NetworkImageCache::instance() {
    NetworkImageCache*& c = instanceSlot();
    if (!c) {
        c = new NetworkImageCache;
        // Downloads end, and the shared network manager with its thread goes, before the
        // application object: a download still running would outlive the parts of Qt it uses.
        qAddPostRoutine([] {
            // The cache goes before the release call, since its downloads may still hold the
            // shared manager.
            delete std::exchange(instanceSlot(), nullptr);
            if (networkSlot().release) networkSlot().release();
        });
    }
    return *c;
}

void NetworkImageCache::setNetwork(Network n) { networkSlot() = std::move(n); }

NetworkImageCache::Source NetworkImageCache::sourceOf(const QString& url) {
    if (url.startsWith(QLatin1String("assets/"))) {
        // Only names inside the resources' assets folder.
        if (url.contains(QLatin1String("..")) || url.contains(QLatin1Char('\\'))) return Source::Refused;
        return Source::Asset;
    }
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty()) return Source::Refused;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ? Source::Network : Source::Refused;
}

// Only the path is looked at, so a query after ".svg" does not hide the ending.
bool NetworkImageCache::isVectorUrl(const QString& url) {
    const QString path = url.startsWith(QLatin1String("assets/")) ? url : QUrl(url).path();
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

// Worked out on each call, so the folder may change while the program runs; writeDisk compares it
// with _diskBytesDir to know when its count belongs to another folder.
QString NetworkImageCache::diskDir() const {
    return _fixedDir.isEmpty() ? AppPaths::dataDir() + QStringLiteral("/cache/images") : _fixedDir;
}

// The hash turns an address into a fixed name of 64 hex digits, valid as a file name whatever the
// address contains. Size and tint play no part, so all variants of a picture share one file.
QString NetworkImageCache::diskFile(const QString& url) const {
    return diskDir() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Everything that changes the decoded result has to be in the key, or two different requests would
// share a picture. A 96x96 request without a tint gives the address, "96x96" and "-", separated by
// line breaks. The address and its line break come first because remove() searches by that prefix.
QString NetworkImageCache::memoryKey(const ImageRequest& r) {
    return r.url + QLatin1Char('\n') + QString::number(r.pixelSize.width()) + QLatin1Char('x') +
           QString::number(r.pixelSize.height()) + QLatin1Char('\n') +
           (r.tint && r.tint->isValid() ? QString::number(r.tint->rgba(), 16) : QStringLiteral("-")) +
           (r.aspect == Qt::KeepAspectRatio              ? QStringLiteral("\nfit")
            : r.aspect == Qt::KeepAspectRatioByExpanding ? QStringLiteral("\nfill")
                                                         : QString()) +
           (r.shrinkOnly ? QStringLiteral("\nshrink") : QString());
}

QImage NetworkImageCache::decode(const QByteArray& bytes, bool vector, QSize pixelSize,
                                 const std::optional<QColor>& tint, int maxSide, Qt::AspectRatioMode aspect,
                                 bool shrinkOnly) {
    if (bytes.isEmpty()) return {};
    QImage img;
    if (vector || looksLikeSvg(bytes)) {
        QSvgRenderer svg(bytes);
        if (!svg.isValid()) return {};
        // The size comes from the document, else from its view box, else it is 64x64, so an SVG
        // that states no size still has proportions to scale from.
        QSize natural = svg.defaultSize();
        if (natural.isEmpty()) natural = svg.viewBoxF().size().toSize();
        if (natural.isEmpty()) natural = QSize(64, 64);
        const QSize size = targetSize(natural, pixelSize, maxSide, aspect, shrinkOnly);
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // When the target has other proportions, the drawing is fitted inside and the rest stays
        // transparent, unlike a bitmap, which is scaled to the target.
        svg.setAspectRatioMode(Qt::KeepAspectRatio);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    } else {
        QBuffer buf;
        buf.setData(bytes);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf);
        // Checked before the pixels are decoded, so an oversized picture costs no large
        // allocation. A format that cannot report its size here is rejected as well.
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty()) return {};
        // The product is taken in 64 bits because two large sides overflow an int. 8192x8192 is
        // exactly the limit and still passes.
        if (qint64(stored.width()) * stored.height() > kMaxSourcePixels) return {};
        // Sizes are asked for as the picture is shown.
        image_reading::scaleUpright(
            reader, [&](QSize natural) { return targetSize(natural, pixelSize, maxSide, aspect, shrinkOnly); });
        img = reader.read();
        if (img.isNull()) return {};
    }
    applyTint(img, tint);
    return img;
}

QImage NetworkImageCache::decodeFor(const ImageRequest& r, const QByteArray& bytes) {
    return decode(bytes, isVectorUrl(r.url), r.pixelSize, r.tint, _limits.maxSide, r.aspect, r.shrinkOnly);
}

// The cache owns the new QImage, which shares its pixels with the caller's. A picture costing more
// than the whole budget is deleted by QCache at once, so callers go on with their own image
// instead of reading it back.
void NetworkImageCache::remember(const ImageRequest& r, const QImage& img) {
    if (img.isNull()) return;
    _memory.insert(memoryKey(r), new QImage(img), std::max<qsizetype>(1, img.sizeInBytes()));
}

// A failure is counted even when nobody is left to hear of it. hasReceiver tells a request made
// without a receiver, which is still answered, from one whose receiver was destroyed; the pointer
// is null in both cases.
void NetworkImageCache::deliver(Waiter& w, const QImage& img) {
    if (img.isNull()) ++_stats.failures;
    if (w.hasReceiver && !w.receiver) return;
    if (w.done) w.done(img);
}

// The colour is filled in before the key is built, so after a theme change the request gets
// another key and the picture in the old colour is not reused. Both peek() and load() have to go
// through here to agree on keys.
ImageRequest NetworkImageCache::resolved(const ImageRequest& r) {
    if (r.tint || !r.url.startsWith(QLatin1String("assets/"))) return r;
    ImageRequest out = r;
    if (const auto a = IconSet::asset(r.url)) {
        const QColor c = IconSet::roleColor(a->role);
        if (c.isValid()) out.tint = c;
    }
    return out;
}

QImage NetworkImageCache::peek(const ImageRequest& req) {
    const ImageRequest r = resolved(req);
    if (const QImage* img = _memory.object(memoryKey(r))) return *img;
    return {};
}

void NetworkImageCache::load(const ImageRequest& req, const QObject* receiver,
                             std::function<void(const QImage&)> done) {
    const ImageRequest r = resolved(req);
    Waiter w{r, const_cast<QObject*>(receiver), receiver != nullptr, std::move(done)};
    const Source source = sourceOf(r.url);
    if (source == Source::Refused) {
        // An empty address is refused without a log line, but its waiter still gets a null image.
        if (!r.url.isEmpty()) qCWarning(lcNet) << "image address refused:" << r.url.left(200);
        deliver(w, {});
        return;
    }
    if (const QImage* img = _memory.object(memoryKey(r))) {
        ++_stats.memoryHits;
        deliver(w, *img);
        return;
    }
    if (source == Source::Asset) {
        QImage img;
        const auto a = IconSet::asset(r.url);
        if (a && !a->glyph.isEmpty()) {
            // An asset with a glyph is rendered by the icon set; otherwise the mapped SVG, or the
            // name itself when it is not mapped, is read from the resources.
            img = IconSet::renderAsset(r.url, r.pixelSize, r.tint);
        } else {
            QFile f(QStringLiteral(":/") + (a ? a->svg : r.url));
            if (f.open(QIODevice::ReadOnly) && f.size() <= _limits.downloadBytes) img = decodeFor(r, f.readAll());
        }
        if (img.isNull()) {
            // A visible stand-in, so a missing picture is seen and named in the log.
            IconSet::warnUnmapped(r.url);
            const int side = a ? a->size : 24;
            QSize s = r.pixelSize;
            // Fills in missing sides to make a square: 0x32 becomes 32x32, 48x0 becomes 48x48, and
            // 0x0 takes the asset's own size or 24.
            if (s.width() <= 0) s.setWidth(s.height() > 0 ? s.height() : side);
            if (s.height() <= 0) s.setHeight(s.width());
            img = IconSet::fallback(s, AppTheme::current().hintColor);
        }
        remember(r, img);
        deliver(w, img);
        return;
    }
    // Looked at before the disk: an address already being fetched, or held back until the first
    // frame, is joined.
    if (auto it = _downloads.find(r.url); it != _downloads.end()) {
        (*it)->waiters.append(std::move(w));
        return;
    }
    // A read of this picture under way is joined even when it already removed a damaged file.
    if (_diskReads.contains(memoryKey(r)) || QFileInfo::exists(diskFile(r.url))) {
        // Only the file's existence was tested here. The worker judges age and content, and a file
        // it rejects comes back as a null image and leads to a download.
        startDiskRead(std::move(w));
        return;
    }
    auto d = std::make_shared<Download>();
    d->waiters.append(std::move(w));
    // Has to be in the map first, because startDownload looks the entry up by address.
    _downloads.insert(r.url, d);
    startDownload(r.url);
}

QCoro::Task<QImage> NetworkImageCache::fetch(ImageRequest r) {
    // Answers a null image when the request is dropped unanswered (the cache went away).
    struct Answer {
        QPromise<QImage> promise;
        bool given = false;
        void give(const QImage& img) {
            // The destructor answers too, so this check keeps a normal answer from being followed
            // by a second one.
            if (given) return;
            given = true;
            promise.addResult(img);
            promise.finish();
        }
        ~Answer() { give(QImage()); }
    };
    auto answer = std::make_shared<Answer>();
    QFuture<QImage> future = answer->promise.future();
    answer->promise.start();
    load(r, nullptr, [answer](const QImage& img) { answer->give(img); });
    // From here only the waiter's callback holds the answer. If the cache drops the waiter, the
    // destructor finishes the promise with a null image; a reference kept in this coroutine would
    // leave it waiting forever.
    answer.reset();
    co_return co_await future;
}

void NetworkImageCache::holdDownloadsUntilFirstFrame(QWidget* window) {
    if (!window) return;
    _holdDownloads = true;
    // From the event loop: after the other work of that paint, and never while the program ends.
    auto release = [self = QPointer<NetworkImageCache>(this)] {
        if (self) QTimer::singleShot(0, self, &NetworkImageCache::releaseHeldDownloads);
    };
    // The release is tied to the window's end as well, for a window that is never painted. Both
    // may fire; the second finds the flag cleared and does nothing.
    first_frame::afterFirstFrameWork(window, release);
    connect(window, &QObject::destroyed, this, release);
}

void NetworkImageCache::releaseHeldDownloads() {
    if (!_holdDownloads) return;
    // Cleared before the loop, or startDownload would put each address straight back on the held
    // list.
    _holdDownloads = false;
    for (const QString& url : std::exchange(_heldDownloads, {}))
        startDownload(url);
}

void NetworkImageCache::startDownload(const QString& url) {
    const std::shared_ptr<Download> d = _downloads.value(url);
    if (!d) return;
    if (_holdDownloads) {
        // The entry stays in _downloads while held, so later requests join it and pendingLoads()
        // counts it.
        if (!_heldDownloads.contains(url)) _heldDownloads.append(url);
        return;
    }
    ++_stats.downloads;
    d->nam = networkSlot().manager ? networkSlot().manager() : nullptr;
    if (!d->nam) {
        qCWarning(lcNet) << "image download: no network to fetch with" << url.left(200);
        // Queued, not called directly, so the null answer does not arrive while the caller is
        // still inside load().
        QTimer::singleShot(0, this, [this, url] { finishDownload(url); });
        return;
    }
    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(5);
    req.setTransferTimeout(_limits.timeoutMs);
    QNetworkReply* reply = d->nam->get(req);
    d->reply = reply;
    const qint64 limit = _limits.downloadBytes;
    // The total is -1 while unknown, and then the received bytes alone decide. tooLarge is set
    // before abort() because abort() emits finished at once, and finishDownload reads the flag.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, url, d, limit](qint64 received, qint64 total) {
        Q_EMIT downloadProgress(url, received, total);
        if ((received > limit || total > limit) && d->reply && !d->tooLarge) {
            d->tooLarge = true;
            d->reply->abort();
        }
    });
    // Emitted after success, errors, timeouts and aborts alike, so every started request ends in
    // finishDownload.
    connect(reply, &QNetworkReply::finished, this, [this, url] { finishDownload(url); });
}

void NetworkImageCache::finishDownload(const QString& url) {
    // Taken out of the map before any callback runs, so a callback that loads the same address
    // again starts a new request instead of joining a list already being answered.
    const std::shared_ptr<Download> d = _downloads.take(url);
    if (!d) return;
    // When the shared client was dropped meanwhile this is the last hold on its manager: it goes
    // from the event loop, never inside the signal of one of its own replies.
    if (d->nam) {
        _retiredNams.push_back(std::move(d->nam));
        // exchange returns the earlier value, so one timer clears the managers of all downloads
        // that end before it runs.
        if (!std::exchange(_retireQueued, true))
            QTimer::singleShot(0, this, [this] {
                _retireQueued = false;
                _retiredNams.clear();
            });
    }
    QNetworkReply* reply = d->reply;
    QByteArray bytes;
    bool ok = false;
    if (reply) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        ok = !d->tooLarge && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
        if (ok) {
            // Reads one byte more than allowed, which tells a body of exactly the limit from a
            // longer one.
            bytes = reply->read(_limits.downloadBytes + 1);
            ok = !bytes.isEmpty() && bytes.size() <= _limits.downloadBytes;
        }
        if (ok) {
            _errors.remove(url);
        } else {
            // A 404 with the reason "Not Found" is kept as "404 Not Found"; failures with a status
            // below 400 store an empty text.
            _errors.insert(url, status >= 400 ? reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute)
                                                    .toString()
                                                    .prepend(QString::number(status) + QLatin1Char(' '))
                                              : QString());
        }
        if (!ok)
            qCWarning(lcNet) << "image download failed:" << url.left(200) << status
                             << (d->tooLarge ? QStringLiteral("too large") : reply->errorString());
        reply->deleteLater();
    }
    bool stored = false;
    for (Waiter& w : d->waiters) {
        QImage img;
        if (ok) {
            // Decoded per waiter, since each may want another size or tint. The bytes go to disk
            // after the first successful decode, so data that no waiter could decode is not
            // stored.
            img = decodeFor(w.request, bytes);
            if (img.isNull()) qCWarning(lcNet) << "image data not readable:" << url.left(200);
        }
        if (!img.isNull()) {
            remember(w.request, img);
            if (!stored) {
                writeDisk(url, bytes);
                stored = true;
            }
        }
        deliver(w, img);
    }
}

void NetworkImageCache::setDiskDecodeHookForTest(std::function<void(const QString& url)> hook) {
    diskDecodeHook() = std::move(hook);
}

// Reads are shared by key, not by address: the same file wanted at two sizes is read twice.
void NetworkImageCache::startDiskRead(Waiter w) {
    const QString key = memoryKey(w.request);
    auto it = _diskReads.find(key);
    if (it != _diskReads.end()) {
        it->append(std::move(w));
        return;
    }
    const ImageRequest r = w.request;
    _diskReads.insert(key, {std::move(w)});
    // Path and limits are worked out here and copied into the job. The worker holds no pointer to
    // the cache, which may be destroyed while the job runs.
    const QString path = diskFile(r.url);
    const qint64 staleBefore = Clock::nowMs() - _limits.staleMs;
    const qint64 maxBytes = _limits.downloadBytes;
    const int maxSide = _limits.maxSide;
    const bool vector = isVectorUrl(r.url);
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> decoded = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, staleBefore, maxBytes, maxSide, vector, r] {
        if (const auto& hook = diskDecodeHook()) hook(r.url);
        QImage img;
        if (const auto bytes = readDiskFile(path, staleBefore, maxBytes)) {
            img = decode(*bytes, vector, r.pixelSize, r.tint, maxSide, r.aspect, r.shrinkOnly);
            // Only a file that was read but did not decode is removed; a stale one stays until a
            // download replaces it.
            if (img.isNull()) QFile::remove(path); // damaged: fetched again
        }
        promise->addResult(img);
        promise->finish();
    });
    // Back on this object's thread; dropped when the cache is gone first.
    image_reading::deliverTo(this, decoded, [this, key](const QImage& img) { finishDiskRead(key, img); });
}

void NetworkImageCache::finishDiskRead(const QString& key, const QImage& img) {
    QList<Waiter> waiters = _diskReads.take(key);
    if (waiters.isEmpty()) return;
    if (img.isNull()) {
        // Stale, damaged or gone: the first waiter's address is fetched for all of them.
        const QString url = waiters.first().request.url;
        // Another request may have started a download of this address during the read, and its
        // entry is then joined.
        auto it = _downloads.find(url);
        if (it == _downloads.end()) {
            auto d = std::make_shared<Download>();
            d->waiters = std::move(waiters);
            _downloads.insert(url, d);
            startDownload(url);
        } else {
            (*it)->waiters.append(std::move(waiters));
        }
        return;
    }
    // Counts one hit per read, however many waiters shared it. They have the same key, so
    // remembering the picture once serves them all.
    ++_stats.diskHits;
    remember(waiters.first().request, img);
    for (Waiter& w : waiters)
        deliver(w, img);
}

void NetworkImageCache::writeDisk(const QString& url, const QByteArray& bytes) {
    const QString dir = diskDir();
    if (!QDir().mkpath(dir)) {
        qCWarning(lcNet) << "image cache folder cannot be made:" << dir;
        return;
    }
    const QString path = diskFile(url);
    // The old size is needed to keep the running total right: replacing 300 bytes with 500 adds
    // 200.
    const qint64 before = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    // QSaveFile writes to a temporary file and renames it on commit, so a worker reading this path
    // does not meet half a file, and a failed write leaves the old one in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() ||
        !f.setFileTime(Clock::now(), QFileDevice::FileModificationTime) || !f.commit()) {
        qCWarning(lcNet) << "image cache file not written:" << path;
        return;
    }
    // The folder is counted in full at the first write or after it changed. The new file is
    // already part of that count, so no difference is added.
    if (!_diskBytes || _diskBytesDir != dir) {
        qint64 total = 0;
        for (const QFileInfo& fi : QDir(dir).entryInfoList(QDir::Files))
            total += fi.size();
        _diskBytes = total;
        _diskBytesDir = dir;
    } else {
        *_diskBytes += bytes.size() - before;
    }
    if (*_diskBytes > _limits.diskBytes) trimDisk();
}

void NetworkImageCache::trimDisk() {
    const QString dir = diskDir();
    QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed); // oldest first
    qint64 total = 0;
    for (const QFileInfo& fi : files)
        total += fi.size();
    // Trims to 80 % of the limit, 160 MiB for the default of 200, so that the next few writes do
    // not each start another trim.
    const qint64 goal = _limits.diskBytes / 10 * 8;
    for (const QFileInfo& fi : files) {
        if (total <= goal) break;
        // A file that cannot be removed stays in the total, which is kept for later writes.
        if (QFile::remove(fi.filePath())) total -= fi.size();
    }
    _diskBytes = total;
    _diskBytesDir = dir;
}

void NetworkImageCache::clearMemory() { _memory.clear(); }

QCoro::Task<QString> NetworkImageCache::cachedFile(QString url) {
    if (sourceOf(url) != Source::Network) co_return QString();
    const QString path = diskFile(url);
    if (QFileInfo::exists(path)) co_return path;
    // The cache may be destroyed during the wait, so it is checked afterwards; the path was copied
    // before for the same reason.
    QPointer<NetworkImageCache> self(this);
    const ImageRequest whole(url);
    const QImage img = co_await fetch(whole);
    if (!self || img.isNull()) co_return QString();
    // Checked again because a picture can be fetched and decoded while writing its file failed.
    co_return QFileInfo::exists(path) ? path : QString();
}

void NetworkImageCache::remove(const QString& url) {
    // The line break ends the address, so another address that merely begins with this one does
    // not match. The keys are copied first because entries are removed in the loop.
    const QString prefix = url + QLatin1Char('\n');
    const QList<QString> keys = _memory.keys();
    for (const QString& k : keys)
        if (k.startsWith(prefix)) _memory.remove(k);
    const QString path = diskFile(url);
    const qint64 size = QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
    if (QFile::remove(path) && _diskBytes) *_diskBytes -= size;
}

// Removing first drops pictures decoded from earlier bytes of this address, which memory would
// otherwise go on serving. The result is empty when no file could be written.
QString NetworkImageCache::put(const QString& url, const QByteArray& bytes) {
    remove(url);
    writeDisk(url, bytes);
    const QString path = diskFile(url);
    return QFileInfo::exists(path) ? path : QString();
}

void NetworkImageCache::clearAll() {
    clearMemory();
    QDir(diskDir()).removeRecursively();
    // Without a total, the next write counts the folder anew.
    _diskBytes.reset();
}
