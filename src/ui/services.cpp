#include "ui/services.h"

#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/global/core_ports.h"
#include "core/l10n/language_manager.h"
#include "core/network/request_environment.h"
#include "core/sync/data_syncer_v2.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "ui/base/kit_ui_host.h"
#include "ui/theme/app_theme.h"
#include "ui/webview/webview_page.h"
#include "utils/crash/appcenter/app_center_error_uploader.h"
#include "utils/ui_hooks.h"

void installServices() {
    ports::install(&AccountManager::signedInUser());
    ports::install(&LanguageManager::chosenLocale());
    ports::install(&BookManager::currentBookService());
    ports::install(&UserApiConfigs::moneyDisplay());
    ports::install(&BookDao::bookLookup());
    ports::install(&UserLogDao::coreWriter());
    ports::install(&requestLayerClient());
    static RequestEnvironment requests = RequestEnvironment::programWiring();
    ports::install(&requests);
    ports::install(&kitUiHost());
    dataSyncerV2().installAsSyncer();
    AppTheme::install();
    WebViewPage::registerGotoTarget();
    // The sync's push failures go to App Center.
    ports::install(&AppCenterErrorUploader::failureLog());
    // Shortcuts and feedback install theirs here once they exist;
    // until then a call to them is logged once by name and does nothing.
}
