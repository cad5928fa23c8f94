#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/kv.h"
#include "core/network/request_environment.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "ui/home_window.h"
#include "utils/device_info_compat.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Zelvo");
    QApplication::setApplicationName("Zelvo");
    QApplication::setApplicationDisplayName("Zelvo");
    QApplication::setApplicationVersion(ZELVO_VERSION);

    KV::init();
    AccountManager::instance().init();
    ZVMoneyFormatter::initFromNative();
    DeviceInfoCompat::instance().init();
    installRequestLayer();
    // Texts exist before any screen; then the chosen language replaces them.
    S::load(l10n::AppLocale{QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")});
    languageProvider().value();
    BookManager::instance().init();

    HomeWindow window;
    window.initWindow();
    return app.exec();
}
