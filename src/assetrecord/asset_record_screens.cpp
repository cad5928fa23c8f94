/*
 * Connects the asset record screens to the rest of the program through callbacks, so that callers
 * can open them without including their headers. install() has to run before the doors or the link
 * are used, as it is what fills them.
 */
#include "assetrecord/asset_record_screens.h"

#include "assetrecord/assetline/list/asset_line_page.h"
#include "assetrecord/assettrend/asset_trend_page.h"
#include "assetrecord/balancesheet/home/balance_sheet_widgets.h"
#include "bean/filter/date_filter.h"
#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "database/asset_dao.h"
#include "logic/asset/asset_stat_logic.h"
#include "logic/doors/asset_doors.h"
#include "ui/base/base.h"
#include "ui/parts/currency/currency_convertor_logic.h"

#include <QtCore/QUrlQuery>

namespace asset_record_screens {

void install() {
    AssetDoors& doors = assetDoors();
    doors.line = [](QWidget* context, const Asset& asset) { AssetLinePage::start(context, asset); };
    doors.analysisCard = [](const AssetStat& stat) -> QWidget* {
        // The sheet covers the filter made by newMonthFilter() when the card is requested, not
        // when install() runs; the widget takes over the shared pointer.
        auto sheet =
            std::make_shared<BalanceSheet>(BalanceSheet::newSheetFromAssetStat(stat, DateFilter::newMonthFilter()));
        return new AssetBalanceSheetWidget(std::move(sheet));
    };
    // The live sheet from the local accounts.
    GotoHandler::instance().registerTarget(QStringLiteral("asset_trend"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        // False tells the link handler that nothing was opened, as there is no widget to start the
        // page from.
        if (!w) return false;
        // Accounts and prices are read on each opening, for the user signed in at that moment,
        // with debts and loans included.
        const QList<Asset> assets =
            AssetDao().listAllAssets(AccountManager::instance().getLoginUserId(), 0, {.withDebtLoan = true});
        const CurrencyPriceMap prices = CurrencyConvertor::loadCurrencyMap(assets);
        AssetTrendPage::start(w, std::make_shared<BalanceSheet>(
                                     BalanceSheet::newSheetFromAssets(assets, &prices, DateFilter::newMonthFilter())));
        return true;
    });
}

} // namespace asset_record_screens
