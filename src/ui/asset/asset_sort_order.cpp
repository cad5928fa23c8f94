/*
 * Reads the accounts of one order page, names the page and saves a new order. Saving goes to the
 * server first; the local table and the refresh events follow only after it has accepted.
 */
#include "ui/asset/asset_sort_order.h"

#include "bean/asset_type.h"
#include "core/asset/asset_store.h"
#include "core/network/api/asset_api.h"
#include "database/asset_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <qcoro/qcorotask.h>

namespace asset_sort_order {

QList<Asset> loadFromDB(const AssetSortArgs& args, const QString& userId) {
    // Columns and values are matched by position, so each column added needs its value added in
    // the same place.
    QStringList wheres{QStringLiteral("userid"), QStringLiteral("status")};
    QVariantList values{userId, args.status};
    const bool inGroup = !args.groupId.isEmpty();
    if (inGroup) {
        wheres << QStringLiteral("groupid");
        values << args.groupId;
    } else {
        wheres << QStringLiteral("type");
        values << args.type;
        if (args.stype >= 0) {
            wheres << QStringLiteral("stype");
            values << args.stype;
        }
    }
    QList<Asset> list = AssetDao().listAll(
        wheres, values, {.orderCols = {{QStringLiteral("sort"), true}, {QStringLiteral("createtime"), false}}});
    // Done on the result because an account without a group may hold either null or an empty text
    // there.
    if (!inGroup) list.removeIf([](const Asset& a) { return !a.groupId.value_or(QString()).isEmpty(); });
    return list;
}

QString title(const AssetSortArgs& args) {
    const QString name = args.groupName.isEmpty() ? AssetType::getTypeName(args.type) : args.groupName;
    return ComposedTexts::assetSortTitle(name);
}

QCoro::Task<bool> saveOrders(AssetSortArgs args, QList<Asset> list) {
    // The ids go out in list order; that sequence is the new order.
    QList<qint64> ids;
    for (const Asset& a : list)
        ids << a.id;
    const APIResult r = co_await AssetAPI().reorder(Session::userId(), ids);
    if (!r.isSuccess()) co_return false;
    // The server already has the order, so a failed local write is only logged and the result
    // stays true.
    try {
        asset_store::storeOrder(list);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "accounts: the new order could not be stored:" << e.what();
    }
    // Debts and loans listen to an event of their own, which carries the sub type so that the
    // right list can reload.
    if (args.type == Asset::DebtLoan)
        send(events::assetRefreshDebtLocal, args.stype);
    else
        send(events::assetRefreshLocal);
    co_return true;
}

} // namespace asset_sort_order
