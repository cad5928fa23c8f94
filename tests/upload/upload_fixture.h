/*
 * Gives upload tests a signed-in user, a fresh data folder and a reset upload queue. SetUp()
 * points the configured hosts at the test server once its address is known, and TearDown() puts
 * queue, temporary folder, clock and settings back before the data folder goes. Test bodies make
 * pictures with pick(), queue them, let events run with waitFor() and read the stored bytes with
 * object().
 */
#pragma once

#include "network/network_fixture.h"

#include "core/upload/file_item.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/file_upload_processor.h"
#include "standin_records.h"
#include "standin_store.h"
#include "support/test_env.h"
#include "utils/app_config.h"
#include "utils/clock.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace upload_fixture_impl {

inline QByteArray encoded(const QImage& img, const char* format) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 90);
    return out;
}

// A picture whose halves differ: red on the left, blue on the right.
inline QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? qRgb(220, 20, 20) : qRgb(20, 20, 220));
    return img;
}

// Replaces a file of the same name. The folder must exist already: open() does not create it, and
// the path is returned either way.
inline QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty, just like one that holds nothing.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace upload_fixture_impl

// The stand-in as API and storage host, a user signed in, an empty queue in a fresh data folder.
class UploadTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        data = std::make_unique<testenv::ScopedDataDir>();
        base = QString::fromStdString(server->baseUrl());
        AppConfig::overlayForTest(
            {{"upload", {{"host", base.toStdString()}}}, {"bill_image_host", (base + "billimg/").toStdString()}});
        imageUploadProcessor().resetForTest();
        FileUploadLogManager::clearForTest();
        uid = signIn();
        ASSERT_TRUE(picks.isValid());
    }
    void TearDown() override {
        // The shared processor is reset while the data folder still exists; data.reset() comes
        // last but one.
        imageUploadProcessor().resetForTest();
        ImageFileProcess::setTempFolderForTest({});
        Clock::reset();
        AppConfig::reload();
        data.reset();
        NetworkTest::TearDown();
    }

    // A picked picture file of its own colour.
    QString pick(int n, int w = 64, int h = 48) {
        QImage img(w, h, QImage::Format_RGB32);
        // The hue steps by 53 degrees: pick(1) gives 53, pick(7) gives 371 % 360 = 11. The same n
        // writes to the same file name again.
        img.fill(QColor::fromHsv((n * 53) % 360, 200, 220));
        return upload_fixture_impl::writeFile(picks.path(), QStringLiteral("pick%1.png").arg(n),
                                              upload_fixture_impl::encoded(img, "PNG"));
    }
    std::optional<std::string> object(const QString& key) {
        std::lock_guard lock(server->store().mutex());
        return standin::getObject(server->store(), key.toStdString());
    }
    // qWaitFor() runs the event loop while it polls, so coroutines on this thread can go on
    // meanwhile.
    static bool waitFor(const std::function<bool()>& done, int ms = 20000) { return QTest::qWaitFor(done, ms); }

    std::unique_ptr<testenv::ScopedDataDir> data;
    QTemporaryDir picks;
    QString base;
    QString uid;
};
