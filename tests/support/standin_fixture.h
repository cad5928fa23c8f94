#pragma once

#include "core/network/request_environment.h"
#include "database/db_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "utils/clock.h"
#include "utils/session.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <string>

// A temporary data folder with its database and the stand-in on loopback; signIn() makes a
// signed-in user whose token the request layer sends.
class StandinTest : public ::testing::Test {
protected:
    void SetUp() override { DBProvider::db().close(); }
    void TearDown() override {
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
    }

    QString signIn(const std::string& account = "ann@example.com") {
        const std::string id = standin.server().addUser(account, "secret12", "Ann");
        token = QString::fromStdString(standin.signInOnThisDevice(id));
        uid = QString::fromStdString(id);
        RequestEnvironment::instance().token = [this] { return token; };
        Session::setUserIdForTest(uid);
        return uid;
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    // Texts of the toasts shown so far.
    static QStringList toasts() {
        QStringList out;
        for (const QString& c : testsupport::services().calls) {
            if (c.startsWith("toast:")) out << c.mid(6);
        }
        return out;
    }

    // How many calls of that path reached the stand-in.
    int arrived(const std::string& path) { return standin.server().arrivedCount(path); }

    testenv::ScopedDataDir dir;
    testsupport::StandinSession standin;
    QString uid;
    QString token;
};
