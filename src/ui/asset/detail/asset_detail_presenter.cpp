/*
 * Holds the state behind an account's detail page and works out the figures it shows. The asset's
 * type fixes a kind in the constructor, and the kind picks the list that groups the bills inside
 * the model. doRefresh loads bills from the database into that model and then has the view
 * rebuild, while header() and the flow lists are computed afresh from the current data at each
 * call. Replacing the asset through onChangeAsset does not rebuild the view, so the caller does
 * that after a true result.
 */
#include "ui/asset/detail/asset_detail_presenter.h"

#include "bean/stat/stat_set.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/currency_helper.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

namespace asset_detail_presenter {

// Gives the list its own shared copy of the asset as it is at construction. The default branch
// serves both Debt and None, so a list exists for every kind.
std::unique_ptr<AbsRangeBillList> listFor(AssetDetailKind kind, const Asset& asset) {
    auto shared = std::make_shared<const Asset>(asset);
    std::unique_ptr<AbsRangeBillList> list;
    switch (kind) {
    case AssetDetailKind::Credit: list = std::make_unique<RangeBillListCredit>(shared); break;
    case AssetDetailKind::Common: list = std::make_unique<RangeBillListMonth>(shared); break;
    default: list = std::make_unique<RangeBillListDebt>(shared); break;
    }
    if (kind == AssetDetailKind::Credit || kind == AssetDetailKind::Common) list->setCollapseParam();
    return list;
}

QList<AssetFlowLine> nonZero(std::initializer_list<AssetFlowLine> lines) {
    QList<AssetFlowLine> out;
    for (const AssetFlowLine& l : lines) {
        // Strictly above zero, so zero and negative amounts drop out of the breakdown and of
        // totals summed from it.
        if (l.amount > Money()) out << l;
    }
    return out;
}

} // namespace asset_detail_presenter

using namespace asset_detail_presenter;

// The initialisers depend on the declaration order in the class: _asset is filled first, _kind is
// read from it, and _model needs both. Reordering those members would read them before they are
// set.
AssetDetailPresenter::AssetDetailPresenter(IAssetDetailView* view, Asset asset, QObject* parent)
    : QObject(parent), _view(view), _asset(std::move(asset)), _kind(kindOf(_asset)),
      _model(std::make_unique<BillListModel>(listFor(_kind, _asset))) {}

AssetDetailPresenter::~AssetDetailPresenter() = default;

// An asset that is neither a card, a debt nor common ends as None, for which there is no page to
// open.
AssetDetailKind AssetDetailPresenter::kindOf(const Asset& asset) {
    switch (asset.type) {
    case Asset::Credit: return AssetDetailKind::Credit;
    case Asset::DebtLoan:
    case 6: return AssetDetailKind::Debt;
    default: return asset.isCommon() ? AssetDetailKind::Common : AssetDetailKind::None;
    }
}

// Only the asset changes here; _kind and _model stay as the constructor made them.
bool AssetDetailPresenter::onChangeAsset(const std::optional<Asset>& asset) {
    if (!asset || asset->id != _asset.id) return false;
    // Saved before the assignment below overwrites them, because the plans held here are kept over
    // those of the newer copy.
    std::optional<QList<Installment>> plans = _asset.installmentList;
    _asset = *asset;
    _asset.installmentList = std::move(plans);
    return true;
}

void AssetDetailPresenter::doRefresh() {
    _refreshing = true;
    _view->setRefreshing(true);
    // Counted before the read, so a failed refresh counts too.
    ++_refreshes;
    try {
        QList<Bill> bills =
            BillDao().listByAsset(AccountManager::instance().getLoginUserId(), _asset.id, {.startTimeInSec = -1});
        _model->refresh(std::move(bills));
    } catch (const std::exception& e) {
        // A failed read is only logged and the model is not refreshed. The lines after it still
        // run, so the busy state ends and the view rebuilds in either case.
        qCWarning(lcDb) << "account bills not read:" << e.what();
    }
    _refreshing = false;
    _view->setRefreshing(false);
    _view->rebuild();
}

void AssetDetailPresenter::toggleGroup(int row) {
    _model->toggleGroup(row);
    _view->rebuild();
}

AssetDetailHeader AssetDetailPresenter::header() const {
    const S& s = S::of();
    AssetDetailHeader h;
    h.sign = CurrencyHelper::getAssetSign(true, _asset.currency);
    h.installMoney = Money::of(_asset.getInstallMoney());
    Money amount = Money::of(_asset.money);
    // Applies only when plans are present: a balance of 1000 with 200 owed on plans shows 800.
    // Without plans the balance stays whole.
    if (_asset.installmentList && !_asset.installmentList->isEmpty()) amount -= h.installMoney;
    h.amount = amount;
    h.label = s.yue();
    // Other accounts stop here and leave the card fields at their defaults.
    if (_asset.type != Asset::Credit) return h;
    h.credit = true;
    // The label follows the sign of the reduced amount, not of the stored balance: zero is no
    // debt, above zero is repaid beyond the debt, below zero is debt.
    if (amount.isZero())
        h.label = s.asset_credit_no_debt();
    else if (amount > Money())
        h.label = s.asset_credit_over(), h.labelSecondary = true;
    else
        h.label = s.account_credit_debt();
    const CreditInfo credit = _asset.creditInfo.value_or(CreditInfo());
    // The limit of the card that holds a shared one.
    std::optional<double> limit = credit.limit;
    bool shared = credit.shareAsset != nullptr || credit.shareMoney.has_value();
    // A positive shareid means another card holds the limit. The loaded shareAsset is preferred,
    // then a database lookup; if neither has credit info, this card's own limit stays.
    if (credit.shareid && *credit.shareid > 0) {
        shared = true;
        if (credit.shareAsset && credit.shareAsset->creditInfo)
            limit = credit.shareAsset->creditInfo->limit;
        else if (std::optional<Asset> parent = AssetDao().findById(*credit.shareid); parent && parent->creditInfo)
            limit = parent->creditInfo->limit;
    } else if (!shared) {
        try {
            const std::optional<QList<Asset>> cards = AssetDao().loadSharedLimitAsset(_asset);
            // One card alone is not sharing, so the list must hold at least two.
            shared = cards && cards->size() > 1;
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "shared limit not read:" << e.what();
        }
    }
    h.limitShared = shared;
    h.limitLabel = shared ? s.account_credit_limit_shared() : s.account_credit_limit_short();
    // A missing limit becomes -1 and reads as not set, while a limit of 0 counts as set. The value
    // is dereferenced only after this test.
    h.limitSet = limit.value_or(-1) >= 0;
    h.limitValue = h.limitSet ? date_utils::formatMoney(*limit, {.currencySign = h.sign}) : s.common_not_set();
    // Days start at 1, so a missing or smaller value is not set. Day 5 is padded to "05".
    h.stateSet = credit.statedate.value_or(-1) >= 1;
    h.stateValue =
        h.stateSet ? QStringLiteral("%1").arg(*credit.statedate, 2, 10, QLatin1Char('0')) : s.common_not_set();
    const std::optional<QDate> due = credit.getNextPayDate();
    h.paySet = due.has_value();
    h.payValue = due ? due->toString(QStringLiteral("MM-dd")) : s.common_not_set();
    h.payBold = credit.paydate2.has_value() && !credit.paydate2->isEmpty();
    return h;
}

// The order of the entries is the order the breakdown shows them in.
QList<AssetFlowLine> AssetDetailPresenter::inflows(const StatSet& x) {
    const S& s = S::of();
    return nonZero({{s.income(), Money::of(x.incomeIn)},
                    {s.baoxiao_inflow(), Money::of(x.baoxiaoIn)},
                    {s.refund_inflow(), Money::of(x.refundIn)},
                    {s.transfer_in(), Money::of(x.transferIn)},
                    {s.credit_huankuan_in(), Money::of(x.creditHuanKuanIn)},
                    {s.zhaiwu_debt(), Money::of(x.zhaiwuDebtIn)},
                    {s.zhaiwu_shoukuan(), Money::of(x.zhaiwuShouKuanIn)},
                    {s.zhaiwu_lixi_income(), Money::of(x.zhaiwuLixiInflow)}});
}

QList<AssetFlowLine> AssetDetailPresenter::outflows(const StatSet& x) {
    const S& s = S::of();
    return nonZero({{s.spend(), Money::of(x.spendOut)},
                    {s.baoxiao(), Money::of(x.baoxiaoOut)},
                    {s.transfer_out(), Money::of(x.transferOut)},
                    {s.credit_huankuan_out(), Money::of(x.creditHuanKuanOut)},
                    {s.fee(), Money::of(x.transferFeeOut)},
                    {s.zhaiwu_loan(), Money::of(x.zhaiwuLoanOut)},
                    {s.zhaiwu_huankuan(), Money::of(x.zhaiwuHuanKuanOut)},
                    {s.zhaiwu_lixi_outcome(), Money::of(x.zhaiwuLixiOutflow)}});
}

// An empty list gives the default Money, which is the starting total.
Money AssetDetailPresenter::sum(const QList<AssetFlowLine>& lines) {
    Money total;
    for (const AssetFlowLine& l : lines)
        total += l.amount;
    return total;
}
