#pragma once

#include "bean/asset.h"
#include "bean/billlist/bill_list_model.h"
#include "utils/money.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <memory>
#include <optional>

class StatSet;

// What an account's detail page asks of its view.
class IAssetDetailView {
public:
    virtual ~IAssetDetailView() = default;
    virtual void rebuild() = 0;
    virtual void setRefreshing(bool refreshing) = 0;
};

// Which page an asset opens: a cash, stored-value or investment account, a card, or a debt.
enum class AssetDetailKind { Common, Credit, Debt, None };

// The figures of the detail page's header.
struct AssetDetailHeader {
    QString label;
    bool labelSecondary = false; // a card repaid beyond its debt
    Money amount;                // the balance less plans still owed; 0 within a cent of 0
    Money installMoney;          // owed on plans; the line shows above 0
    QString sign;                // the currency sign
    // Cards only.
    bool credit = false;
    QString limitLabel;
    QString limitValue;
    bool limitSet = false;
    bool limitShared = false; // a tap lists the cards sharing it
    QString stateValue;
    bool stateSet = false;
    QString payValue;
    bool paySet = false;
    bool payBold = false;
};

// One line of a group's flow breakdown.
struct AssetFlowLine {
    QString label;
    Money amount;
};

// The shared state of the three detail pages: the shown asset (replaced by newer copies that
// come by event), its bills grouped by month, statement cycle or in one group, and the header.
class AssetDetailPresenter : public QObject {
    Q_OBJECT
public:
    AssetDetailPresenter(IAssetDetailView* view, Asset asset, QObject* parent = nullptr);
    ~AssetDetailPresenter() override;

    static AssetDetailKind kindOf(const Asset& asset);

    AssetDetailKind kind() const { return _kind; }
    const Asset& asset() const { return _asset; }
    BillListModel& model() { return *_model; }
    const BillListModel& model() const { return *_model; }
    int refreshCount() const { return _refreshes; }

    // A newer copy of the shown asset replaces it (keeping its plans): true; another asset or
    // none: false.
    bool onChangeAsset(const std::optional<Asset>& asset);
    // Reads the asset's bills and regroups them; collapsed groups stay collapsed.
    void doRefresh();
    void toggleGroup(int row);

    AssetDetailHeader header() const;
    // The group's flows above 0, in the breakdown's order, and their sums.
    static QList<AssetFlowLine> inflows(const StatSet& s);
    static QList<AssetFlowLine> outflows(const StatSet& s);
    static Money sum(const QList<AssetFlowLine>& lines);

private:
    IAssetDetailView* _view;
    Asset _asset;
    AssetDetailKind _kind;
    std::unique_ptr<BillListModel> _model;
    bool _refreshing = false;
    int _refreshes = 0;
};
