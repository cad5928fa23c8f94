/*
 * Tests the picture cache, and the widgets that draw from it, against a small HTTP server on
 * loopback. A test sets routes, loads addresses, and compares the server's request counts with the
 * cache's own statistics to tell answers from memory, disk and network apart. Server and test
 * share one thread, so a request is answered only while the event loop runs, and tests wait by
 * running it. Most tests build a cache on a scratch folder; those for widgets use the shared
 * instance and clear it before and after.
 */
#include "core/network/http_client.h"
#include "ui/base/decorations.h"
#include "ui/base/first_frame.h"
#include "ui/kit_fixture.h"
#include "ui/widget/image/cached_network_image.h"
#include "ui/widget/image/circle_image.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>
#include <QtWidgets/QWidget>
#include <atomic>

namespace network_image_cache_test_impl {

// Answers GET requests on loopback from a table of paths, and counts them.
class ImageServer : public QTcpServer {
public:
    // The defaults describe a successful PNG, and tests set the three fields in this order.
    struct Answer {
        int status = 200;
        QByteArray contentType = "image/png";
        QByteArray body;
    };
    // Keyed by the path as it stands in the request line, with its leading slash. A route can be
    // added or replaced between two loads.
    QHash<QByteArray, Answer> routes;
    // Counts requests for unknown paths too. Reading an absent path with [] inserts a zero, so a
    // test that expects the table to be empty must not read from it that way first.
    QHash<QByteArray, int> hits;

    ImageServer() {
        // Port 0 lets the system choose a free port, so runs side by side do not collide; url()
        // asks for the chosen one.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every waiting connection; nextPendingConnection returns null once there are
            // none.
            while (QTcpSocket* s = nextPendingConnection()) {
                // The sockets belong to the server, so without this they would pile up until the
                // server is destroyed.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onRead(s); });
            }
        });
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    // Collects the bytes of each socket until the blank line that ends the headers, since a
    // request may arrive in several pieces, then answers once and closes.
    void onRead(QTcpSocket* s) {
        QByteArray& buf = _buffers[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        // "GET /a.png HTTP/1.1" splits at the spaces into the method, the path and the rest, so
        // item 1 is the path. value() gives an empty path where the item does not exist.
        const QByteArray path = buf.split(' ').value(1);
        // buf refers to the entry removed here and must not be used after this line; path is a
        // value of its own.
        _buffers.remove(s);
        ++hits[path];
        // A path without a route gets a 404, which the tests use as their missing picture.
        const Answer a = routes.value(path, Answer{404, "text/plain", "missing"});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + (a.status == 200 ? " OK" : " Error") +
                         "\r\nContent-Type: " + a.contentType +
                         "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" +
                         a.body;
        s->write(out);
        // Closes only after the bytes still waiting have been written, so the body is not cut off.
        s->disconnectFromHost();
    }
    QHash<QTcpSocket*, QByteArray> _buffers;
};

// PNG is lossless, so tests can compare pixel colours exactly after a round trip through the
// server.
QByteArray png(const QImage& img) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return bytes;
}

// Left half opaque blue, right half transparent.
QByteArray halfBluePng(int w = 40, int h = 20) {
    QImage img(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the right half has to be cleared explicitly.
    img.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixelColor(x, y, QColor(0, 0, 255));
    return png(img);
}

// Random pixels hardly compress, so the file stays near its raw size: 64 × 64 × 3 bytes is about
// 12 KB. The fixed seed gives the same bytes on each run.
QByteArray noisePng(int side) {
    QImage img(side, side, QImage::Format_RGB32);
    QRandomGenerator rng(7);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.setPixel(x, y, rng.generate() | 0xFF000000u);
    return png(img);
}

// A 10 × 10 square whose left half is black.
const QByteArray kHalfSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#000000\"/></svg>";

// called separates an answer with a null picture, which is how failures are reported, from no
// answer at all.
struct Loaded {
    bool called = false;
    QImage image;
};

// Directory and server are made anew for each test, so request counts start at zero. A cache
// declared inside a test is destroyed before both of them.
class NetworkImageCacheTest : public ::testing::Test {
protected:
    testenv::ScopedDataDir dir;
    ImageServer server;

    void SetUp() override {
        ASSERT_TRUE(server.isListening());
        server.routes["/a.png"] = {200, "image/png", halfBluePng()};
        server.routes["/icon.svg"] = {200, "image/svg+xml", kHalfSvg};
    }

    // Loads and waits for the answer.
    static Loaded load(NetworkImageCache& cache, const ImageRequest& r) {
        // Shared with the callback, because an answer that comes after the wait has run out would
        // otherwise write into a local that is gone.
        auto got = std::make_shared<Loaded>();
        cache.load(r, nullptr, [got](const QImage& img) {
            got->called = true;
            got->image = img;
        });
        // Running out of time is not reported here: the caller sees called still false and a null
        // image.
        testenv::waitUntil([&] { return got->called; }, 10000);
        return *got;
    }
};

} // namespace network_image_cache_test_impl

using namespace network_image_cache_test_impl;

// Follows one address through network, memory, disk, a damaged file and a second cache. The
// counters add up along the way, so each step relies on the ones before it.
TEST_F(NetworkImageCacheTest, DownloadsOnceThenAnswersFromMemoryAndFromDisk) {
    NetworkImageCache cache(dir.path() + "/images");
    const QString url = server.url("/a.png");

    const Loaded first = load(cache, {url, QSize(20, 10)});
    ASSERT_TRUE(first.called);
    ASSERT_FALSE(first.image.isNull());
    EXPECT_EQ(first.image.size(), QSize(20, 10)); // decoded at the size asked for
    EXPECT_EQ(server.hits["/a.png"], 1);
    EXPECT_TRUE(QFile::exists(cache.diskFile(url)));

    // Memory: answered before load returns.
    bool sync = false;
    cache.load({url, QSize(20, 10)}, nullptr, [&](const QImage& img) { sync = !img.isNull(); });
    EXPECT_TRUE(sync);
    EXPECT_EQ(cache.stats().memoryHits, 1);
    EXPECT_FALSE(cache.peek({url, QSize(20, 10)}).isNull());
    // Memory is kept by size as well as by address: the 20 × 10 form does not answer for 8 × 8.
    EXPECT_TRUE(cache.peek({url, QSize(8, 8)}).isNull());

    // Disk: another size, and again after the memory is emptied; no new request. The file is read
    // and decoded on a worker thread while the caller goes on; the answer comes on the GUI thread.
    cache.clearMemory();
    QThread* const gui = QThread::currentThread();
    // Written by the worker thread and read by the waiting test, hence atomic.
    std::atomic<QThread*> decodedOn{nullptr};
    // Starts without permits, so the worker stays blocked in acquire until the test releases one.
    QSemaphore release;
    // The hook is static and captures locals by reference, so it has to be removed before they go
    // out of scope.
    NetworkImageCache::setDiskDecodeHookForTest([&](const QString&) {
        decodedOn = QThread::currentThread();
        release.acquire(); // held until the test has seen that load returned unanswered
    });
    bool called = false;
    QThread* answeredOn = nullptr;
    QImage other;
    cache.load({url, QSize(10, 0)}, nullptr, [&](const QImage& img) {
        called = true;
        answeredOn = QThread::currentThread();
        other = img;
    });
    // The worker cannot have finished yet, since it needs the permit released below; load has
    // therefore returned without waiting for it.
    EXPECT_FALSE(called);
    ASSERT_TRUE(testenv::waitUntil([&] { return decodedOn.load() != nullptr; }));
    release.release();
    ASSERT_TRUE(testenv::waitUntil([&] { return called; }));
    NetworkImageCache::setDiskDecodeHookForTest({});
    EXPECT_NE(decodedOn.load(), gui);
    EXPECT_EQ(answeredOn, gui);
    // The source is 40 × 20, so a width of 10 gives a height of 10 × 20 / 40 = 5.
    EXPECT_EQ(other.size(), QSize(10, 5)); // one side given: the other follows the aspect ratio
    EXPECT_EQ(cache.stats().diskHits, 1);
    EXPECT_EQ(cache.stats().downloads, 1);
    EXPECT_EQ(server.hits["/a.png"], 1);
    EXPECT_FALSE(cache.peek({url, QSize(10, 0)}).isNull()); // and kept in memory

    // Waiters of one picture on disk share one read; a damaged file is fetched again.
    cache.clearMemory();
    // Overwrites the file behind the cache's back. Memory was emptied before, so the next load has
    // to read these bytes and find that they do not decode.
    QFile damaged(cache.diskFile(url));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    int answers = 0;
    for (int i = 0; i < 3; ++i)
        cache.load({url, QSize(20, 10)}, nullptr, [&](const QImage& img) { answers += !img.isNull(); });
    ASSERT_TRUE(testenv::waitUntil([&] { return answers == 3; }));
    // Three callers cause one new request: the count goes from 1 to 2, not to 4.
    EXPECT_EQ(server.hits["/a.png"], 2);
    EXPECT_EQ(cache.stats().downloads, 2);

    // A new cache on the same folder (the next run) still finds it.
    NetworkImageCache nextRun(dir.path() + "/images");
    // No size is given, so any picture that is not null will do; the counters below prove that it
    // came from disk. They belong to the new cache and start at zero.
    EXPECT_FALSE(load(nextRun, {url, {}}).image.isNull());
    EXPECT_EQ(nextRun.stats().diskHits, 1);
    EXPECT_EQ(server.hits["/a.png"], 2);
}

TEST_F(NetworkImageCacheTest, RefusedAddressesAnswerNothingWithoutARequest) {
    NetworkImageCache cache(dir.path() + "/images");
    // Covers an empty address, foreign schemes, a missing host or scheme, and a path that climbs
    // out of assets. The last entry points at the running server, so a request sent despite its
    // scheme would be counted.
    const QString refused[] = {
        "",
        "ftp://127.0.0.1/a.png",
        "file:///etc/hostname",
        "javascript:alert(1)",
        "not an address",
        "http:///a.png",
        "//127.0.0.1/a.png",
        "assets/../secret.png",
        QStringLiteral("zvgoto://127.0.0.1:%1/a.png").arg(server.serverPort()),
    };
    for (const QString& url : refused) {
        EXPECT_EQ(NetworkImageCache::sourceOf(url), NetworkImageCache::Source::Refused) << url.toStdString();
        bool called = false;
        // Starts as a real 1 × 1 image, so a null picture afterwards proves that the callback has
        // set it.
        QImage got(1, 1, QImage::Format_ARGB32);
        cache.load({url, QSize(10, 10)}, nullptr, [&](const QImage& img) {
            called = true;
            got = img;
        });
        // Checked without waiting: a refused address is answered before load returns.
        EXPECT_TRUE(called) << url.toStdString();
        EXPECT_TRUE(got.isNull()) << url.toStdString();
    }
    EXPECT_EQ(cache.stats().downloads, 0);
    // Each refusal counts as one failure, which makes nine here.
    EXPECT_EQ(cache.stats().failures, int(std::size(refused)));
    EXPECT_TRUE(server.hits.isEmpty());
    // sourceOf only classifies the address, so nothing is sent to this host.
    EXPECT_EQ(NetworkImageCache::sourceOf("https://img.example.invalid/x.png"), NetworkImageCache::Source::Network);
    EXPECT_EQ(NetworkImageCache::sourceOf("assets/images/a.svg"), NetworkImageCache::Source::Asset);
}

TEST_F(NetworkImageCacheTest, FailedDownloadsKeepNothingAndAreTriedAgain) {
    NetworkImageCache::Limits limits;
    limits.downloadBytes = 4000;
    NetworkImageCache cache(dir.path() + "/images", limits);
    server.routes["/broken.png"] = {200, "image/png", "these bytes are no picture"};
    server.routes["/big.png"] = {200, "image/png", noisePng(64)}; // well above 4000 bytes
    // The body is a valid picture, so the status alone has to make the load fail.
    server.routes["/error.png"] = {500, "image/png", halfBluePng()};
    // Guards the premise of the test: a smaller file would pass the limit and load.
    ASSERT_GT(server.routes["/big.png"].body.size(), 4000);

    // Four ways to fail: a 404, bytes that do not decode, a body over the limit, and an error
    // status.
    for (const char* path : {"/missing.png", "/broken.png", "/big.png", "/error.png"}) {
        const QString url = server.url(path);
        const Loaded got = load(cache, {url, QSize(10, 10)});
        EXPECT_TRUE(got.called) << path;
        EXPECT_TRUE(got.image.isNull()) << path;
        EXPECT_FALSE(QFile::exists(cache.diskFile(url))) << path;
        EXPECT_TRUE(load(cache, {url, QSize(10, 10)}).image.isNull()) << path;
        EXPECT_EQ(server.hits[path], 2) << path; // a failure is not remembered
    }

    // Nobody listening.
    QTcpServer closed;
    // Listening and closing again yields a port on which nothing answers, so the connection itself
    // fails.
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    const Loaded unreachable = load(cache, {QStringLiteral("http://127.0.0.1:%1/a.png").arg(port), {}});
    EXPECT_TRUE(unreachable.called);
    EXPECT_TRUE(unreachable.image.isNull());
}

TEST_F(NetworkImageCacheTest, TintPaintsOnlyThePicturesShape) {
    NetworkImageCache cache(dir.path() + "/images");
    const QColor red(255, 0, 0);
    struct Case {
        const char* path;
        std::optional<QColor> tint;
        // The colour expected in the left half. A tint replaces the picture's own colour, so black
        // and blue both turn red.
        QColor left;
    };
    const Case cases[] = {
        {"/icon.svg", red, red},
        {"/icon.svg", std::nullopt, QColor(0, 0, 0)},
        {"/a.png", red, red},
        {"/a.png", std::nullopt, QColor(0, 0, 255)},
    };
    for (const Case& c : cases) {
        // Both sources are stretched to 20 × 20, which puts the edge between their halves at x =
        // 10. The points sampled at x = 3 and x = 16 lie well clear of it.
        const Loaded got = load(cache, {server.url(c.path), QSize(20, 20), c.tint});
        ASSERT_FALSE(got.image.isNull()) << c.path;
        EXPECT_EQ(got.image.size(), QSize(20, 20)) << c.path;
        EXPECT_EQ(got.image.pixelColor(3, 10).rgb(), c.left.rgb()) << c.path;
        EXPECT_EQ(got.image.pixelColor(3, 10).alpha(), 255) << c.path;
        EXPECT_EQ(got.image.pixelColor(16, 10).alpha(), 0) << c.path; // transparent stays transparent
    }
    // Tinted and plain forms are kept apart; the bytes were fetched once per address.
    EXPECT_EQ(server.hits["/icon.svg"], 1);
    EXPECT_EQ(server.hits["/a.png"], 1);
}

TEST_F(NetworkImageCacheTest, OneDownloadServesEveryWaiterStillThere) {
    NetworkImageCache cache(dir.path() + "/images");
    const QString url = server.url("/a.png");
    int answered = 0;
    QImage small, large;
    // The context object of the third waiter, which asks for the same size as the first and would
    // be answered along with it if the object still lived.
    auto gone = std::make_unique<QObject>();
    bool goneCalled = false;
    cache.load({url, QSize(4, 2)}, nullptr, [&](const QImage& i) { small = i, ++answered; });
    cache.load({url, QSize(40, 20)}, nullptr, [&](const QImage& i) { large = i, ++answered; });
    cache.load({url, QSize(4, 2)}, gone.get(), [&](const QImage&) { goneCalled = true; });
    // Destroyed before the event loop runs again, and so before the download can finish.
    gone.reset();
    // Only two answers are expected; the large one shows that waiters for different sizes each get
    // their own from one download.
    ASSERT_TRUE(testenv::waitUntil([&] { return answered == 2; }, 10000));
    EXPECT_EQ(small.size(), QSize(4, 2));
    EXPECT_EQ(large.size(), QSize(40, 20));
    EXPECT_FALSE(goneCalled);
    EXPECT_EQ(server.hits["/a.png"], 1);
    EXPECT_EQ(cache.stats().downloads, 1);
}

TEST_F(NetworkImageCacheTest, ADownloadOutlivesTheDropOfTheSharedClient) {
    // A region, host or proxy change drops the shared client while pictures are on their way.
    NetworkImageCache cache(dir.path() + "/images");
    // Covers a download that succeeds and one that fails, since both have to deliver their answer
    // after the client is gone.
    for (const char* path : {"/a.png", "/missing.png"}) {
        bool answered = false;
        cache.load({server.url(path), QSize(4, 2)}, nullptr, [&](const QImage&) { answered = true; });
        // The event loop has not run since load, so the request is still under way when the client
        // is dropped.
        SharedHttpClient::drop();
        ASSERT_TRUE(testenv::waitUntil([&] { return answered; }, 10000)) << path;
        // Gives deferred deletions and late signals time to run, so that trouble after the answer
        // shows up within this test.
        QTest::qWait(20); // the event loop runs on after the answer
    }
    const Loaded again = load(cache, {server.url("/a.png"), QSize(40, 20)});
    EXPECT_EQ(again.image.size(), QSize(40, 20));
}

TEST_F(NetworkImageCacheTest, DownloadsAskedForBeforeAWindowsFirstFrameStartAfterIt) {
    // The window paints, or goes unpainted.
    for (const bool paints : {true, false}) {
        SCOPED_TRACE(paints ? "painted" : "gone unpainted");
        // Each round has its own folder; otherwise the second would find the picture on disk and
        // start no download.
        NetworkImageCache cache(dir.path() + (paints ? "/painted" : "/gone"));
        auto window = std::make_unique<QWidget>();
        window->resize(200, 100);
        cache.holdDownloadsUntilFirstFrame(window.get());
        // -1 means that the first frame has not come yet, which 0 downloads could not express.
        int startedAtFrame = -1;
        first_frame::onFirstFrame(window.get(), [&] { startedAtFrame = cache.stats().downloads; });
        bool answered = false;
        QImage got;
        cache.load({server.url("/a.png"), QSize(4, 2)}, nullptr, [&](const QImage& img) {
            answered = true;
            got = img;
        });
        // Gives a download that wrongly ignores the hold the chance to start before the count is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(cache.stats().downloads, 0);
        EXPECT_EQ(cache.pendingLoads(), 1);
        if (paints) {
            window->show();
            ASSERT_TRUE(testenv::waitUntil([&] { return startedAtFrame != -1; }));
            // Held through the first frame's callbacks, until what they asked for is painted.
            EXPECT_EQ(startedAtFrame, 0);
            // Asks for the further paint that ends the hold.
            window->update();
        } else {
            // Destroying the window has to end the hold too, or the load would wait for a frame
            // that cannot come.
            window.reset();
        }
        ASSERT_TRUE(testenv::waitUntil([&] { return answered; }, 10000));
        EXPECT_EQ(got.size(), QSize(4, 2));
        // The server lives through both rounds, so its count goes on to 2, while each cache starts
        // its statistics at zero.
        EXPECT_EQ(server.hits["/a.png"], paints ? 1 : 2);
        // Held once: a later download starts at once.
        cache.load({server.url("/icon.svg"), QSize(10, 10)}, nullptr, [](const QImage&) {});
        // Read straight after load, without running the event loop: the second download has to
        // start inside the call.
        EXPECT_EQ(cache.stats().downloads, 2);
    }
}

TEST_F(NetworkImageCacheTest, DownloadsGoThroughTheNetworkItIsGivenAndNoneWithoutOne) {
    NetworkImageCache cache(dir.path() + "/images");
    int asked = 0;
    auto own = std::make_shared<QNetworkAccessManager>();
    // The comma expression counts the call and then returns the shared manager. It is asked for
    // when a download needs it, so asked equals the number of downloads started with a manager.
    NetworkImageCache::setNetwork({.manager = [&] { return ++asked, own; }, .release = {}});
    EXPECT_EQ(load(cache, {server.url("/a.png"), QSize(4, 2)}).image.size(), QSize(4, 2));
    EXPECT_EQ(asked, 1);

    // Without a manager: answered, with a null picture, later and without a request; tried again.
    NetworkImageCache::setNetwork({});
    const QString url = server.url("/icon.svg");
    bool answered = false;
    cache.load({url, QSize(10, 10)}, nullptr, [&](const QImage& img) {
        answered = true;
        EXPECT_TRUE(img.isNull());
    });
    // Unlike a refused address, this one is valid, and its failure is reported through the event
    // loop and not from inside load.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(testenv::waitUntil([&] { return answered; }, 10000));
    EXPECT_EQ(server.hits["/icon.svg"], 0);
    EXPECT_FALSE(QFile::exists(cache.diskFile(url)));
    NetworkImageCache::setNetwork({.manager = [&] { return ++asked, own; }, .release = {}});
    // The earlier failure was not remembered: the same address now loads, and the second call for
    // a manager brings asked to 2.
    EXPECT_FALSE(load(cache, {url, QSize(10, 10)}).image.isNull());
    EXPECT_EQ(server.hits["/icon.svg"], 1);
    EXPECT_EQ(asked, 2);
}

TEST_F(NetworkImageCacheTest, DiskStaysWithinItsLimitAndOldFilesAreFetchedAgain) {
    NetworkImageCache::Limits limits;
    // Each file is larger than 4000 bytes, so the eight together exceed 32000 and some have to be
    // removed.
    limits.diskBytes = 20000;
    NetworkImageCache cache(dir.path() + "/images", limits);
    const QByteArray body = noisePng(40);
    ASSERT_GT(body.size(), 4000);
    // A fixed clock, moved on by one second after each load, gives the files distinct times, so
    // which one is oldest does not depend on how fast the test runs.
    Clock::setFixedMs(QDateTime::currentMSecsSinceEpoch());
    QStringList urls;
    for (int i = 0; i < 8; ++i) {
        const QByteArray path = "/n" + QByteArray::number(i) + ".png";
        server.routes[path] = {200, "image/png", body};
        urls << server.url(path.constData());
        ASSERT_FALSE(load(cache, {urls.last(), QSize(8, 8)}).image.isNull());
        Clock::advanceMs(1000);
    }
    // Adds up the files in the folder itself instead of relying on the cache's own figures.
    qint64 total = 0;
    for (const QFileInfo& fi : QDir(cache.diskDir()).entryInfoList(QDir::Files))
        total += fi.size();
    EXPECT_LE(total, limits.diskBytes);
    EXPECT_TRUE(QFile::exists(cache.diskFile(urls.last())));
    EXPECT_FALSE(QFile::exists(cache.diskFile(urls.first()))); // least recently used goes first

    // Without this the picture would be answered from memory, and its age on disk would not
    // matter.
    cache.clearMemory();
    // One millisecond past the age limit: the file is still there, but it has to be fetched again,
    // which makes the second hit.
    Clock::advanceMs(limits.staleMs + 1);
    EXPECT_FALSE(load(cache, {urls.last(), QSize(8, 8)}).image.isNull());
    EXPECT_EQ(server.hits["/n7.png"], 2);
    // The clock is shared by the process, so later tests need the real time back.
    Clock::reset();
}

TEST_F(NetworkImageCacheTest, CircleImageAndAvatarShowTheNetworkPicture) {
    NetworkImageCache::instance().clearAll();
    // An opaque picture of a single colour, so that a corner left unpainted can be told from the
    // picture itself.
    server.routes["/blue.png"] = {200, "image/png", [] {
                                      QImage img(16, 16, QImage::Format_RGB32);
                                      img.fill(QColor(0, 0, 255));
                                      return png(img);
                                  }()};
    const QColor red(255, 0, 0);
    // 60 % of 50 is 30, so the picture covers 10 to 40 on both axes. Its tinted half ends at 25,
    // which puts x = 15 on red and x = 35 on the transparent half.
    std::unique_ptr<QWidget> badge(buildCircleImage(QColor(Qt::white), server.url("/icon.svg"), red, 50));
    std::unique_ptr<QWidget> avatar(buildAvatarLayout(nullptr, server.url("/blue.png")));
    badge->show();
    avatar->show();
    // The badge's picture is 60 % of 50 px; the svg's left half is tinted red.
    ASSERT_TRUE(testenv::waitUntil([&] { return badge->grab().toImage().pixelColor(15, 25) == red; }, 10000));
    EXPECT_EQ(badge->grab().toImage().pixelColor(35, 25), QColor(Qt::white)); // transparent half: the badge
    EXPECT_EQ(avatar->size(), QSize(80, 80));
    ASSERT_TRUE(
        testenv::waitUntil([&] { return avatar->grab().toImage().pixelColor(40, 40) == QColor(0, 0, 255); }, 10000));
    // The circle has radius 40 around (40, 40); the point (1, 1) is about 55 away from the centre
    // and lies outside it.
    EXPECT_NE(avatar->grab().toImage().pixelColor(1, 1), QColor(0, 0, 255)); // round, not square
    // Decoded at 80 device pixels in both directions.
    EXPECT_FALSE(NetworkImageCache::instance().peek({server.url("/blue.png"), QSize(80, 80)}).isNull());
    NetworkImageCache::instance().clearAll();
}

TEST_F(NetworkImageCacheTest, FetchAwaitsThePictureFittedInsideItsBox) {
    NetworkImageCache cache(dir.path() + "/images");
    const QString url = server.url("/a.png"); // 40 × 20
    // 40 × 20 is halved to fit a box of 20 × 20, giving 20 × 10; without an aspect mode the
    // picture is stretched to the full box.
    const QImage fitted = QCoro::waitFor(cache.fetch({url, QSize(20, 20), std::nullopt, Qt::KeepAspectRatio}));
    EXPECT_EQ(fitted.size(), QSize(20, 10));
    const QImage exact = QCoro::waitFor(cache.fetch({url, QSize(20, 20)}));
    EXPECT_EQ(exact.size(), QSize(20, 20));
    // A refused address still completes the task, with a null picture, so awaiting it does not
    // hang.
    EXPECT_TRUE(QCoro::waitFor(cache.fetch({"ftp://127.0.0.1/a.png"})).isNull());
    EXPECT_EQ(server.hits["/a.png"], 1);
}

// A 3:1 picture in thirds, red, green and blue, asked for a square tile: filled, it keeps its shape
// and, cropped to the tile as the rows and grids paint it, shows only its middle third.
TEST_F(NetworkImageCacheTest, APictureAskedToFillASquareKeepsItsShapeAndIsCroppedToTheMiddle) {
    QImage thirds(60, 20, QImage::Format_RGB32);
    thirds.fill(Qt::green);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // Red covers x from 0 to 19 and blue from 40 to 59, which leaves the green fill in the
            // middle third.
            thirds.setPixelColor(x, y, Qt::red);
            thirds.setPixelColor(x + 40, y, Qt::blue);
        }
    server.routes["/thirds.png"] = {200, "image/png", png(thirds)};
    NetworkImageCache cache(dir.path() + "/images");
    const QString url = server.url("/thirds.png");
    struct Case {
        Qt::AspectRatioMode aspect;
        QSize box, decoded;
    };
    // Covering 30 × 30 scales 60 × 20 by 1.5 to 90 × 30, and covering 12 × 12 scales it by 0.6 to
    // 36 × 12. Fitting scales by 0.5 to 30 × 10, and ignoring the ratio gives the box itself.
    for (const Case& c :
         {Case{Qt::KeepAspectRatioByExpanding, {30, 30}, {90, 30}},
          Case{Qt::KeepAspectRatioByExpanding, {12, 12}, {36, 12}}, Case{Qt::KeepAspectRatio, {30, 30}, {30, 10}},
          Case{Qt::IgnoreAspectRatio, {30, 30}, {30, 30}}}) {
        const QImage img = QCoro::waitFor(cache.fetch({url, c.box, std::nullopt, c.aspect}));
        EXPECT_EQ(img.size(), c.decoded) << int(c.aspect) << " in " << c.box.width();
    }
    const QImage filled =
        QCoro::waitFor(cache.fetch({url, QSize(30, 30), std::nullopt, Qt::KeepAspectRatioByExpanding}));
    QImage tile(30, 30, QImage::Format_RGB32);
    tile.fill(Qt::black);
    {
        // The inner block ends the painter before the tile's pixels are read.
        QPainter p(&tile);
        const QSizeF s = QSizeF(filled.size()).scaled(QSizeF(tile.size()), Qt::KeepAspectRatioByExpanding);
        // The picture is 90 wide, so it starts at x = (30 - 90) / 2 = -30, and the tile shows its
        // columns 30 to 59, the green third.
        p.drawImage(QRectF((30 - s.width()) / 2, (30 - s.height()) / 2, s.width(), s.height()), filled);
    }
    // Points near the left edge, in the middle and near the right edge: black would mean an
    // uncovered part, red or blue a crop that is off centre.
    for (const QPoint& at : {QPoint(1, 1), QPoint(15, 15), QPoint(28, 28)})
        EXPECT_EQ(tile.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
    EXPECT_EQ(server.hits["/thirds.png"], 1) << "fill, fit and exact sizes come from one download";
}

TEST_F(NetworkImageCacheTest, ImageViewFitsThePictureOrTakesItsSize) {
    NetworkImageCache::instance().clearAll();
    const QString url = server.url("/a.png");
    // 40 × 20 fits into the box as 30 × 15. Centred, it begins between 7 and 8 pixels from the
    // top, so y = 15 hits it and y = 3 lies above it.
    CachedNetworkImage boxed(url, {.box = QSize(30, 30), .tint = std::nullopt});
    boxed.show();
    ASSERT_TRUE(testenv::waitUntil([&] { return boxed.isLoaded(); }, 10000));
    EXPECT_EQ(boxed.image().size(), QSize(30, 15));
    const QImage shot = boxed.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 15), QColor(0, 0, 255)); // centred vertically
    EXPECT_NE(shot.pixelColor(5, 3), QColor(0, 0, 255));  // above the picture

    // Without a box the view takes the picture's own size as its size hint.
    CachedNetworkImage natural(url);
    // Kept on disk by now: read from it, with no new request.
    ASSERT_TRUE(testenv::waitUntil([&] { return natural.isLoaded(); }, 10000));
    EXPECT_EQ(natural.sizeHint(), QSize(40, 20));
    EXPECT_EQ(server.hits["/a.png"], 1);

    CachedNetworkImage missing(server.url("/nothing.png"));
    bool failed = false;
    // Connected after construction, which is early enough: a failed download is reported only once
    // the event loop runs.
    QObject::connect(&missing, &CachedNetworkImage::loaded, [&](bool ok) { failed = !ok; });
    ASSERT_TRUE(testenv::waitUntil([&] { return failed; }, 10000));
    EXPECT_EQ(missing.sizeHint(), QSize(0, 0));
    NetworkImageCache::instance().clearAll();
}
