#pragma once

#include <QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// One picture as a view wants it.
struct ImageRequest {
    ImageRequest(QString url = {}, QSize pixelSize = {}, std::optional<QColor> tint = std::nullopt,
                 Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio)
        : url(std::move(url)), pixelSize(pixelSize), tint(std::move(tint)), aspect(aspect) {}
    QString url;
    // Decoded at this many device pixels; a side of 0 follows the picture's aspect ratio, and with
    // both 0 the picture keeps its own size.
    QSize pixelSize;
    // Painted over the picture's shape (source-in) when given.
    std::optional<QColor> tint;
    // With both sides given: exactly that size, (KeepAspectRatio) the largest size inside it, or
    // (KeepAspectRatioByExpanding) the smallest size covering it, which the view crops.
    Qt::AspectRatioMode aspect;
    // Never decoded larger than the picture itself (a preview at screen size).
    bool shrinkOnly = false;
};

struct ImageCacheLimits {
    qint64 memoryBytes = 64LL << 20;          // decoded pictures kept in memory
    qint64 diskBytes = 200LL << 20;           // downloaded files kept on disk
    qint64 downloadBytes = 10LL << 20;        // a larger answer is dropped
    int maxSide = 4096;                       // longest side a picture is decoded at
    qint64 staleMs = 30LL * 24 * 3600 * 1000; // a file older than this is fetched again
    int timeoutMs = 20000;
};

// Pictures from the network and from the program's own resources, kept decoded in memory and as
// downloaded bytes on disk. Only http and https addresses are fetched, and "assets/..." names
// are drawn from the icon set's name table (else read from the resources; a name found in
// neither gives a crossed box and one log line); anything else is refused. Vector pictures (".svg") are drawn
// through Qt SVG at the size asked for.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    using Limits = ImageCacheLimits;

    // diskDir empty: "cache/images" in the application data folder (follows it when it moves).
    explicit NetworkImageCache(QString diskDir = {}, Limits limits = {}, QObject* parent = nullptr);
    ~NetworkImageCache() override;

    static NetworkImageCache& instance();

    // Where downloads go: the manager they are fetched with (the program's shared HTTP client's,
    // set at the wiring point) and what lets that manager go when the program ends, after the
    // shared cache. Without a manager nothing is fetched: a download answers a null image.
    struct Network {
        std::function<std::shared_ptr<QNetworkAccessManager>()> manager;
        std::function<void()> release;
    };
    static void setNetwork(Network network);

    enum class Source { Refused, Asset, Network };
    static Source sourceOf(const QString& url);
    static bool isVectorUrl(const QString& url);

    // The decoded picture when it is in memory, else a null image.
    QImage peek(const ImageRequest& r);
    // Calls done once with the picture, or a null image when the address is refused or the
    // picture cannot be had. A picture in memory (and an asset) is given before load returns; a
    // picture on disk is read and decoded on a worker thread and a download answers later, both
    // on this object's thread, and not at all once the receiver is gone.
    void load(const ImageRequest& r, const QObject* receiver, std::function<void(const QImage&)> done);
    // The same, awaited.
    QCoro::Task<QImage> fetch(ImageRequest r);

    // Downloads asked for before the window's first paint wait until what its first-frame work
    // read is painted too (or the window goes unpainted): setting up the network and TLS for the
    // first one is no part of those frames.
    void holdDownloadsUntilFirstFrame(QWidget* window);

    struct Stats {
        int memoryHits = 0;
        int diskHits = 0;
        int downloads = 0;
        int failures = 0;
    };
    Stats stats() const { return _stats; }
    // Downloads and disk reads under way.
    int pendingLoads() const { return int(_downloads.size() + _diskReads.size()); }

    void clearMemory();
    // Memory and disk.
    void clearAll();

    QString diskDir() const;
    QString diskFile(const QString& url) const;

    // The address's file on disk, downloaded first when missing; empty when it cannot be had.
    QCoro::Task<QString> cachedFile(QString url);
    // Forgets the address: its pictures in memory and its file.
    void remove(const QString& url);
    // Keeps the bytes as the address's file (a picture that was just uploaded); its path.
    QString put(const QString& url, const QByteArray& bytes);
    // Why the last download of the address failed: the HTTP message, empty for other failures.
    QString lastError(const QString& url) const { return _errors.value(url); }

    // Decodes bytes of a picture; null when they are not one.
    static QImage decode(const QByteArray& bytes, bool vector, QSize pixelSize, const std::optional<QColor>& tint,
                         int maxSide = 4096, Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio,
                         bool shrinkOnly = false);

    // Called on the worker thread before a file of the disk is read and decoded (tests).
    static void setDiskDecodeHookForTest(std::function<void(const QString& url)> hook);

Q_SIGNALS:
    // Bytes received of a download; total is -1 while unknown.
    void downloadProgress(const QString& url, qint64 received, qint64 total);

private:
    struct Waiter {
        ImageRequest request;
        QPointer<QObject> receiver;
        bool hasReceiver = false;
        std::function<void(const QImage&)> done;
    };
    struct Download {
        QList<Waiter> waiters;
        QPointer<QNetworkReply> reply;
        std::shared_ptr<QNetworkAccessManager> nam;
        bool tooLarge = false;
    };

    static QString memoryKey(const ImageRequest& r);
    // An asset name without a tint takes its colour role's colour of the theme shown now.
    static ImageRequest resolved(const ImageRequest& r);
    QImage decodeFor(const ImageRequest& r, const QByteArray& bytes);
    void remember(const ImageRequest& r, const QImage& img);
    void deliver(Waiter& w, const QImage& img);
    // Reads and decodes the disk's file of the request off this thread; the waiters of the same
    // picture share it, and a damaged or stale file is fetched again.
    void startDiskRead(Waiter w);
    void finishDiskRead(const QString& key, const QImage& img);
    void writeDisk(const QString& url, const QByteArray& bytes);
    void trimDisk();
    void startDownload(const QString& url);
    void finishDownload(const QString& url);
    void releaseHeldDownloads();

    // Managers of finished downloads, released from the event loop. The queued call holds only the
    // cache, so a call dropped unrun at exit never destroys a manager while Qt clears its queue.
    std::vector<std::shared_ptr<QNetworkAccessManager>> _retiredNams;
    bool _retireQueued = false;
    QString _fixedDir;
    Limits _limits;
    QCache<QString, QImage> _memory;
    QHash<QString, std::shared_ptr<Download>> _downloads;
    QHash<QString, QList<Waiter>> _diskReads; // by memory key
    QHash<QString, QString> _errors;
    bool _holdDownloads = false;
    QStringList _heldDownloads;
    std::optional<qint64> _diskBytes;
    QString _diskBytesDir;
    Stats _stats;
};
