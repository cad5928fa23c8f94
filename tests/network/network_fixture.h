/*
 * Sets up the common base for the network tests: a loopback server and a request layer whose hooks
 * lead back into the fixture's fields. A test changes fields such as token, language or proxy, and
 * the hooks read them at the moment of a call. The request layer writes back through the toast and
 * sign-out hooks, which fill toasts, errorToasts and signOuts. SetUp must have run before a
 * derived fixture uses the server or signs a user in.
 */
#pragma once

#include "core/network/abs_request.h"
#include "core/network/http_client.h"
#include "core/network/request_environment.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "utils/core_ports.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

// A stand-in server on loopback with the request layer pointed at it; toasts and sign-outs are
// recorded instead of shown.
class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<standin::StandinServer>();
        ASSERT_GT(server->start(), 0);
        RequestEnvironment::reset();
        auto& env = RequestEnvironment::instance();
        // The address is copied into the hook, so calling apiHost does not touch the server
        // object.
        const QString base = QString::fromStdString(server->baseUrl());
        env.apiHost = [base] { return base; };
        env.toast = [this](const QString& text, bool isError) {
            toasts << text;
            errorToasts << isError;
        };
        // Clearing both fields makes the session end for later requests too, since the token hook
        // reads the same field.
        env.forceSignOut = [this] {
            ++signOuts;
            token.clear();
            userId.clear();
        };
        env.token = [this] { return token; };
        // Set before the ports are installed, because their methods follow this pointer without a
        // check.
        _standIn.test = this;
        ports::install<ports::SignedInUser>(&_standIn);
        ports::install<ports::ChosenLocale>(&_standIn);
        env.storedProxy = [this] { return proxy; };
        env.device = [] { return testsupport::standinDevice(); };
        // A shared client left from an earlier test is dropped, so this test starts with a new
        // one.
        SharedHttpClient::drop();
    }

    void TearDown() override {
        // The client and the hooks go first, so neither is left pointing at a server that is
        // already destroyed.
        SharedHttpClient::drop();
        RequestEnvironment::reset();
        server.reset();
    }

    // Signs a user in on the stand-in and in the request layer.
    QString signIn(const std::string& account = "ann@example.com") {
        const std::string uid = server->addUser(account, "secret");
        // The token comes from the server itself, so it is accepted there and not just held
        // locally.
        token = QString::fromStdString(server->issueToken(uid));
        userId = QString::fromStdString(uid);
        return userId;
    }

    static APIResult run(QCoro::Task<APIResult> task) { return QCoro::waitFor(std::move(task)); }

    std::unique_ptr<standin::StandinServer> server;
    QStringList toasts;
    QList<bool> errorToasts;
    int signOuts = 0;
    QString token;
    QString userId;
    QString language = "en";
    QString country;
    QString proxy;

private:
    // The session (a user only with a token) and the chosen locale of the fields above.
    struct StandIn : ports::SignedInUser, ports::ChosenLocale {
        const NetworkTest* test = nullptr;
        // An empty token hides the user id even if the field is still filled.
        QString userId() const override { return test->token.isEmpty() ? QString() : test->userId; }
        QString languageCode() const override { return test->language; }
        QString countryCode() const override { return test->country; }
    };
    StandIn _standIn;
};
