#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/kv.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/language_provider.h"
#include "database/db_provider.h"
#include "database/sqlite_malformed_checker.h"
#include "generated/s.h"
#include "ui/auth/local_auth_page.h"
#include "ui/home_window.h"
#include "ui/services.h"
#include "ui/startup/app_startup.h"
#include "ui/startup/database_check.h"
#include "ui/startup/first_frame.h"
#include "ui/startup/zelvo_application.h"
#include "utils/crash/crash_catcher.h"
#include "utils/device_info_compat.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDebug>
#include <QtWidgets/QApplication>

int main(int argc, char* argv[]) {
    ZelvoApplication app(argc, argv);
    QApplication::setOrganizationName("Zelvo");
    QApplication::setApplicationName("Zelvo");
    QApplication::setApplicationDisplayName("Zelvo");
    QApplication::setApplicationVersion(ZELVO_VERSION);
    // One instance per data folder: a later launch hands its call over and ends.
    if (const auto code = app_startup::forwardToRunningInstance(QApplication::arguments())) return *code;

    installServices();
    KV::init();
    AccountManager::instance().init();
    ZVMoneyFormatter::initFromNative();
    DeviceInfoCompat::instance().init();
    CrashCatcher::instance().install();
    SqliteAdapter::initDB();
    // A damaged file is offered for repair by the database check after the first frame.
    try {
        DBProvider::db().database();
    } catch (const std::exception& e) {
        qCritical() << "database: cannot be opened at start-up:" << e.what();
    }
    // Texts exist before any screen; then the chosen language replaces them.
    S::load(l10n::AppLocale{QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")});
    languageProvider().value();
    BookManager::instance().init();

    HomeWindow window;
    // The lock page the root view lays over everything while the program is locked.
    LocalAuthPage::install();
    // Pages stack in the root view's navigator; the home page comes later, a blank page stands in.
    app_startup::buildRoot(&window, QApplication::arguments());
    app_startup::armStartupProbe(&window);
    window.initWindow();
    DatabaseCheck::schedule(&window);
    first_frame::onFirstFrame(&window, [] {
        CrashCatcher::startDetached(
            []() -> QCoro::Task<void> { co_await CrashCatcher::instance().sendPendingReports(); }(),
            QStringLiteral("crash files"));
    });
    return app.exec();
}
