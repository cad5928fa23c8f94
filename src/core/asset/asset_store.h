#pragma once

#include "bean/asset.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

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
// Counts the writes that moved account figures on this device, and the pushes the server took
// (which move its figures). A list asked for at one count and answered at another may be older
// than the stored figures: they are kept over it.
quint64 localMoves();
void noteLocalMoves();
// Stores the list of one status; true when local balances were kept because bills still wait or
// accounts moved here since the list was asked for (askedAt, a localMoves() count): a refresh gate
// must then stay open.
bool storeServerAssets(const QString& uid, const QList<Asset>& list, int status,
                       std::optional<quint64> askedAt = std::nullopt);
// Stores the server's debts (sub type 51) or loans (52) of one status in place of the stored
// ones, in one transaction, keeping the stored figures as storeServerAssets does; true when kept.
bool storeServerDebts(const QString& uid, const QList<Asset>& list, int stype, int status,
                      std::optional<quint64> askedAt = std::nullopt);
// Stores the accounts' order as the server took it: their positions only, no figure.
void storeOrder(const QList<Asset>& list);

} // namespace asset_store
