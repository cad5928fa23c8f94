#pragma once

#include "ui/asset/group/asset_group_presenter.h"
#include "ui/base/base_state.h"
#include "ui/widget/reorder/sort_page.h"
#include "ui/widget/zelvo_dialog.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <functional>
#include <memory>

class QVBoxLayout;
class ZVAppBar;
class ZVRefreshAppBarButton;
class EmptyListHintWidget;

// The group manager: one card per group with its members and a "+" cell; groups are added,
// renamed, ordered and deleted, and accounts put in or taken out.
class AssetGroupPage : public BasePage, public IAssetGroupView {
    Q_OBJECT
public:
    explicit AssetGroupPage(QWidget* parent = nullptr);
    ~AssetGroupPage() override;
    static void open(QWidget* context);

    AssetGroupPresenter& presenter() { return *_p; }
    QList<QWidget*> groupCards() const { return _cards; }
    EmptyListHintWidget* emptyHint() const { return _empty; }
    // Cell width of the member grid at a window size.
    static int cellWidth(QSize window);

    void onRefresh();
    void addNewGroup();
    void editGroup(const AssetGroup& group);
    void showGroupOptions(const AssetGroup& group);
    void sortGroups();
    void deleteGroup(const AssetGroup& group);
    void addAssetToGroup(const AssetGroup& group);
    void showAssetOptions(const AssetGroup& group, const Asset& asset);

    // IAssetGroupView
    void rebuild() override;
    void setRefreshing(bool refreshing) override;
    void showLoading() override;
    void hideLoading() override;

protected:
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildGroupCard(const AssetGroup& group);
    // Member cells in a row at the page's width.
    int columnsFor(int cellWidth) const;
    void openNameDialog(const std::optional<AssetGroup>& group);

    std::unique_ptr<AssetGroupPresenter> _p;
    ZVAppBar* _bar = nullptr;
    ZVRefreshAppBarButton* _refresh = nullptr;
    QWidget* _add = nullptr;
    QVBoxLayout* _body = nullptr;
    EmptyListHintWidget* _empty = nullptr;
    QList<QWidget*> _cards;
    RouteHandle _loading;
    int _loadingDepth = 0;
    int _shownCellWidth = 0;
    int _shownColumns = 0;
};

// The member chooser of one group: "Ungrouped" and "All", ticks, Cancel and Confirm.
class AssetSelectDialog : public QWidget {
    Q_OBJECT
public:
    using OnConfirm = std::function<void(const QList<qint64>& added, const QList<qint64>& removed)>;
    AssetSelectDialog(QList<Asset> assets, QString groupId, OnConfirm onConfirm, QWidget* parent = nullptr);
    static void show(const QWidget* context, QList<Asset> assets, QString groupId, OnConfirm onConfirm);

    void setTab(int tab);
    void toggle(qint64 assetId);
    void confirm();
    QSize sizeHint() const override;

private:
    void rebuildRows();

    AssetSelectState _state;
    OnConfirm _onConfirm;
    QWidget* _segments = nullptr;
    QVBoxLayout* _list = nullptr;
    QList<QWidget*> _rows;
    QWidget* _confirm = nullptr;
    QWidget* _empty = nullptr;
};

// The groups in order, sorted by drag; Save sends the order; onSaved runs once it was taken.
class AssetGroupSortPage : public SortPage {
    Q_OBJECT
public:
    AssetGroupSortPage(QList<AssetGroup> groups, std::function<void()> onSaved, QWidget* parent = nullptr);
    QList<AssetGroup> groups() const;

protected:
    QStringList loadKeys() override;
    QWidget* buildRow(const QString& key) override;
    QCoro::Task<bool> send(QStringList order) override;

private:
    QList<AssetGroup> _groups;
    QHash<QString, AssetGroup> _byKey;
    std::function<void()> _onSaved;
};
