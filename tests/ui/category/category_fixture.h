#pragma once

#include "bean/category.h"
#include "core/clock.h"
#include "core/network/request_environment.h"
#include "core/session.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "support/test_services.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <string>

#include "bean/book.h"
#include "core/network/api/book_api.h"

// A temporary data folder with its database, the stand-in on loopback and, after signIn(), a
// signed-in user whose token the request layer sends.
class CategoryTest : public ::testing::Test {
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

    // A book of the signed-in user on the stand-in.
    qint64 newBook(const QString& name = QStringLiteral("Trip"));

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return QCoro::waitFor(std::move(task));
    }

    // A category row of the local table.
    static Category cate(qint64 id, const QString& name, int type, qint64 bookId, const QString& owner,
                         qint64 parentId = -1, int sort = 0) {
        Category c(name, type);
        c.id = id;
        c.bookId = bookId;
        c.userid = owner;
        c.parentId = parentId;
        c.level = parentId > 0 ? 2 : 1;
        c.sort = sort;
        c.editable = 1;
        return c;
    }

    // Texts of the toasts shown so far.
    static QStringList toasts() {
        QStringList out;
        for (const QString& c : testsupport::services().calls) {
            if (c.startsWith("toast:")) out << c.mid(6);
        }
        return out;
    }

    testenv::ScopedDataDir dir;
    testsupport::StandinSession standin;
    QString uid;
    QString token;
};

inline qint64 CategoryTest::newBook(const QString& name) {
    auto book = run(BookAPI().submit(
                        uid, BookAPI::buildSubmitValues(name, std::nullopt, std::nullopt, std::nullopt, std::nullopt)))
                    .dataAs<Book>();
    EXPECT_TRUE(book);
    return book ? book->bookid : -1;
}
