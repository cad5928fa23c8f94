#pragma once

#include "bean/book.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/network/api/book_api.h"
#include "core/network/request_environment.h"
#include "database/book_dao.h"
#include "database/db_provider.h"
#include "standin_routes.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/event_bus.h"
#include "utils/events.h"
#include "utils/session.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <mutex>
#include <string>

// A temporary data folder with its database, the stand-in on loopback and, after signIn(), a
// user signed in through the account manager, with the books looked up in the local table.
class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        ports::install<BookLookup>(&BookDao::bookLookup());
    }
    void TearDown() override {
        // The listeners made by record() capture this, so they must be removed before the fixture
        // is destroyed, or a later event would call into a dead object.
        for (const auto& [name, token] : _tokens)
            eventBus().removeListener(name, token);
        AccountManager::instance().resetForTest();
        BookManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
        Clock::reset();
    }

    // A new stand-in user, signed in on this device; gives the user id.
    QString signIn(const std::string& account = "ann@example.com", const std::string& name = "Ann") {
        // This adds a user, so a test returns to an earlier one with useAccount() and the id it
        // got from here.
        const std::string id = standin.server().addUser(account, "secret12", name);
        useAccount(id);
        return uid;
    }
    // Makes an existing stand-in user the signed-in one.
    void useAccount(const std::string& id) {
        token = QString::fromStdString(standin.signInOnThisDevice(id));
        uid = QString::fromStdString(id);
        // Reads the member at the time of each request, so requests carry the token of the account
        // switched to last.
        RequestEnvironment::instance().token = [this] { return token; };
        Session::setUserIdForTest(uid);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, token);
        BookManager::instance().init();
    }

    // A book of the signed-in user on the stand-in.
    Book newServerBook(const QString& name) {
        auto book = run(BookAPI().submit(uid, BookAPI::buildSubmitValues(name, std::nullopt, std::nullopt, std::nullopt,
                                                                         std::nullopt)))
                        .dataAs<Book>();
        // A failed submit is reported here, and the caller goes on with a default Book in place of
        // reading an empty optional.
        EXPECT_TRUE(book);
        return book.value_or(Book());
    }

    // A local book row.
    static Book localBook(qint64 id, const QString& owner, const QString& name, int visible = 1,
                          std::optional<int> sort = 0) {
        Book b(id, owner);
        b.name = name;
        b.visible = visible;
        b.sort = sort;
        // Creation time follows the id, which gives rows with equal sort a known order: id 3 is
        // three seconds later than id 0, and id -1 one second earlier.
        b.createtime = 1'700'000'000 + id;
        return b;
    }

    // Waits in a nested Qt event loop, so the replies and timers the coroutine depends on are
    // still handled.
    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }
    static void run(QCoro::Task<void> task) { QCoro::waitFor(std::move(task)); }

    int requestsTo(const std::string& path) const {
        int n = 0;
        for (const auto& r : standin.server().requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    std::string lastField(const std::string& path, const std::string& key) const {
        auto r = standin.server().lastRequest(path);
        // The marker keeps a request or field that is missing apart from a field sent empty.
        if (!r || !r->field(key)) return "<absent>";
        return *r->field(key);
    }

    static QStringList toasts() {
        QStringList out;
        for (const QString& c : testsupport::services().calls) {
            if (c.startsWith("toast:")) out << c.mid(6);
        }
        return out;
    }

    // Writes down the names of these events as they are sent.
    void record(const QStringList& names) {
        for (const QString& n : names) {
            // n is captured by copy, since the caller's list is often a temporary that is gone
            // when the event comes.
            _tokens.append({n, eventBus().addListener(n, [this, n](const QVariant& v) { heard.append({n, v}); })});
        }
    }
    QStringList heardNames() const {
        QStringList out;
        for (const auto& [n, v] : heard)
            out << n;
        return out;
    }

    // Runs SQL on the stand-in's own store.
    void serverExec(const std::string& sql, const std::vector<standin::Json>& args = {}) {
        std::lock_guard lock(standin.server().store().mutex());
        standin.server().store().run(sql, args);
    }

    testenv::ScopedDataDir dir;
    // Mutable because requestsTo() and lastField() are const but call server() on it.
    mutable testsupport::StandinSession standin;
    QString uid;
    QString token;
    QList<QPair<QString, QVariant>> heard;
    QList<QPair<QString, EventBus::Token>> _tokens;
};
