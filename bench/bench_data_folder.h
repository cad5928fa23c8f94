#pragma once

#include "bean/user.h"
#include "bench_app.h"
#include "core/account_manager.h"
#include "database/db_provider.h"
#include "utils/app_paths.h"
#include "utils/database/sqlite_db.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <functional>
#include <memory>

// A case's data folder: a temporary one filled once per process, and its user signed in.
namespace bench_data_folder {

// One case family's folder, filled once per process: the program is pointed at it (again, after
// another family's folder), the fill runs the first time and the query planner's statistics are
// made, and `user` is signed in as "Bench".
class Folder {
public:
    void open(const QString& user, const std::function<void()>& fill) {
        benchApp();
        Session::setUserIdForTest(user);
        if (AppPaths::dataDir() != _dir.path()) {
            DBProvider::db().close();
            AppPaths::overrideDataDir(_dir.path());
            KV::init();
        }
        if (!_filled) {
            fill();
            DBProvider::db().database().exec(QStringLiteral("ANALYZE"));
            _filled = true;
        }
        if (!AccountManager::instance().isLogin()) {
            auto u = std::make_shared<User>();
            u->id = user;
            u->name = QStringLiteral("Bench");
            AccountManager::instance().onPreLogin(u, QStringLiteral("bench-token"));
        }
    }

private:
    QTemporaryDir _dir;
    bool _filled = false;
};

template <typename Done>
void spinUntil(Done done) {
    while (!done())
        QCoreApplication::processEvents();
}

} // namespace bench_data_folder
