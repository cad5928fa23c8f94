#pragma once

#include "utils/state/state.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>
#include <memory>

class RangeBillListDay;

// The bills of one import pack, grouped by day with years, as a family of asynchronous values
// keyed by pack and sort direction.
namespace bill_list_by_pack {

struct LoadKey {
    qint64 packId = -1;
    bool sortByTimeDesc = true;
    bool operator==(const LoadKey& o) const = default;
};
inline size_t qHash(const LoadKey& k, size_t seed = 0) { return qHashMulti(seed, k.packId, k.sortByTimeDesc); }

using PackList = std::shared_ptr<const RangeBillListDay>;
using Provider = AsyncProvider<PackList>;

// The pack's local bills grouped by day (titles with the year) in the key's direction: newest
// first (time, pack id, id descending) or oldest first.
std::shared_ptr<RangeBillListDay> loadPack(const LoadKey& key);

// The family; a key's provider loads on first use and is dropped when nobody holds it.
StateFamily<LoadKey, Provider>& loadProvider();
// Loads the key's provider again (its value goes back to loading, then the new list or an
// error).
void refresh(const LoadKey& key);

// The page title: "Import Bill List", with the bill count in parentheses from 6 bills.
QString titleOf(const AsyncValue<PackList>& v);
inline constexpr int kCountFrom = 6;

} // namespace bill_list_by_pack
