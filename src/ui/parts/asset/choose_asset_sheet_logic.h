#pragma once

#include "bean/asset.h"
#include "bean/home_records.h"

#include <QtCore/QList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// One row of the account picker: the user has no account at all, the "No Account" row, or an
// account.
struct ChooseAssetItem {
    enum Kind { Empty, None, Account };
    Kind kind = Account;
    std::optional<Asset> asset;
    bool operator==(const ChooseAssetItem& o) const { return kind == o.kind && asset == o.asset; }
};

// One section of the picker's grid: a marker of its own, a custom group's accounts under its
// name, or a run of ungrouped accounts of one type.
struct ChooseAssetGridSection {
    ChooseAssetItem::Kind kind = ChooseAssetItem::Account; // Empty or None: a marker section
    QList<Asset> assets;
    QString title;
    bool isCustomGroup = false;
};

// The account picker's rows without its widgets: local rows first, the server when there are
// fewer than two or the refresh gate has expired, then the filters.
class ChooseAssetSheetLogic {
public:
    struct Filter {
        int assetType = -1;  // -1 every type
        int assetStatus = 0; // 0 shown only, -1 every status
        bool canChooseNull = false;
        QList<qint64> excludeIds;
    };

    // Display modes, stored per user under kModeKey.
    static constexpr int kGrid = 1;
    static constexpr int kList = 2;
    static constexpr const char* kModeKey = "choose_asset_mode";
    // The stored mode; none until the user chose one.
    static std::optional<int> storedMode();
    static void storeMode(int mode);
    // The toggle: grid becomes list, anything else grid.
    static int switchedMode(int mode) { return mode == kGrid ? kList : kGrid; }

    // Every status, without debts and loans.
    static QList<Asset> loadLocal(const QString& uid);
    static QList<AssetGroup> loadGroups(const QString& uid);
    static bool needRefresh(int localCount);
    // The server's shown accounts (stored in place of the local shown ones) and the local hidden
    // ones; none when the call failed.
    static QCoro::Task<std::optional<QList<Asset>>> loadFromServer(QString uid);
    // The rows in asset-list order: custom groups in their order, then by type.
    static QList<ChooseAssetItem> filterList(const QList<Asset>& assets, const Filter& f,
                                             const QList<AssetGroup>& groups = {});
    // The grid's sections of the listed rows: markers, the groups holding a listed account, then
    // the ungrouped accounts in runs of one type.
    static QList<ChooseAssetGridSection> gridSections(const QList<ChooseAssetItem>& rows,
                                                      const QList<AssetGroup>& groups);
    // Grid columns by the window width: 4 on a small phone, 8 on tablets, else 5.
    static int gridColumns(int windowWidth);
};
