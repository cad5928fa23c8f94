#pragma once

#include "core/network/http_client.h"
#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "utils/clock.h"

#include <QtCore/QString>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// GoogleTest finds this by argument type and prints readable text in failed comparisons; the macro
// keeps a second header from defining it again.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

// The feedback client pointed at the stand-in's feedback service, signed in as "u-ann".
class PelloraTest : public ::testing::Test {
protected:
    using Json = nlohmann::ordered_json;

    void SetUp() override {
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), ann());
    }
    void TearDown() override {
        // The client is reset while the server it points at still exists.
        PelloraClient::instance().resetForTest();
        session.reset();
    }

    static PelloraUser ann() { return PelloraUser{QStringLiteral("u-ann"), QStringLiteral("Ann"), std::nullopt}; }
    PelloraClient& client() { return PelloraClient::instance(); }
    standin::StandinServer& server() { return session->server(); }

    // QCoro::waitFor never returns from a task that throws: the failure is caught in here.
    template <class T>
    static T run(QCoro::Task<T> task) {
        std::optional<T> out;
        QString failure;
        QCoro::waitFor(catching(std::move(task), &out, &failure));
        if (!failure.isEmpty()) ADD_FAILURE() << "threw " << failure.toStdString();
        // After a throw the test goes on with an empty T, so T needs a default constructor and
        // later checks may fail as well.
        return out.value_or(T{});
    }
    // The text form of what the task threw; empty when it threw nothing.
    template <class T>
    static QString failureOf(QCoro::Task<T> task) {
        std::optional<T> out;
        QString failure;
        QCoro::waitFor(catching(std::move(task), &out, &failure));
        return failure;
    }
    template <class T>
    static QCoro::Task<void> catching(QCoro::Task<T> task, std::optional<T>* out, QString* failure) {
        // out and failure belong to the caller, who must wait for this task before they go out of
        // scope.
        try {
            *out = co_await std::move(task);
        } catch (const std::exception& e) {
            *failure = pelloraErrorText(e);
        }
    }

    std::string put(Json f) {
        // Returns the new record's id, which tests pass on to the client.
        std::lock_guard lock(server().store().mutex());
        return standin::putFeedback(server().store(), std::move(f));
    }

    std::unique_ptr<testsupport::StandinSession> session;
};
