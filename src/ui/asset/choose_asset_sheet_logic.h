#pragma once

#include "bean/asset.h"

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

    // Every status, without debts and loans.
    static QList<Asset> loadLocal(const QString& uid);
    static bool needRefresh(int localCount);
    // The server's shown accounts (stored in place of the local shown ones) and the local hidden
    // ones; none when the call failed.
    static QCoro::Task<std::optional<QList<Asset>>> loadFromServer(QString uid);
    static QList<ChooseAssetItem> filterList(QList<Asset> assets, const Filter& f);
};
