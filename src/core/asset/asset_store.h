#pragma once

#include "bean/asset.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace QCoro {
template <typename T>
class Task;
}

// How a server list of accounts is stored without undoing bills the server has not seen: the
// waiting bills are pushed before the list is asked for, and while any still waits the stored
// balances are kept over the list's.
namespace asset_store {

// Pushes the user's waiting bills, when there are any; true when none waits afterwards.
QCoro::Task<bool> pushBeforeList(QString uid);
// Stores the list of one status; true when local balances were kept because bills still wait
// (a refresh gate must then stay open).
bool storeServerAssets(const QString& uid, const QList<Asset>& list, int status);
// Stores the server's debts (sub type 51) or loans (52) of one status in place of the stored
// ones, in one transaction, keeping the stored figures while bills wait.
void storeServerDebts(const QString& uid, const QList<Asset>& list, int stype, int status);
// Stores the accounts' order as the server took it: their positions only, no figure.
void storeOrder(const QList<Asset>& list);

} // namespace asset_store
