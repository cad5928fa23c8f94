/*
 * Reads and writes assets through the BaseDao helpers and adds what is kept apart from the asset
 * rows, the installment plans of Credit assets. Queries pair column names with arguments by
 * position, so both lists must grow in step. The writers of several rows wrap their work in one
 * transaction. The last two methods work out grace periods and shared limits for the logged-in
 * user and return them on copies, storing nothing.
 */
#include "database/asset_dao.h"

#include "database/db_provider.h"
#include "database/grace_period_dao.h"
#include "database/installment_dao.h"
#include "utils/database/sqlite_db.h"
#include "utils/decimal.h"

#include <QtCore/QSet>

#include <cmath>
#include <memory>

QList<OrderByCol> AssetDao::assetSortCols() {
    return {{QStringLiteral("type"), true},
            {QStringLiteral("sort"), true},
            {QStringLiteral("stype"), true},
            {QStringLiteral("createtime"), true}};
}

QList<OrderByCol> AssetDao::debtLoanSortCols() {
    return {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}};
}

// Other types keep their installmentList untouched; a Credit asset gets one even without plans,
// which loadSharedLimitAsset relies on when it dereferences the list.
void AssetDao::attachInstallments(Asset& asset, const QString& userId) const {
    if (asset.type == Asset::Credit) asset.installmentList = InstallmentDao().listByAsset(userId, asset.id);
}

// A negative status means no status filter. incountFlag counts only when withDebtLoan is set, and
// is likewise ignored when negative.
QList<Asset> AssetDao::listAllAssets(const QString& userId, int status, const ListOptions& options) const {
    QStringList wheres{QStringLiteral("userid")};
    QVariantList args{userId};
    if (!options.withDebtLoan) {
        wheres << QStringLiteral("type!");
        args << int(Asset::DebtLoan);
        if (status >= 0) {
            wheres << QStringLiteral("status");
            args << status;
        }
    } else {
        if (status >= 0) {
            wheres << QStringLiteral("status");
            args << status;
        }
        if (options.incountFlag >= 0) {
            wheres << QStringLiteral("incount");
            args << options.incountFlag;
        }
    }
    if (options.type) {
        wheres << QStringLiteral("type");
        args << *options.type;
    }
    return listAll(wheres, args,
                   {.dbFilter =
                        [this, &userId](Asset& a) {
                            // The filter keeps every row; it serves as a hook to load the plans.
                            attachInstallments(a, userId);
                            return true;
                        },
                    .orderCols = assetSortCols()});
}

QList<Asset> AssetDao::listDebtLoan(const QString& userId, bool debt, bool finished) const {
    return listAll(
        {QStringLiteral("userid"), QStringLiteral("type"), QStringLiteral("stype"), QStringLiteral("status")},
        {userId, int(Asset::DebtLoan), int(debt ? Asset::Debt : Asset::Loan),
         int(finished ? Asset::Finished : Asset::Shown)},
        {.orderCols = debtLoanSortCols()});
}

QList<Asset> AssetDao::listBySType(const QString& userId, int stype) const {
    return listAll({QStringLiteral("userid"), QStringLiteral("stype")}, {userId, stype});
}

// An absent id or one below 1 gives nullopt without a query. The lookup is by id alone, so the
// plans are loaded for the userid found in the row.
std::optional<Asset> AssetDao::findById(std::optional<qint64> id) const {
    if (!id || *id < 1) return std::nullopt;
    std::optional<Asset> asset = BaseDao<Asset>::findById(*id);
    if (asset) attachInstallments(*asset, asset->userid);
    return asset;
}

std::optional<Asset> AssetDao::findByUserAndId(std::optional<qint64> id, const QString& userId) const {
    if (!id || *id < 1) return std::nullopt;
    const QList<Asset> list = listAll({QStringLiteral("id"), QStringLiteral("userid")}, {*id, userId}, {.limit = 1});
    if (list.isEmpty()) return std::nullopt;
    Asset asset = list.first();
    attachInstallments(asset, asset.userid);
    return asset;
}

void AssetDao::reOrder(QList<Asset> list) const {
    // Only the position: the page's copies may hold balances older than the stored ones.
    zdb::Transaction tx(db());
    for (int i = 0; i < list.size(); ++i) {
        // The index becomes the position: the third entry gets sort 2.
        list[i].sort = i;
        updateFieldsBy({QStringLiteral("id")}, {QVariant(list[i].id)}, zdb::Row{{"sort", i}});
    }
    tx.commit();
}

// Replaces the user's assets of one status with list. Values to be kept must be copied from the
// stored rows before deleteAll removes them.
void AssetDao::savePreviewList(const QString& userId, QList<Asset> list, int status,
                               const AssetSaveOptions& options) const {
    zdb::Transaction tx(db());
    for (Asset& a : list) {
        if (options.keepLocalBalances) {
            if (const std::optional<Asset> stored = BaseDao<Asset>::findById(a.id);
                stored && stored->userid == userId) {
                a.money = stored->money;
                a.loanInfo = stored->loanInfo;
                a.lastPayTime = stored->lastPayTime;
            }
            continue;
        }
        // The time of a card's last repayment is kept on this device only.
        if (a.type != Asset::Credit) continue;
        if (const auto stored = findItemById(a.id)) {
            const auto it = stored->find("lastpaytime");
            // -1 marks a stored row whose column is missing or holds no integer.
            a.lastPayTime = it != stored->end() && it->is_number_integer() ? it->get<qint64>() : -1;
        }
    }
    deleteAll({QStringLiteral("userid"), QStringLiteral("status")}, {userId, status});
    saveAll(list);
    const InstallmentDao plans;
    QList<Installment> collected;
    for (const Asset& a : list) {
        // An absent list counts as an empty one: the asset's stored plans are deleted. The others
        // are gathered and saved in one call.
        if (!a.installmentList || a.installmentList->isEmpty())
            plans.deleteAll({QStringLiteral("userid"), QStringLiteral("assetid")}, {userId, a.id});
        else
            collected += *a.installmentList;
    }
    if (!collected.isEmpty()) plans.saveAll(collected);
    tx.commit();
}

// Disabled cards stay in the result with enabled false; cards without a statedate or a non-empty
// paydate2 are left out.
QList<GracePeriod> AssetDao::loadGracePeriodList() const {
    QSet<qint64> excluded;
    for (const GracePeriodDisable& g : GracePeriodDisableDao().listAll())
        excluded.insert(g.id);
    const QList<Asset> cards = listAllAssets(DBProvider::loginUserId(), Asset::Shown, {.type = int(Asset::Credit)});
    QList<GracePeriod> out;
    for (const Asset& card : cards) {
        const auto& info = card.creditInfo;
        if (!info || !info->statedate || !info->paydate2 || info->paydate2->isEmpty()) continue;
        GracePeriod p;
        p.asset = card;
        p.currentDays = GracePeriod::calculateCurrentGracePeriod(*info);
        p.maxDays = GracePeriod::calculateMaxGracePeriod(*info);
        p.enabled = !excluded.contains(card.id);
        out.append(std::move(p));
    }
    GracePeriod::sort(out);
    return out;
}

// Gives nullopt when asset has no creditInfo, an empty list when no card carries the group's
// shareid, otherwise the group with the parent, if found, in front. An asset without a shareid is
// itself taken as the parent.
std::optional<QList<Asset>> AssetDao::loadSharedLimitAsset(const Asset& asset) const {
    const QString userId = DBProvider::loginUserId();
    const QList<Asset> cards = listAll({QStringLiteral("userid"), QStringLiteral("type")}, {userId, int(Asset::Credit)},
                                       {.orderCols = assetSortCols()});
    if (!asset.creditInfo) return std::nullopt;

    std::optional<Asset> parent;
    QList<Asset> group;
    if (!asset.creditInfo->shareid) {
        for (const Asset& c : cards) {
            if (c.creditInfo && c.creditInfo->shareid == asset.id) group.append(c);
        }
        parent = asset;
    } else {
        const qint64 shareId = *asset.creditInfo->shareid;
        for (const Asset& c : cards) {
            if (c.id == shareId)
                parent = c;
            else if (c.creditInfo && c.creditInfo->shareid == shareId)
                group.append(c);
        }
    }
    if (group.isEmpty()) return QList<Asset>();
    if (parent) group.prepend(*parent);

    double shared = 0.0;
    for (Asset& c : group) {
        // Guards the dereference below, as attachInstallments sets a list only for Credit.
        if (c.type != Asset::Credit) continue;
        attachInstallments(c, userId);
        // Installment money is left out of the share: 500 with 200 in installments adds 300. A
        // result under 0.01 either way, such as 0.004, counts as 0.
        double share = c.installmentList->isEmpty() ? c.money : Decimal::sub(c.money, c.getInstallMoney());
        if (std::abs(share) < 0.01) share = 0.0;
        shared = Decimal::add(shared, share);
    }
    for (Asset& c : group) {
        if (c.creditInfo) c.creditInfo->shareMoney = shared;
    }
    // Copied after shareMoney is set, so the holder carries the total too. Without a parent it is
    // null and the loop starts at 0, covering the whole group.
    std::shared_ptr<const Asset> holder = parent ? std::make_shared<const Asset>(group.first()) : nullptr;
    for (int i = parent ? 1 : 0; i < group.size(); ++i) {
        if (group[i].creditInfo) group[i].creditInfo->shareAsset = holder;
    }
    return group;
}
