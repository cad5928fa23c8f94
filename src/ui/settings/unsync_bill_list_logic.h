#pragma once

#include <QtCore/QString>
#include <memory>

class AbsRangeBillList;

// The bills that wait to be pushed, grouped by day: at most kLimit, newest first.
namespace unsync_bills {

inline constexpr int kLimit = 20000;
// The page shows this many first and reads the rest after its first frame.
inline constexpr int kFirstPage = 200;
// The newest `limit` bills of the signed-in user (or of nobody) with status 0 or 2, packs of
// type 22 left out.
std::shared_ptr<const AbsRangeBillList> load(int limit = kLimit);
// How many such bills there are, at most kLimit.
int count();
// "Unsynced Bills", with "(n)" after it for one bill or more.
QString titleOf(int count);

} // namespace unsync_bills
