#pragma once

#include "bean/asset.h"
#include "ui/asset/detail/asset_detail_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QPoint>
#include <memory>

class BillBatchListBinding;
class BillGroupInOutDelegate;
class BillItemDelegate;
class QVBoxLayout;
class RefreshListView;
class ZVAppBar;

// The detail page of one account: the header card, its bills grouped and collapsible, a long
// press into selection with the batch bar, and a bottom bar. The common, credit and debt pages
// fill in the parts that differ.
class AbsAssetDetailPage : public BasePage, public IAssetDetailView {
    Q_OBJECT
public:
    ~AbsAssetDetailPage() override;

    AssetDetailPresenter& presenter() { return *_p; }
    const Asset& asset() const { return _p->asset(); }
    QWidget* bottomBar() const { return _bottom; }
    BillBatchListBinding* batch() const { return _batch; }
    // A tap on the list's item row (a group or a bill), at a point of the list's viewport.
    void clickRow(int row, QPoint at);

    void rebuild() override;
    void setRefreshing(bool refreshing) override;
    std::optional<Handlers> initEventBus() override;

protected:
    explicit AbsAssetDetailPage(Asset asset, QWidget* parent = nullptr);
    // Call at the end of the subclass's constructor.
    void build();
    void onStart() override;
    bool eventFilter(QObject* o, QEvent* e) override;

    virtual QList<QWidget*> getActions();
    virtual QWidget* buildHeader();
    virtual QWidget* buildBottomActions() = 0;
    void closePage();
    // The credit and common header card.
    QWidget* buildBalanceHeader();
    // A row of equal bottom buttons, 12 px apart.
    static QWidget* buttonRow(const QList<QWidget*>& buttons);

    std::unique_ptr<AssetDetailPresenter> _p;

private:
    void rebuildBottom();

    ZVAppBar* _bar = nullptr;
    RefreshListView* _list = nullptr;
    BillItemDelegate* _delegate = nullptr;
    BillBatchListBinding* _batch = nullptr;
    QVBoxLayout* _bottomBox = nullptr;
    QWidget* _bottom = nullptr;
    QWidget* _header = nullptr;
    QPoint _lastPress;
    bool _selecting = false;
};

// A cash, stored-value or investment account, by calendar month.
class CommonAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CommonAssetDetailPage(Asset asset, QWidget* parent = nullptr);

protected:
    QWidget* buildBottomActions() override;
};

// A credit card, by statement cycle.
class CreditAssetDetailPage : public AbsAssetDetailPage {
    Q_OBJECT
public:
    explicit CreditAssetDetailPage(Asset asset, QWidget* parent = nullptr);

protected:
    QWidget* buildBottomActions() override;
};
