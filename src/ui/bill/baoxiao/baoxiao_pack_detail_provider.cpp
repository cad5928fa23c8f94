/*
 * Reads the reimbursement records of one pack from the local database and serves them through a
 * provider kept per pack id and account. The family's factory builds a bare pack bill from the key
 * and loads at once; a later reload() repeats the same read.
 */
#include "ui/bill/baoxiao/baoxiao_pack_detail_provider.h"

#include "database/bill_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/session.h"

void BaoxiaoPackRecords::reload() {
    const int run = begin();
    setData(run, baoxiao_pack::loadRecords(_pack));
}

namespace baoxiao_pack {

PackKey keyOf(const Bill& pack) { return {pack.packId, pack.assetid}; }

StateFamily<PackKey, BaoxiaoPackRecords>& loadProvider() {
    static StateFamily<PackKey, BaoxiaoPackRecords> family([](const PackKey& key) {
        // loadRecords() uses just the pack id and the account, so a bill carrying the key's two
        // numbers is enough.
        Bill pack;
        pack.type = Bill::BaoxiaoPack;
        pack.packId = key.first;
        pack.assetid = key.second;
        auto p = std::make_shared<BaoxiaoPackRecords>(pack);
        p->reload();
        return p;
    });
    return family;
}

QList<Bill> loadRecords(const Bill& pack) {
    const QString uid = Session::userId();
    if (uid.isEmpty()) return {};
    QList<Bill> records =
        BillDao().listByPackId(uid, pack.packId, {.assetId = pack.assetid, .kind = BillPackKind::Baoxiao});
    Bill::sortBySourceBillTimeDesc(records);
    return records;
}

QString title(int count) {
    // 5 records give the plain title, 6 the one with the count.
    return count >= kTitleCountFrom ? ComposedTexts::baoxiaoPackTitle(count) : S::of().ed_baoxiao_pack_detail();
}

} // namespace baoxiao_pack
