#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QList>
#include <memory>

class Bill;
class HomePageDataList;
namespace QCoro {
template <typename T>
class Task;
}

// The desktop home's data: the current book's bills of a period, grouped and totalled.
namespace home_data_loader {

// Reads the bills of the period (newest first) and groups them. Throws what the read throws.
std::shared_ptr<HomePageDataList> read(const DateFilter& filter);
// read() of the period, set as the home data; a failed read keeps the shown list.
void loadData(const DateFilter& filter);
// A bill just saved, put into the shown home data with one read of that bill alone: the data is
// replaced by a list with it (or kept when the bill is not in the home period). False when the
// bill cannot be added so (another period is shown, a refund or reimbursement record that changes
// other bills, a bill already listed): the caller loads the period again.
bool addBill(const Bill& bill);
// Bills a push marked synced: the shown home data is replaced by one with those bills synced
// (kept when none of them is shown unsynced); nothing is read.
void markSynced(const QList<qint64>& ids);
// A sync when forced, or when the last one is older than the syncer's auto-refresh time.
QCoro::Task<void> syncWhenDue(bool forceSync);
// The home refresh: the data of the home period, then a sync when forced or due by time.
QCoro::Task<void> autoRefresh(bool forceSync = false);

} // namespace home_data_loader
