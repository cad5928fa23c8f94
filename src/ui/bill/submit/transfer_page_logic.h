#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "utils/state/state.h"

#include <functional>
#include <optional>

class ChooseAssetNotifier;

// The Transfer tab of the bill entry without its widgets: the two accounts (kept in the page's
// providers), the swap, and whether the transfer is a credit-card repayment.
class TransferPageLogic {
public:
    static constexpr const char* kTipsKey = "sys_credit_huankuan";

    struct Args {
        std::optional<qint64> initAssetId;       // new bills: the transfer-out account
        std::optional<qint64> transferInAssetId; // new bills: the transfer-in account
        // The bill whose accounts the tab starts with (edit, copy, automatic recording).
        std::optional<Bill> loadBill;
        // An edit or copy decides the repayment by the bill's type; a new or automatic bill by
        // the transfer-in account alone.
        bool editing = false;
        std::function<void(bool)> onRepayment; // true: a repayment
        std::function<void()> showTips;        // the repayment tip dialog
        std::function<void()> rebuild;
    };

    TransferPageLogic(ChooseAssetNotifier& out, StateProvider<std::optional<Asset>>& in, Args args);

    // Loads the starting accounts (after the tab's first frame).
    void start();
    // The one way an account enters the tab.
    void onSetAsset(const std::optional<Asset>& asset, bool transferOut);
    void switchAsset();
    void toggleIsHuanKuan();

    std::optional<Asset> outAsset() const;
    const std::optional<Asset>& inAsset() const { return _in.value(); }
    bool offered() const { return _offered; }
    bool repaymentOn() const { return _offered && _on; }

private:
    void _loadInitAsset(qint64 id, bool transferOut);
    void _loadAssetByDefault();
    void _callback();
    void _showHuanKuanTips();

    ChooseAssetNotifier& _out;
    StateProvider<std::optional<Asset>>& _in;
    Args _args;
    bool _offered = false;
    bool _on = false;
};
