/*
 * Gives the database tests a common base: a private data folder, a fresh start of the shared
 * connection, and a signed-in user that a test can choose. Test code and DAOs reach the same
 * database through DBProvider, so rows written by one are visible to the other. Fixtures that
 * override SetUp or TearDown must call the versions here as well, or a connection from one test
 * could reach into the next.
 */
#pragma once

#include "database/db_provider.h"
#include "database/sqlite_malformed_checker.h"
#include "support/test_env.h"
#include "utils/core_ports.h"
#include "utils/database/sqlite_db.h"

#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

// Lets GoogleTest print a QString as text when an expectation fails. It is inline because several
// test sources include this header.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

// A private data folder with no database file in it; the shared connection is closed around
// every test.
class DbTest : public ::testing::Test {
protected:
    // The session answers userId below.
    struct FixtureUser : ports::SignedInUser {
        // Set in SetUp. The user id is read through this pointer at each call, so a test may
        // change userId later and the new value counts.
        const DbTest* test = nullptr;
        QString userId() const override { return test->userId; }
    };

    void SetUp() override {
        DBProvider::db().close();
        SqliteMalformedChecker::resetForTest();
        _user.test = this;
        ports::install<ports::SignedInUser>(&_user);
    }
    // Closes the connection while _dir still exists, since members are destroyed only after
    // TearDown.
    void TearDown() override {
        DBProvider::db().close();
        SqliteMalformedChecker::resetForTest();
    }

    QString dbPath() const { return _dir.path() + "/zelvoapp.db"; }
    zdb::Database& db() { return DBProvider::db().database(); }

    // Meant for queries that return a single number. With no row at all the result is -1, which
    // keeps it apart from a real count of 0.
    qint64 count(const QString& sql, const QVariantList& args = {}) {
        const auto rows = db().query(sql, args);
        return rows.isEmpty() ? -1 : rows.first().begin().value().get<qint64>();
    }

    // Sorted by name and without SQLite's own tables, so the result does not depend on the order
    // in which tables were created.
    QStringList tableNames() {
        QStringList names;
        for (const auto& r :
             db().query("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                        "ORDER BY name"))
            names << QString::fromStdString(r["name"].get<std::string>());
        return names;
    }

    // "name type" of every column, in table order.
    static QStringList columnsOf(zdb::Database& d, const QString& table) {
        QStringList cols;
        for (const auto& r : d.query("PRAGMA table_info(" + table + ")"))
            cols << QString::fromStdString(r["name"].get<std::string>()) + " " +
                        QString::fromStdString(r["type"].get<std::string>());
        return cols;
    }

    QString userId;

private:
    // Built together with the fixture object, so the folder is there before SetUp runs.
    testenv::ScopedDataDir _dir;
    FixtureUser _user;
};
