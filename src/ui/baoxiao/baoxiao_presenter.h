#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/currency_extra.h"
#include "database/bill_dao.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// One bill's part of a reimbursement: an amount, or its currency values.
struct BaoxiaoShare {
    qint64 billId = -1;
    double money = 0.0;
    std::optional<CurrencyExtra> curr;
    bool operator==(const BaoxiaoShare&) const = default;
};

namespace baoxiao_split {
// The amount over bills in time order, oldest first: each bill but the newest takes its open
// amount while the money lasts; the newest takes what remains (0 when below 0).
QList<BaoxiaoShare> byAmount(const QList<Bill>& oldestFirst, double amount);
// The same over source, target and base totals; a bill whose shares are not all 0 or above is
// left out.
QList<BaoxiaoShare> byCurrency(const QList<Bill>& oldestFirst, const CurrencyExtra& values);
} // namespace baoxiao_split

// What a reimbursement sends besides the bills.
struct BaoxiaoFinishInput {
    std::optional<Asset> account; // the receiving account; none for no account
    qint64 time = 0;              // seconds
    std::optional<CurrencyExtra> values;
    QStringList imageKeys;
    double amount = 0.0;
    QString remark;
    std::optional<QStringList> tagIds;
};

class IBxPresenter {
public:
    virtual ~IBxPresenter() = default;
    virtual QList<Bill> refresh(BXFilterType type, qint64 bookId, const std::optional<QString>& keyword,
                                bool includeSubCategories) = 0;
    virtual QCoro::Task<bool> doBaoxiao(QHash<qint64, Bill> selected, BaoxiaoFinishInput input) = 0;
    virtual QCoro::Task<bool> cancelBaoXiao(QHash<qint64, Bill> selected) = 0;
};

// The reimbursement manager's list, reimbursement and cancellation. Its one state is the operation
// id of each action on a set of bills: the same while the action's answers are lost, new after a
// success.
class BxPresenterImpl : public IBxPresenter {
public:
    // Reimbursable bills of the book for the filter and keyword, newest first.
    QList<Bill> refresh(BXFilterType type, qint64 bookId, const std::optional<QString>& keyword,
                        bool includeSubCategories) override;
    // True when the server accepted and its answer was stored (or, when the answer could not be
    // read, a sync was started to bring it); then "asset.refresh_local", "bill.main_refresh_local"
    // and "bill.baoxiao_change" are sent.
    QCoro::Task<bool> doBaoxiao(QHash<qint64, Bill> selected, BaoxiaoFinishInput input) override;
    // True when the server cancelled and the local undo was written; the same three events.
    QCoro::Task<bool> cancelBaoXiao(QHash<qint64, Bill> selected) override;
    // Undoes the bills' reimbursements locally in one transaction: each record's amount off the
    // account that received it, the records deleted, the maps emptied, the accounts saved once.
    // False (nothing changed) when a write fails.
    static bool processUnBaoxiaoAssets(const QList<Bill>& bills);

    // The one-time data upgrade: true when the server converted ("v" 1); the per-user flag is
    // then stored and a full sync started (a refused sync still counts as done).
    static QCoro::Task<bool> upgrade();
    static bool isUpgraded();
    static constexpr const char* kUpgradeKey = "bx_upgrade_v5";
    static constexpr const char* kLastInAssetKey = "bx_last_in_asset";

private:
    static QString operationKey(const char* action, const QList<Bill>& bills);
    QString operationFor(const QString& key);
    QHash<QString, QString> _operations; // action and bill ids -> operation id
};
