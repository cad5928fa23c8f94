/*
 * Builds Bill objects in memory for the statistic tests and flattens a StatSet into a map that can
 * be compared in one step. A test starts with bill and passes the result through the with...
 * helpers, which change that same bill and return it, so calls can be nested or chained.
 */
#pragma once

#include "bean/bill.h"
#include "bean/stat/stat_set.h"

#include <map>
#include <string>

// Small builders of bills for the statistic and list tests.
namespace statfx {

// An id of 0 asks for a fresh one, counted up from 1001. The counter is shared by the whole test
// program and is not reset between tests, so no test should rely on a particular generated id.
inline Bill bill(int type, double money, qint64 time = 1700000000, qint64 id = 0) {
    static qint64 nextId = 1000;
    Bill b;
    b.id = id ? id : ++nextId;
    b.type = type;
    b.money = money;
    b.time = time;
    return b;
}

inline Bill& withFee(Bill& b, double fee) {
    b.ensureExtra().transfee = fee;
    return b;
}

inline Bill& withFlag(Bill& b, int flag) {
    b.ensureExtra().flag = flag;
    return b;
}

// Loaded refund bills of the given amounts.
inline Bill& withRefunds(Bill& b, std::initializer_list<double> amounts) {
    // Refunds are kept twice, as pairs of id and amount in the extra data and as loaded bills.
    // Both are filled from the same r, so ids and amounts agree. A second call replaces the
    // earlier refunds.
    IdAmountMap map;
    QList<Bill> refunds;
    for (double a : amounts) {
        Bill r = bill(Bill::Refund, a);
        map.append({r.id, a});
        refunds.append(r);
    }
    b.ensureExtra().rfds = map;
    b.editSide().refundBills = refunds;
    return b;
}

// Loaded reimbursement records of the given amounts.
inline Bill& withReimbursements(Bill& b, std::initializer_list<double> amounts) {
    // Works like withRefunds, with the pairs in bxs and the loaded bills in baoxiaoBills.
    IdAmountMap map;
    QList<Bill> records;
    for (double a : amounts) {
        Bill r = bill(Bill::BaoxiaoRecord, a);
        map.append({r.id, a});
        records.append(r);
    }
    b.ensureExtra().bxs = map;
    b.editSide().baoxiaoBills = records;
    return b;
}

// Every field of a set that is not 0, by name.
inline std::map<std::string, double> nonZero(const StatSet& s) {
    std::map<std::string, double> out;
// The key is the field's own name made into a string, so renaming a field also means changing the
// strings in the expected maps. A field of StatSet that is not listed below would go unnoticed in
// each comparison, so new ones have to be added here.
#define ZV_FIELD(f)                                                                                                    \
    if (s.f != 0) out[#f] = double(s.f)
    ZV_FIELD(incomeIn);
    ZV_FIELD(baoxiaoIn);
    ZV_FIELD(refundIn);
    ZV_FIELD(transferIn);
    ZV_FIELD(creditHuanKuanIn);
    ZV_FIELD(zhaiwuShouKuanIn);
    ZV_FIELD(zhaiwuLixiInflow);
    ZV_FIELD(pureIncome);
    ZV_FIELD(baoxiaoIncome);
    ZV_FIELD(refundIncome);
    ZV_FIELD(refundSpend);
    ZV_FIELD(zhaiwuDebtIn);
    ZV_FIELD(zhaiwuLixiIncome);
    ZV_FIELD(spendOut);
    ZV_FIELD(baoxiaoOut);
    ZV_FIELD(transferOut);
    ZV_FIELD(transferFeeOut);
    ZV_FIELD(creditHuanKuanOut);
    ZV_FIELD(zhaiwuLoanOut);
    ZV_FIELD(zhaiwuHuanKuanOut);
    ZV_FIELD(zhaiwuLixiOutflow);
    ZV_FIELD(pureSpend);
    ZV_FIELD(baoxiaoSpend);
    ZV_FIELD(transferFee);
    ZV_FIELD(zhaiwuLixiSpend);
    ZV_FIELD(totalBaoXiao);
    ZV_FIELD(notBaoXiao);
    ZV_FIELD(hasBaoXiao);
    ZV_FIELD(baoxiaoWithRefund);
    ZV_FIELD(transfer);
    ZV_FIELD(transferCount);
    ZV_FIELD(creditHuanKuan);
    ZV_FIELD(creditHuanKuanCount);
    ZV_FIELD(spendCount);
    ZV_FIELD(incomeCount);
    ZV_FIELD(totalBaoXiaoCount);
    ZV_FIELD(notBaoXiaoCount);
    ZV_FIELD(coupon);
    ZV_FIELD(edBaoxiao);
    ZV_FIELD(refund);
    ZV_FIELD(refundCount);
    ZV_FIELD(totalFlagBoth);
    ZV_FIELD(totalFlagNotBudget);
    ZV_FIELD(totalFlagNotCount);
    ZV_FIELD(imageCount);
#undef ZV_FIELD
    return out;
}

} // namespace statfx
