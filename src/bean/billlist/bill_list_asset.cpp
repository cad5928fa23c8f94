/*
 * Reduces an account to the few values a bill list needs and builds lists straight from an
 * account. The constructors here hand on both the account pointer and those values.
 */
#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/billlist/abs_range_bill_list.h"

BillListAccount billListAccountOf(const Asset* asset) {
    BillListAccount a;
    if (!asset) return a;
    a.id = asset->id;
    a.currency = asset->currency;
    if (asset->creditInfo) {
        a.hasCredit = true;
        a.statedate = asset->creditInfo->statedate;
    }
    return a;
}

// The pointer is copied, not moved, into the delegated call: arguments have no fixed evaluation
// order, so a move could empty it before a.get() runs.
RangeBillListMonth::RangeBillListMonth(std::shared_ptr<const Asset> a, BillListOptions opts)
    : RangeBillListMonth(a, billListAccountOf(a.get()), opts) {}

RangeBillListCredit::RangeBillListCredit(std::shared_ptr<const Asset> a)
    : RangeBillListCredit(a, billListAccountOf(a.get())) {}

RangeBillListDebt::RangeBillListDebt(std::shared_ptr<const Asset> a)
    : RangeBillListDebt(a, billListAccountOf(a.get())) {}

RangeBillListSingleGroup::RangeBillListSingleGroup(Options opts)
    : AbsRangeBillList(opts.asset, opts.account ? *opts.account : billListAccountOf(opts.asset.get()), std::nullopt,
                       false) {
    // A missing or empty account currency becomes the base currency; with neither asset nor
    // account, currency stays unset.
    if (opts.asset || opts.account)
        currency = _account.currency && !_account.currency->isEmpty() ? _account.currency
                                                                      : std::optional<QString>(BeanEnv::baseCurrency());
}
