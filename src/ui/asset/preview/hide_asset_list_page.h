/*
 * Declares a page that is both a widget and the view of its presenter. The page owns the presenter
 * and passes requests to it; the presenter answers through the IHideAssetListView overrides.
 */
#pragma once

#include "ui/asset/preview/hide_asset_list_presenter.h"
#include "ui/base/base_state.h"

#include <QtCore/QPointer>
#include <memory>

class QVBoxLayout;
class ZVAppBar;
class ZVRefreshAppBarButton;

// The accounts the user hid, grouped like the asset list: shown again, edited, deleted or
// ordered from their rows.
class HideAssetListPage : public BasePage, public IHideAssetListView {
    Q_OBJECT
public:
    explicit HideAssetListPage(QWidget* parent = nullptr);
    ~HideAssetListPage() override;
    static void open(QWidget* context);

    HideAssetListPresenter& presenter() { return *_p; }
    QList<QWidget*> rows() const { return _rows; }
    QWidget* helpAction() const { return _help; }
    QWidget* emptyHint() const { return _empty; }

    void showList() override;
    void setRefreshing(bool refreshing) override;
    bool isPageShown() const override { return !_closed; }
    std::optional<Handlers> initEventBus() override;

protected:
    void onStart() override;

private:
    QWidget* buildRow(const Asset& asset);
    void openGuide();
    void rebuildActions();

    // Holds a plain pointer back to this page as its view, so it must not outlive the page.
    std::unique_ptr<HideAssetListPresenter> _p;
    ZVAppBar* _bar = nullptr;
    // Turns null by itself when a replaced button is deleted, which setRefreshing() checks for.
    QPointer<ZVRefreshAppBarButton> _refresh;
    QWidget* _help = nullptr;
    QWidget* _empty = nullptr;
    QVBoxLayout* _body = nullptr;
    // Headers and account rows in display order, valid until the next showList().
    QList<QWidget*> _rows;
    bool _closed = false;
};
