/*
 * Gives the image tests a common setup of folder, server, user and generated pictures. SetUp and
 * TearDown between them reset the process-wide upload queue, logs, image cache, account, session
 * and clock, so one test does not see another's state. Signing in is a separate call, because some
 * tests run without a user. The picture helpers derive colour and name or key from a number and
 * deliver a local file or a stored object.
 */
#pragma once

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/network/request_environment.h"
#include "core/upload/file_item.h"
#include "core/upload/file_upload_log.h"
#include "core/upload/file_upload_processor.h"
#include "database/db_provider.h"
#include "standin_records.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/screenshot_forms.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/widget/image/network_image_cache.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

// A fresh data folder, the stand-in as API, storage and bill-image host, an empty upload queue
// and image cache; signIn() signs a user in everywhere the strip asks.
class ImageUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A connection left open would still belong to an earlier data folder, so it is closed
        // before the new one is made.
        DBProvider::db().close();
        data = std::make_unique<testenv::ScopedDataDir>();
        imageUploadProcessor().resetForTest();
        FileUploadLogManager::clearForTest();
        NetworkImageCache::instance().clearAll();
        ASSERT_TRUE(picks.isValid());
    }
    void TearDown() override {
        imageUploadProcessor().resetForTest();
        NetworkImageCache::instance().clearAll();
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
        // The folder goes last, after the queue, the cache and the database have let go of what
        // they may keep in it.
        data.reset();
    }

    QString signIn(const std::string& account = "ann@example.com") {
        // The user has to exist at the server before the device can be signed in; the id and token
        // from there then go to the request layer, the session and the account manager.
        const std::string id = standin.server().addUser(account, "secret12", "Ann");
        token = QString::fromStdString(standin.signInOnThisDevice(id));
        uid = QString::fromStdString(id);
        RequestEnvironment::instance().token = [this] { return token; };
        Session::setUserIdForTest(uid);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, token);
        return uid;
    }

    static QByteArray png(int w, int h, const QColor& c) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(c);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return out;
    }
    // The name depends on n alone, so a second call with the same n overwrites the file. The hue
    // turns with n: 6 gives 402, which wraps to 42. The file is closed when f goes out of scope,
    // before the caller gets the path.
    QString pick(int n, int w = 160, int h = 120) {
        const QString path = picks.filePath(QStringLiteral("pick%1.png").arg(n));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(png(w, h, QColor::fromHsv((n * 67) % 360, 180, 210)));
        return path;
    }
    // A stored bill image under a new key.
    QString storeImage(int n) {
        // For n = 1 this is abc001 behind 26 zeros, 32 digits in all; the same n gives the same
        // key again.
        const QString key = QString::number(0xabc000 + n, 16).rightJustified(32, QLatin1Char('0'));
        std::lock_guard lock(standin.server().store().mutex());
        standin::putObject(standin.server().store(), key.toStdString(),
                           png(300, 200, QColor::fromHsv((n * 41) % 360, 160, 200)).toStdString());
        return key;
    }
    std::optional<std::string> object(const QString& key) {
        std::lock_guard lock(standin.server().store().mutex());
        return standin::getObject(standin.server().store(), key.toStdString());
    }
    static void shoot(QWidget* window, const QString& name) {
        const QString file = QStringLiteral("%1/%2.png").arg(screenshots::dir(), name);
        // The picture is saved and the layout checked in one call, and an empty description is the
        // passing result.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(window, file)), "") << file.toStdString();
    }

    // Held by pointer so that SetUp can create it, and TearDown drop it, at a moment when the
    // database is closed.
    std::unique_ptr<testenv::ScopedDataDir> data;
    testsupport::StandinSession standin;
    QTemporaryDir picks;
    QString token;
    QString uid;
};
