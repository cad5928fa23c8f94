#pragma once

#include "logic/state/home_state_provider.h"
#include "ui/asset/preview/asset_list_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QPointer>

class AssetListDelegate;
class AssetListModel;
class AssetTopHeaderWidget;
class DebtLoanEntryWidget;
class ItemSwipeController;
class PageLifecycleListener;
class QAbstractItemView;
class QModelIndex;
class RefreshListView;
struct SwipeAction;
class ZVAppBar;

// One row of the list as it shows: a group header, an account, or the grace-period or installment
// line under an open credit header.
struct AssetListRow {
    enum class Kind { Header, Account, Grace, Installment };
    Kind kind = Kind::Account;
    QString name;                  // the group's, the account's, the best card's or the installment title
    QString amount;                // as shown: "******" while amounts are hidden, the days of a grace line
    bool open = false;             // a header whose rows show
    std::optional<qint64> assetId; // an account's
    QStringList actions;           // an account's swipe actions in order
};

struct AssetListPageOptions {
    bool inPager = false; // the phone's tab page: the frame owns the bar
};

// The asset list: net assets and totals over the signed-in user's accounts by group and type.
// The presenter holds the model and the server calls; the page rebuilds its rows from it: the
// header cards as widgets, then the groups and accounts as painted rows of one list.
class AssetListPage : public BasePage, public IAssetListView {
    Q_OBJECT
public:
    using Options = AssetListPageOptions;
    explicit AssetListPage(Options o = {}, QWidget* parent = nullptr);
    ~AssetListPage() override;

    AssetListPresenter* presenter() const { return _presenter; }
    ZVAppBar* appBar() const { return _bar; }
    AssetTopHeaderWidget* topHeader() const { return _header; }
    DebtLoanEntryWidget* debtLoanEntry() const { return _debtLoan; }
    QWidget* guide() const;
    // The rows below the header cards, in order.
    QList<AssetListRow> shownRows() const;
    // The list of the header cards and rows; it scrolls the page.
    QAbstractItemView* listView() const;
    AssetListModel* model() const { return _model; }
    ItemSwipeController* swipe() const { return _swipe; }
    // The list's index of a row of the model.
    QModelIndex rowIndex(int row) const;

    void showList() override;
    void setRefreshing(bool refreshing) override;
    bool isPageShown() const override;
    void confirmHide(const Asset& asset, std::function<void()> confirmed) override;
    std::optional<Handlers> initEventBus() override;

    void showMoreDialog();
    void showTotalDebtDialog();

protected:
    void onStart() override;

private:
    void rebuildBar();
    void rebuildRows();
    void watchMultiCurrency();
    QList<SwipeAction> actionsFor(const Asset& asset);
    void openRow(int row);
    void openRowMenu(int row);

    Options _o;
    AssetListPresenter* _presenter;
    PageLifecycleListener* _lifecycle = nullptr;
    ZVAppBar* _bar = nullptr;
    RefreshListView* _list = nullptr;
    AssetListModel* _model = nullptr;
    AssetListDelegate* _delegate = nullptr;
    ItemSwipeController* _swipe = nullptr;
    AssetTopHeaderWidget* _header = nullptr;
    DebtLoanEntryWidget* _debtLoan = nullptr;
    QPointer<QWidget> _guide;
    QList<QPointer<QWidget>> _barActions;
    bool _refreshing = false;
    std::shared_ptr<home_providers::BoolState> _graceSwitch;
    std::shared_ptr<home_providers::BoolState> _multiCurrency;
};
