#pragma once

#include "bean/asset.h"
#include "bean/home_records.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// What the group manager's presenter asks of its page.
class IAssetGroupView {
public:
    virtual ~IAssetGroupView() = default;
    virtual void rebuild() = 0;
    virtual void setRefreshing(bool refreshing) = 0;
    // The blocking spinner over the page while server calls run.
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
};

// The group manager: the user's groups (a cache of the server's list) with their members, the
// shown accounts that are not debts or loans. Every change is a server call, then a reload.
class AssetGroupPresenter : public QObject {
    Q_OBJECT
public:
    static constexpr int kNameMax = 32;
    static constexpr int kNameMin = 2;

    explicit AssetGroupPresenter(IAssetGroupView* view, QObject* parent = nullptr);

    const QList<AssetGroup>& groups() const { return _groups; }
    const QList<Asset>& assets() const { return _assets; }
    bool loaded() const { return _loaded; }
    // The group's members by sort.
    QList<Asset> membersOf(const QString& groupId) const;

    QCoro::Task<void> _autoLoad();
    QCoro::Task<void> _loadFromAPI();
    QCoro::Task<void> _onRefresh();

    // Why a name (trimmed) cannot be given to a group; none when it can. except: the renamed
    // group, whose own name may stay.
    std::optional<QString> nameRefusal(const QString& name, const QString& except = {}) const;
    // True when the group was stored (the name dialog closes).
    QCoro::Task<bool> addGroup(QString name);
    QCoro::Task<bool> renameGroup(AssetGroup group, QString name);
    QCoro::Task<void> deleteGroup(AssetGroup group);
    // The chooser's result: adds, then removals one by one until one fails.
    QCoro::Task<void> changeMembers(QString groupId, QList<qint64> added, QList<qint64> removed);
    QCoro::Task<void> removeMember(Asset asset);
    // The order page took a new order.
    QCoro::Task<void> afterReorder();

private:
    void _onGetData(const QList<AssetGroup>& groups, bool complete);
    void reloadAssets();
    QCoro::Task<void> _updateAssetFromAPI();
    QCoro::Task<bool> submit(QString name, std::optional<QString> groupId);
    // After a server call under the loading dialog: a refusal toasts; a success reloads the page.
    // True when it succeeded and the presenter is still there.
    QCoro::Task<bool> _reloadAfter(bool succeeded);

    IAssetGroupView* _view;
    QList<AssetGroup> _groups;
    QList<Asset> _assets;
    bool _loaded = false;
};

// The member chooser of one group: which accounts are ticked, which members were unticked.
class AssetSelectState {
public:
    AssetSelectState(QList<Asset> assets, QString groupId);

    void setTab(int tab) { _tab = tab; }
    // Tab 0: the accounts in no group; tab 1: all.
    QList<Asset> rows() const;
    bool isSelected(qint64 id) const { return _selected.contains(id); }
    void toggle(const Asset& asset);
    // The ticked accounts not yet in the group.
    QList<qint64> added() const;
    QList<qint64> removed() const;

private:
    QList<Asset> _assets;
    QString _groupId;
    QSet<qint64> _selected;
    QSet<qint64> _removed;
    int _tab = 0;
};
