#pragma once

#include "bean/bill.h"
#include "utils/state/state.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <memory>

// The records of one reimbursement pack (type 22): those of its pack id that went to its
// account, newest source bill first.
class BaoxiaoPackRecords : public AsyncProvider<QList<Bill>> {
public:
    explicit BaoxiaoPackRecords(Bill pack) : _pack(std::move(pack)) {}
    // Reads the records again from the local database.
    void reload();

private:
    Bill _pack;
};

namespace baoxiao_pack {

// A pack is known by its pack id and account.
using PackKey = QPair<qint64, qint64>;
PackKey keyOf(const Bill& pack);

// One provider per pack while a page watches it, made with its records read; a page opened
// later reads afresh.
StateFamily<PackKey, BaoxiaoPackRecords>& loadProvider();

// The signed-in user's records of the pack, in the page's order.
QList<Bill> loadRecords(const Bill& pack);
// The page title: the count follows from this many records on.
inline constexpr int kTitleCountFrom = 6;
QString title(int count);

} // namespace baoxiao_pack
