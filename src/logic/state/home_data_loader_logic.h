#pragma once

#include "bean/filter/date_filter.h"
#include "utils/event_bus.h"

#include <QtCore/QList>
#include <memory>

class Bill;
class HomePageDataList;
namespace QCoro {
template <typename T>
class Task;
}

// The home's data, shared by the phone, tablet and desktop forms: the current book's bills of a
// period, grouped and totalled, held by home_providers::homeDataProvider().
namespace home_data_loader {

// Reads the bills of the period (newest first, parent categories loaded) and groups them. Throws
// what the read throws.
std::shared_ptr<HomePageDataList> read(const DateFilter& filter);
// read() of the period, set as the home data; a failed read keeps the shown list.
void loadData(const DateFilter& filter);
// A bill just saved, edited or deleted, applied to the shown home data from the notice's value
// alone: the data is replaced by a list with the change (or kept when the list does not change:
// another book, a time outside the period, an edited bill that is not listed). What the list
// shows of a bill and the notice lacks (category, parent category, tags) comes from the bills
// held, else from the category and tag tables; no bill is read. False when the bill cannot be
// applied so (another period is shown or nothing loaded yet, a refund or reimbursement record
// that changes other bills, linked bills not at hand, a new bill already listed): the caller
// loads the period again.
bool addBill(const Bill& bill);
bool editBill(const Bill& bill);
bool deleteBill(const Bill& bill);
// Bills a push marked synced: the shown home data is replaced by one with those bills synced
// (kept when none of them is shown unsynced); nothing is read.
void markSynced(const QList<qint64>& ids);
// The notices the held data follows while it is held: saved, edited and deleted bills (then the
// weekly card takes the bill in place and the budget cards count from the list), batch changes
// (read again) and synced marks. Called by the holder when it is made; the tokens go with it.
QList<std::pair<QString, EventBus::Token>> followBills();
// A sync when forced, or when the last one is older than the syncer's auto-refresh time.
QCoro::Task<void> syncWhenDue(bool forceSync);
// The home refresh: the data of the home period, then a sync when forced or due by time.
QCoro::Task<void> autoRefresh(bool forceSync = false);

} // namespace home_data_loader
