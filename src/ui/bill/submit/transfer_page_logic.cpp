/*
 * Decides which accounts a transfer starts with, keeps the two sides different and works out
 * whether the transfer counts as a repayment. Accepted accounts go into the shared providers,
 * after which the page is rebuilt and the repayment state reported.
 */
#include "ui/bill/submit/transfer_page_logic.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "utils/kv.h"
#include "utils/ui_hooks.h"

TransferPageLogic::TransferPageLogic(ChooseAssetNotifier& out, StateProvider<std::optional<Asset>>& in, Args args)
    : _out(out), _in(in), _args(std::move(args)) {}

std::optional<Asset> TransferPageLogic::outAsset() const { return _out.get(2); }

// The first source that applies wins. A bill to load blocks the others even when its account ids
// are empty, and the default is tried only when no usable id was given.
void TransferPageLogic::start() {
    if (_args.loadBill) {
        _loadInitAsset(_args.loadBill->fromid, true);
        _loadInitAsset(_args.loadBill->targetid, false);
    } else if (_args.transferInAssetId && *_args.transferInAssetId > 0) {
        _loadInitAsset(*_args.transferInAssetId, false);
    } else if (_args.initAssetId && *_args.initAssetId > 0) {
        _loadInitAsset(*_args.initAssetId, true);
    } else {
        _loadAssetByDefault();
    }
}

void TransferPageLogic::_loadInitAsset(qint64 id, bool transferOut) {
    if (id <= 0) return;
    if (std::optional<Asset> a = AssetDao().findById(id)) onSetAsset(a, transferOut);
}

void TransferPageLogic::_loadAssetByDefault() {
    const qint64 id =
        BillDao().findLastBillOfTransfer(AccountManager::instance().getLoginUserId(), bookManager().getCurrentBookId());
    std::optional<Asset> a = AssetDao().findById(id);
    // Only the transfer-out side gets a default, and a hidden account is not offered.
    if (a && a->status != Asset::Hidden) onSetAsset(a, true);
}

void TransferPageLogic::onSetAsset(const std::optional<Asset>& asset, bool transferOut) {
    if (transferOut) {
        if (asset && inAsset() && inAsset()->id == asset->id) {
            functions::toast(S::of().transfer_asset_can_not_same());
            return;
        }
        _out.change(2, asset);
    } else {
        const std::optional<Asset> out = outAsset();
        if (asset && out && out->id == asset->id) {
            functions::toast(S::of().transfer_asset_can_not_same());
            return;
        }
        _in.update([&](std::optional<Asset>& v) { v = asset; });
        const bool card = asset && asset->type == Asset::Credit;
        // Each accepted transfer-in account resets the switch, so an earlier manual choice is
        // lost. Editing a plain transfer and picking a credit account gives offered = true and on
        // = false; a new bill gets true for both.
        if (!_args.editing) {
            _offered = _on = card;
        } else {
            const bool repayment = _args.loadBill && _args.loadBill->type == Bill::Repayment;
            _offered = repayment || card;
            _on = repayment;
        }
    }
    if (_args.rebuild) _args.rebuild();
    if (repaymentOn()) _showHuanKuanTips();
    _callback();
}

void TransferPageLogic::switchAsset() {
    const std::optional<Asset> newOut = inAsset();
    const std::optional<Asset> newIn = outAsset();
    // Both sides are written directly first. Going from A→B to B→A through onSetAsset() alone
    // would set B as out while B is still in, and be refused as the same account. The calls below
    // then refresh the repayment state.
    _out.change(2, newOut);
    _in.update([&](std::optional<Asset>& v) { v = newIn; });
    onSetAsset(newOut, true);
    onSetAsset(newIn, false);
}

void TransferPageLogic::toggleIsHuanKuan() {
    _on = !_on;
    if (_args.rebuild) _args.rebuild();
    _callback();
}

void TransferPageLogic::_callback() {
    if (_args.onRepayment) _args.onRepayment(repaymentOn());
}

// Shown once, then remembered under the key; edits and copies neither show it nor use it up.
void TransferPageLogic::_showHuanKuanTips() {
    if (_args.editing || KV::getSysBool(QString::fromLatin1(kTipsKey))) return;
    if (_args.showTips) _args.showTips();
    KV::saveSysBool(QString::fromLatin1(kTipsKey), true);
}
