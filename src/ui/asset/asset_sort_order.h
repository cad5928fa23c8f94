#pragma once

#include "bean/asset.h"
#include "logic/doors/asset_doors.h"

#include <QtCore/QList>

namespace QCoro {
template <typename T>
class Task;
}

// The accounts of one order page and how their order is saved.
namespace asset_sort_order {

// The user's accounts of the status: the group's (any type) when a group is given, else the
// type's (and sub type's when 0 or more) that are in no group; sort ascending, newest first
// among equal sorts.
QList<Asset> loadFromDB(const AssetSortArgs& args, const QString& userId);
// The group's name, else the type's, followed by "Sort".
QString title(const AssetSortArgs& args);
// Sends the order; when taken, stores the positions and tells the lists. True when taken.
QCoro::Task<bool> saveOrders(AssetSortArgs args, QList<Asset> list);

} // namespace asset_sort_order
