#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QList>
#include <memory>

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
// A sync when forced, or when the last one is older than the syncer's auto-refresh time.
QCoro::Task<void> syncWhenDue(bool forceSync);
// The home refresh: the data of the home period, then a sync when forced or due by time.
QCoro::Task<void> autoRefresh(bool forceSync = false);

} // namespace home_data_loader
