#pragma once

#include "bean/filter/date_filter.h"
#include "utils/state/state.h"

#include <QtCore/QString>
#include <memory>

class HomePageDataList;

// State of the home page that other screens read. The switches are made from the stored server
// switches when first watched and dropped with their last watcher; the screens that change a
// switch set the provider and store the switch themselves.
namespace home_providers {

using BoolState = StateProvider<bool>;
using Switch = AutoDisposeProvider<BoolState>;

Switch& assetSwitchProvider();           // "asseton2", default on
Switch& baoxiaoSwitchProvider();         // "baoxiaoon"
Switch& balanceSheetSwitchProvider();    // "assetrecord"
Switch& billRemarkFirstSwitchProvider(); // "billremarkfirst"
Switch& billFullCategorySwitchProvider();
Switch& billShowIconSwitchProvider();
Switch& billTagSwitchProvider();     // "tagon"
Switch& openDebtLoanEntryProvider(); // "open_debt_loan", default on
Switch& gracePeriodSwitchProvider(); // "graceperiod", default on

// Whether the user keeps several currencies, per user ("mcurrency"): made from the stored switch
// when first watched; the settings write it.
StateFamily<QString, BoolState>& multiCurrencyProvider();

// Whether asset amounts are shown: kept for the run, first read from "asset_amount_visible"
// (missing = shown), and stored back as 1 or 0 on every change.
BoolState& assetAmountVisibleProvider();
inline constexpr const char* kAssetAmountVisibleKey = "asset_amount_visible";

// The pane key of the desktop and tablet menu, "bills" at first; kept for the run.
StateProvider<QString>& leftSideIndexProvider();
inline constexpr const char* kBillsPane = "bills";

// The home period, kept for the run; checkMonth() when first read.
StateProvider<DateFilter>& homeTimeProvider();

// The home's bills of the home period, one holder for the phone, tablet and desktop forms: an
// empty list of the current month when first watched; set by the home's loads, and while held it
// applies saved, edited and deleted bills from their notices (home_data_loader::followBills).
using HomeData = StateProvider<std::shared_ptr<const HomePageDataList>>;
AutoDisposeProvider<HomeData>& homeDataProvider();

// Tests: forget the run-long values (they are read again on next use).
void resetForTest();

} // namespace home_providers
