#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace zdb {
class Database;
}

// Owns the one connection to the local database file "zelvoapp.db" in the application data folder.
// Opened on first use (created or upgraded to the present schema), kept open until close().
class DBProvider {
public:
    static DBProvider& db();

    // The open database; opens it on first use. Throws zdb::SqlError when the file cannot be
    // opened, created or upgraded.
    zdb::Database& database();
    bool isOpen() const;
    void close();

    // The path of the file; moves a file left in the documents folder by earlier versions once.
    QString getDataBaseFile();

    // The signed-in user's id (Session::userId(); empty when nobody is signed in), used by the
    // upgrade and the repair.
    static QString loginUserId();

    static constexpr const char* kFileName = "zelvoapp.db";

private:
    DBProvider();
    ~DBProvider();
    std::unique_ptr<zdb::Database> openFile(const QString& path);

    std::unique_ptr<zdb::Database> _db;
};
