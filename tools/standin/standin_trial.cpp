// The accounts of a trial user and the bills that moved them: each balance is its opening amount
// plus what its bills did, as the balance rules of the bill routes give it.
#include "asset_balances.h"
#include "bill_store.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_seeds.h"
#include "standin_store.h"

#include <QtCore/QDateTime>
#include <vector>

namespace standin {

namespace standin_trial_impl {

// The bill comes back without a userid, and its account fields hold -1, so the caller must set the
// owner and whichever accounts the type needs. The one time given serves as bill, creation and
// update time, in seconds.
Json trialBill(long long id, int type, double money, long long time, const char* remark) {
    return Json{{"id", id},     {"bookid", -1},   {"type", type},           {"money", money},     {"remark", remark},
                {"status", 1},  {"time", time},   {"createtime", time},     {"updatetime", time}, {"assetid", -1},
                {"fromid", -1}, {"targetid", -1}, {"images", Json::array()}};
}

} // namespace standin_trial_impl

using namespace standin_trial_impl;

// The accounts are stored first because the bills refer to their ids, and balances move only in
// the last loop. The lock is held throughout; the store's mutex is recursive, so a helper may take
// it again on this thread.
TrialAccounts seedTrialAccounts(Store& s, const std::string& uid, long long now) {
    std::lock_guard lock(s.mutex());
    const long long day = 86'400;
    // The accounts open 122 days back, before the oldest bill at 110 days.
    const long long opened = now - 122 * day;
    TrialAccounts ids;
    // For each account, money starts equal to extra.initmoney, since the bills are applied on top
    // of it later. Change both together, or the balance no longer equals opening amount plus
    // bills.
    ids.cash = putAsset(s, uid,
                        {{"name", "Cash"},
                         {"icon", "asset_cash.png"},
                         {"money", 600},
                         {"type", 1},
                         {"stype", 11},
                         {"createtime", opened},
                         {"extra", Json{{"initmoney", 600}}}});
    ids.bank = putAsset(s, uid,
                        {{"name", "Bank of China"},
                         {"icon", "bank_boc.png"},
                         {"money", 12000},
                         {"type", 1},
                         {"stype", 12},
                         {"createtime", opened},
                         {"extra", Json{{"initmoney", 12000}, {"bank", "Bank of China"}}}});
    ids.card = putAsset(s, uid,
                        {{"name", "Credit card"},
                         {"icon", "bank_icbc.png"},
                         {"money", 0},
                         {"type", 2},
                         {"stype", 21},
                         {"createtime", opened},
                         {"credit", Json{{"limit", 20000}, {"statedate", 5}, {"paydate2", "25"}, {"statein", 0}}},
                         {"extra", Json{{"initmoney", 0}}}});
    ids.debt = putAsset(s, uid,
                        {{"name", "Borrowed from Alex"},
                         {"icon", "asset_debt.png"},
                         {"money", 0},
                         {"type", 5},
                         {"stype", 51},
                         {"createtime", opened},
                         {"loan", Json{{"money", 0}, {"totalpay", 0}}},
                         {"extra", Json{{"initmoney", 0}}}});

    std::vector<Json> bills;
    // One block of 32 ids is reserved and next walks through it. The seed uses 21: four rounds of
    // four bills, four single ones and the interest. Adding more than 11 bills needs a larger
    // block.
    long long next = newServerBillIds(s, 32);
    // Captures by reference, so each call advances next and appends to bills. A fee of 0 leaves
    // out extra altogether.
    auto add = [&](int type, double money, long long daysAgo, const char* remark, long long asset, long long from,
                   long long target, double fee = 0) {
        Json b = trialBill(next++, type, money, now - daysAgo * day, remark);
        b["userid"] = uid;
        b["assetid"] = asset;
        b["fromid"] = from;
        b["targetid"] = target;
        if (fee != 0) b["extra"] = Json{{"transfee", fee}};
        bills.push_back(std::move(b));
    };
    // Each round lies 30 days nearer to now: salaries fall 110, 80, 50 and 20 days ago, and
    // groceries rise from 86.5 to 122.5.
    for (int m = 0; m < 4; ++m) {
        add(1, 6800, 110 - m * 30, "Salary", ids.bank, -1, -1);
        add(0, 1200, 108 - m * 30, "Rent", ids.bank, -1, -1);
        add(0, 86.5 + m * 12, 105 - m * 30, "Groceries", ids.cash, -1, -1);
        add(0, 420.8 + m * 35.25, 100 - m * 30, "Dinner", ids.card, -1, -1);
    }
    add(3, 1500, 40, "Card repayment", -1, ids.bank, ids.card);
    add(2, 300, 20, "Cash withdrawal", -1, ids.bank, ids.cash, 5);
    add(6, 3000, 70, "Borrowed", ids.debt, -1, ids.bank);
    add(9, 1000, 10, "Repaid", ids.debt, ids.bank, -1);
    // Built by hand because add only takes whole days; the extra second places the interest just
    // after the repayment of the same day.
    Json interest = trialBill(next++, 10, 30, now - 10 * day + 1, "Interest");
    interest["userid"] = uid;
    interest["assetid"] = ids.bank;
    interest["fromid"] = ids.debt;
    bills.push_back(std::move(interest));
    for (const Json& b : bills) {
        putBill(s, uid, b);
        applyBill(s, uid, b, +1);
    }
    return ids;
}

void seedTrialAssetRecords(Store& s, const std::string& uid, long long now) {
    std::lock_guard lock(s.mutex());
    const std::string step = "trial_asset_records_" + uid;
    // Checked under the same lock that covers the marker's writing, so two threads sharing this
    // store cannot both seed one user.
    if (getRecord(s, "trial_step", step)) return;
    putUserConfigs(s, uid, {{"assetrecord", 1}});
    for (const Record& a : listRecords(s, "asset", uid)) {
        // A prefix test: rfind from position 0 can match only at the start. "Bank of China"
        // passes, and an account without a name is skipped.
        if (a.body.value("name", std::string()).rfind("Bank", 0) != 0) continue;
        // The local midnight of the last day of the month two months back.
        const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
        // Going through the first of the month avoids differing month lengths: 15 March 2024 gives
        // 1 March, 1 February, then 31 January.
        const QDate last = QDate(today.year(), today.month(), 1).addMonths(-1).addDays(-1);
        const long long time = QDateTime(last, QTime(0, 0)).toSecsSinceEpoch();
        // Account id followed by the date, so account 7 on 31 January 2024 gives "720240131".
        const std::string dataId = a.id + last.toString(QStringLiteral("yyyyMMdd")).toStdString();
        putRecord(s, "snapshot",
                  Record{dataId, uid, -1, time,
                         Json{{"dataid", dataId},
                              {"userid", uid},
                              {"assetid", std::stoll(a.id)},
                              {"time", time},
                              {"value", 15000}}});
        break;
    }
    // Written last, so an exception earlier leaves the step open for another call. It is also
    // written when no account matched.
    putRecord(s, "trial_step", Record{step, uid, -1, 0, Json::object()});
}

} // namespace standin
