/*
 * Turns bills into the rows of a grouped list and gathers totals per group, list, category, type
 * and tag. Bills stay in shared chunks; setup sorts pointers to them into _order, then walk asks
 * the list kind through isSameGroup and buildNewGroup where groups begin, adds rows and sums, and
 * closeWalk marks the end of the last group. Rows and _order point into the chunks, so a change to
 * a chunk must be followed by setup. append can resume the walk from the state kept in _walk
 * instead of starting over.
 */
#include "bean/billlist/abs_range_bill_list.h"

#include "bean/bean_env.h"
#include "bean/billlist/account_bill_stats.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/tag.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"

#include <QtCore/QSet>

#include <algorithm>
#include <numeric>
#include <utility>

AbsRangeBillList::AbsRangeBillList(std::shared_ptr<const Asset> a, BillListAccount account, std::optional<QString> cur,
                                   bool withTags)
    : asset(std::move(a)), currency(std::move(cur)), loadTagStat(withTags), _account(std::move(account)) {}

AbsRangeBillList::~AbsRangeBillList() = default;

// Packs a local date into one sortable number: 5 March 2024 gives 20240305.
int AbsRangeBillList::dayKey(qint64 timeInSec) {
    const QDate d = local_time::dateOf(timeInSec);
    return d.year() * 10000 + d.month() * 100 + d.day();
}

// Remembers two days, because grouping compares a bill with its predecessor and at a border these
// lie on different days. The slots are overwritten in turn. setup empties them, since the day
// limits depend on the time zone.
QDate AbsRangeBillList::localDate(qint64 t) const {
    for (const DayCache& c : _days)
        if (t >= c.start && t <= c.end) return c.date;
    DayCache& c = _days[_nextDaySlot];
    _nextDaySlot ^= 1;
    c.date = local_time::dateOf(t);
    c.start = local_time::startOfDay(c.date);
    c.end = local_time::endOfDay(c.date);
    return c.date;
}

namespace abs_range_bill_list_impl {

// The sort fields are copied next to the pointer so that sorting moves small records. The pointer
// is valid as long as its chunk is neither changed nor dropped.
struct Key {
    qint64 time, packId, id;
    const Bill* bill;
};

// The order of Bill::sortByTime (time, then pack, then id).
inline bool before(const Key& a, const Key& b) {
    if (a.time != b.time) return a.time < b.time;
    if (a.packId != b.packId) return a.packId < b.packId;
    return a.id < b.id;
}

inline Key keyOf(const Bill& b) { return {b.time, b.packId, b.id, &b}; }

// What one bill adds to the sums of an account's list: its statistic item in the list's currency,
// the amount a spend or income moved through the account (v) and a debt bill's amount (w).
struct AccountBillValues {
    BillStatItem item;
    double v = 0, w = 0;
};

// v stays 0 unless a spend or income belongs to the account own, and leaves a coupon out. w is
// taken in the base currency, not in conv. Both fall back to the bill's money when no currency
// value matches.
AccountBillValues accountBillValues(const Bill& bill, qint64 own, const std::optional<QString>& conv) {
    AccountBillValues x{BillStatItem::fromBill2(bill, false, {.convertCurrency = conv})};
    switch (bill.type) {
    case Bill::Spend:
    case Bill::Income:
        if (bill.assetid == own) x.v = Bill::getValueFromCurrency(conv, bill.extra, true).value_or(bill.money);
        break;
    case Bill::DebtReceive:
    case Bill::DebtBorrow:
    case Bill::DebtLend:
    case Bill::DebtRepay:
    case Bill::InterestSpend:
    case Bill::InterestIncome:
        x.w = Bill::getValueFromCurrency(std::nullopt, bill.extra, false).value_or(bill.money);
        break;
    default: break;
    }
    return x;
}

void addAccountStats(StatSet& t, const Bill& bill, const StatSet& s, double v, double w, qint64 own);

// Sorts compact keys, not the bills: the list shares the caller's bills and never copies them.
std::vector<const Bill*> ordered(std::vector<Key> keys, bool desc) {
    if (desc)
        std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return before(b, a); });
    else
        std::stable_sort(keys.begin(), keys.end(), before);
    std::vector<const Bill*> out(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        out[i] = keys[i].bill;
    return out;
}

} // namespace abs_range_bill_list_impl

using namespace abs_range_bill_list_impl;

void AbsRangeBillList::refresh(QList<Bill> bills, BillListRefreshOptions opts) {
    _chunks.clear();
    _chunks.push_back(std::move(bills));
    sortByTimeDesc = opts.sortByTimeDesc;
    setup();
}

// Copying the chunks shares their bills with the other list; a QList copies its content only when
// one of the holders writes to it.
void AbsRangeBillList::refreshWith(const AbsRangeBillList& from, const QList<Bill>& more) {
    _chunks = from._chunks;
    if (!more.isEmpty()) _chunks.push_back(more);
    sortByTimeDesc = from.sortByTimeDesc;
    setup();
}

// Replaces the first bill with this id, or removes it when no bill is given. An unknown id leaves
// the same bills as in from, and from itself keeps its old content in either case.
void AbsRangeBillList::refreshWithChange(const AbsRangeBillList& from, qint64 id, const std::optional<Bill>& bill) {
    _chunks = from._chunks;
    bool done = false;
    for (QList<Bill>& c : _chunks) {
        for (qsizetype i = 0; i < c.size() && !done; ++i) {
            // Read through as_const, because a plain c[i] would detach the chunk and copy it even
            // when nothing matches.
            if (std::as_const(c)[i].id != id) continue;
            if (bill)
                c[i] = *bill; // copies this chunk once
            else
                c.removeAt(i);
            done = true;
        }
        if (done) break;
    }
    sortByTimeDesc = from.sortByTimeDesc;
    setup();
}

void AbsRangeBillList::refreshWithStatus(const AbsRangeBillList& from, const QList<qint64>& ids, int status) {
    _chunks = from._chunks;
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    for (QList<Bill>& c : _chunks) {
        for (qsizetype i = 0; i < c.size(); ++i) {
            const Bill& b = std::as_const(c)[i];
            // The status is compared first so that a chunk whose bills already have it is not
            // written to and stays shared.
            if (b.status != status && wanted.contains(b.id)) c[i].status = status; // copies this chunk once
        }
    }
    sortByTimeDesc = from.sortByTimeDesc;
    setup();
}

bool AbsRangeBillList::hasBill(qint64 id) const {
    for (const QList<Bill>& c : _chunks)
        for (const Bill& b : c)
            if (b.id == id) return true;
    return false;
}

// Tries to continue the last walk and regroups everything if that is refused. kept tells the
// caller that the earlier rows still stand, with firstChanged as the first row to refresh. The
// fallback also switches the list to newest first.
BillListAppend AbsRangeBillList::append(const QList<Bill>& bills) {
    BillListAppend result;
    if (continueWith(bills, result)) return result;
    // Must be read before setup, which rebuilds _rows.
    const bool hadRows = !_rows.empty();
    _chunks.push_back(bills);
    sortByTimeDesc = true;
    setup();
    result.kept = !hadRows; // with no rows before, every row is new
    return result;
}

// Goes on with the grouping when every new bill comes after the list's last bill in list order
// (as the next page of a newest-first query does); a full regrouping would give the same rows,
// groups, totals and marks.
bool AbsRangeBillList::continueWith(const QList<Bill>& page, BillListAppend& result) {
    using namespace abs_range_bill_list_impl;
    // An empty or oldest-first list has no walk that could go on. A changed base currency also
    // forces a full run, as the sums so far were made in the old one.
    if (!_walk.valid || !sortByTimeDesc || _order.empty()) return false;
    const std::optional<QString> conv = currency ? currency : std::optional<QString>(BeanEnv::baseCurrency());
    if (conv != _walk.conv) return false;
    result.kept = true;
    result.firstChanged = size();
    if (page.isEmpty()) return true;

    _chunks.push_back(page);
    const QList<Bill>& chunk = _chunks.back();
    std::vector<Key> keys;
    keys.reserve(size_t(chunk.size()));
    for (const Bill& b : chunk)
        keys.push_back(keyOf(b));
    std::vector<const Bill*> next = ordered(std::move(keys), true);
    // The comparison is oldest first, so true means that the newest added bill is later than the
    // list's last one. Nothing but the chunk has been added yet, so dropping it restores the list.
    // A bill with an equal key may still follow.
    if (before(keyOf(*_order.back()), keyOf(*next.front()))) { // a new bill belongs before the end
        _chunks.pop_back();
        result = {};
        return false;
    }

    // The group may go on: take back the marks that closing it set.
    const std::vector<Walk::Mark> undone = _walk.endMarks;
    // Undone in reverse, so that a row marked twice would return to its first value. The old value
    // is restored rather than false, as the row may have been marked before the walk was closed.
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
        BillListRow& r = _rows[size_t(it->row)];
        r.isLastInGroup = it->rowWas;
        if (r.bill && r.bill == _walk.pack) _walk.pack->isLastInGroup = it->packWas;
    }
    // Rows from oldEnd on are new; firstTouched will collect the lowest older row that changes.
    _walk.oldEnd = qsizetype(_rows.size());
    _walk.firstTouched = -1;
    const size_t from = _order.size();
    _order.insert(_order.end(), next.begin(), next.end());
    walk(_order, from);
    closeWalk();
    qsizetype first = _walk.firstTouched;
    // An old end row that has lost its mark changed too. With 10 rows and the last group's head at
    // row 7, a bill for that group gives firstChanged 7, while one that opens a new group leaves
    // it at 10.
    for (const Walk::Mark& m : undone)
        if (!_rows[size_t(m.row)].isLastInGroup && (first < 0 || m.row < first)) first = m.row;
    if (first >= 0) result.firstChanged = int(first);
    return true;
}

// With several chunks the bills come in the order of arrival, not in list order; sortedBills gives
// that.
QList<Bill> AbsRangeBillList::bills() const {
    if (_chunks.size() == 1) return _chunks.front();
    QList<Bill> out;
    for (const QList<Bill>& c : _chunks)
        out.append(c);
    return out;
}

bool AbsRangeBillList::update(const Bill& bill) {
    for (QList<Bill>& c : _chunks) {
        const qsizetype i = c.indexOf(bill);
        if (i < 0) continue;
        // Writing may move the chunk's bills to new memory, which leaves the pointers in _order
        // and the rows stale until setup has run.
        c[i] = bill;
        setup();
        return true;
    }
    return false;
}

bool AbsRangeBillList::remove(const Bill& bill) {
    for (QList<Bill>& c : _chunks) {
        const qsizetype i = c.indexOf(bill);
        if (i < 0) continue;
        c.removeAt(i);
        setup();
        return true;
    }
    return false;
}

// Clears what setup computes, but not collapseStates, so groups keep their folding through a
// regrouping. A list kind with grouping state of its own must override this and call it.
void AbsRangeBillList::reset() {
    statSet = StatSet();
    _rows.clear();
    _groups.clear();
    _packs.clear();
    cateStats.clear();
    groupPositions.clear();
    typeCounts.clear();
    tagStats.clear();
}

bool AbsRangeBillList::isGroupCollapsed(const AbsBillGroup& group) const {
    return collapseStates.value(group.getCollapseKey(), false);
}

// setup destroys the groups and builds new ones, so a caller must not use group after this
// returns. The new state is stored first because walk reads it.
void AbsRangeBillList::toggleGroupCollapse(const AbsBillGroup& group) {
    if (!collapsible) return;
    collapseStates.insert(group.getCollapseKey(), !isGroupCollapsed(group));
    setup();
}

// Finds a group by the local day of its first bill and returns the row of its head. For a month
// group, a time on another day of that month gives none.
std::optional<int> AbsRangeBillList::getGroupIndex(qint64 timeInSec) const {
    const auto it = groupPositions.constFind(dayKey(timeInSec));
    if (it == groupPositions.constEnd()) return std::nullopt;
    return *it;
}

QList<Bill> AbsRangeBillList::sortedBills() const {
    QList<Bill> out;
    out.reserve(qsizetype(_order.size()));
    for (const Bill* b : _order)
        out.append(*b);
    return out;
}

void AbsRangeBillList::setup() {
    using namespace abs_range_bill_list_impl;
    // The zone is refreshed and the day cache emptied before any date is computed, or bills could
    // be grouped by the old day limits.
    local_time::refreshZone();
    _days[0] = _days[1] = DayCache();
    reset();
    _order.clear();
    _walk = Walk();
    size_t count = 0;
    for (const QList<Bill>& c : _chunks)
        count += size_t(c.size());
    // An empty list leaves the walk invalid, so the next append makes a full run.
    if (count == 0) return;

    std::vector<Key> keys;
    keys.reserve(count);
    for (const QList<Bill>& c : _chunks)
        for (const Bill& b : c)
            keys.push_back(keyOf(b));
    _order = ordered(std::move(keys), sortByTimeDesc);

    _walk.valid = true;
    // The currency is fixed for the whole walk, and continueWith compares against it later.
    _walk.conv = currency ? currency : std::optional<QString>(BeanEnv::baseCurrency());
    _rows.reserve(_order.size() + 64);
    walk(_order, 0);
    closeWalk();
}

// Marks the end of the last group as if another one followed, and notes the earlier values so that
// continueWith can take the marks back. A pack carries the flag on its own bill as well as on its
// row, so both are set and noted.
void AbsRangeBillList::closeWalk() {
    Walk& w = _walk;
    w.endMarks.clear();
    auto mark = [this, &w](qsizetype row) {
        BillListRow& r = _rows[size_t(row)];
        const bool isPack = r.bill && r.bill == w.pack;
        w.endMarks.push_back({row, r.isLastInGroup, isPack && w.pack->isLastInGroup});
        r.isLastInGroup = true;
        if (isPack) w.pack->isLastInGroup = true;
    };
    if (w.prevRow >= 0) mark(w.prevRow);
    if (w.packRow >= 0 && w.folded) mark(w.packRow);
}

// Handles the bills from index from on. The references below point into _walk, so the state
// outlives the call and a later page resumes where this one stopped. Rows are held by index
// because _rows may move its elements as it grows.
void AbsRangeBillList::walk(const std::vector<const Bill*>& order, size_t from) {
    Walk& st = _walk;
    const qint64 own = _account.id;
    const std::optional<QString>& conv = st.conv;
    const Bill*& previous = st.previous;
    AbsBillGroup*& group = st.group;
    bool& groupCollapsed = st.groupCollapsed;
    qsizetype& prevRow = st.prevRow;
    qsizetype& packRow = st.packRow;
    Bill*& pack = st.pack;
    bool& folded = st.folded;
    bool& newKeySeen = st.newKeySeen;
    const qsizetype oldEnd = from == 0 ? 0 : st.oldEnd;
    // On a full run oldEnd is 0 and nothing is recorded. When continuing, it notes the first
    // existing row whose content changes, such as a group head with new totals.
    auto touch = [&st, oldEnd](qsizetype row) {
        if (row < oldEnd && (st.firstTouched < 0 || row < st.firstTouched)) st.firstTouched = row;
    };
    auto markLast = [this, &pack](qsizetype row) {
        _rows[size_t(row)].isLastInGroup = true;
        if (_rows[size_t(row)].bill == pack) pack->isLastInGroup = true;
    };

    for (size_t at = from; at < order.size(); ++at) {
        const Bill& bill = *order[at];
        if (!isSameGroup(bill, previous)) {
            _groups.push_back(buildNewGroup(bill));
            group = _groups.back().get();
            groupCollapsed = false;
            if (collapsible) {
                const QString& key = group->getCollapseKey();
                auto state = collapseStates.constFind(key);
                if (state == collapseStates.constEnd()) {
                    // The first group without a stored state in a run opens; later ones follow
                    // collapseNewGroups. The choice is stored, so the next regrouping finds it
                    // again.
                    state = collapseStates.insert(key, newKeySeen ? collapseNewGroups : false);
                    newKeySeen = true;
                }
                groupCollapsed = *state;
            }
            // The previous group is closed before the new head is added. Its last row is either a
            // plain bill, held in prevRow, or a pack, when folded says that the last bill went
            // into one.
            if (prevRow >= 0) markLast(prevRow);
            if (packRow >= 0 && folded) markLast(packRow);
            st.groupRow = qsizetype(_rows.size());
            groupPositions.insert(dayKey(bill.time), int(_rows.size()));
            _rows.push_back({group, nullptr});
            prevRow = -1;
        }

        if (!groupCollapsed) {
            if (bill.type == Bill::BaoxiaoRecord) {
                // A record joins the latest pack only if both pack id and account match; otherwise
                // a new pack bill is made from its fields. Rows and _walk keep the pointer to it,
                // so _packs must not move its elements when it grows.
                if (!pack || pack->packId != bill.packId || pack->assetid != bill.assetid) {
                    Bill& p = _packs.emplace_back();
                    p.type = Bill::BaoxiaoPack;
                    p.packId = bill.packId;
                    p.userid = bill.userid;
                    p.time = bill.time;
                    p.updatetime = bill.updatetime;
                    p.assetid = bill.assetid;
                    p.descinfo = bill.descinfo;
                    p.status = Bill::Synced;
                    packRow = qsizetype(_rows.size());
                    _rows.push_back({nullptr, &p});
                    pack = &p;
                }
                touch(packRow);
                pack->addPackBill(bill);
                folded = true;
                // The last visible row is now the pack, so no plain bill may be marked as the end
                // of the group.
                prevRow = -1;
            } else {
                prevRow = qsizetype(_rows.size());
                _rows.push_back({nullptr, &bill});
                folded = false;
            }
        } else {
            prevRow = -1;
        }

        // Sums are made outside the collapse test, so a folded group shows the same totals as an
        // open one.
        const AccountBillValues x = accountBillValues(bill, own, conv);
        const StatSet& s = x.item.statSet;
        const double v = x.v, w = x.w;
        touch(st.groupRow);
        addStats(group->statSet, bill, s, v, w);
        addStats(statSet, bill, s, v, w);

        switch (bill.type) {
        case Bill::Spend: addCategoryStat(bill, s.pureSpend); break;
        case Bill::Income: addCategoryStat(bill, s.pureIncome); break;
        case Bill::Baoxiao:
            if (s.baoxiaoSpend > 0) addCategoryStat(bill, s.baoxiaoSpend);
            break;
        case Bill::InterestSpend:
        case Bill::InterestIncome: addCategoryStat(bill, w); break;
        default: break;
        }
        ++typeCounts[bill.type];
        if (loadTagStat) addTagStats(bill, s);

        previous = &bill;
    }
}

void AbsRangeBillList::addStats(StatSet& t, const Bill& bill, const StatSet& s, double v, double w) const {
    addAccountStats(t, bill, s, v, w, _account.id);
}

// Adds a single bill by the same two steps as walk, so sums made here agree with those of a list
// in the same account and currency.
void account_bill_stats::addBill(StatSet& target, const Bill& bill, qint64 accountId,
                                 const std::optional<QString>& currency) {
    const AccountBillValues x = accountBillValues(bill, accountId, currency);
    addAccountStats(target, bill, x.item.statSet, x.v, x.w, accountId);
}

namespace abs_range_bill_list_impl {

// General sums take a bill whatever its account, while most in and out sums need the account to be
// own. The debt types add w without that test. t is either a group's set or the whole list's.
void addAccountStats(StatSet& t, const Bill& bill, const StatSet& s, double v, double w, qint64 own) {
    switch (bill.type) {
    case Bill::Spend:
    case Bill::Income:
        if (s.pureSpend > 0) t.addPureSpend(s.pureSpend);
        if (s.pureIncome > 0) t.addPureIncome(s.pureIncome);
        if (s.refundIncome > 0) t.addRefundIncome(s.refundIncome);
        if (s.refundSpend > 0) t.addRefundSpend(s.refundSpend);
        if (bill.assetid == own) {
            if (bill.type == Bill::Spend)
                t.addSpendOut(v);
            else
                t.addIncomeIn(v);
        }
        break;
    case Bill::Baoxiao:
        t.addTotalBaoXiao(s.totalBaoXiao);
        if (bill.assetid == own) t.addBaoxiaoOut(s.baoxiaoWithRefund);
        if (s.baoxiaoSpend > 0) t.addBaoxiaoSpend(s.baoxiaoSpend);
        if (s.baoxiaoIncome > 0) t.addBaoxiaoIncome(s.baoxiaoIncome);
        if (s.refundIncome > 0) t.addRefundIncome(s.refundIncome);
        if (s.notBaoXiao > 0) t.addNotBaoXiao(s.notBaoXiao);
        if (s.hasBaoXiao > 0) t.addHasBaoXiao(s.hasBaoXiao);
        if (s.baoxiaoWithRefund > 0) t.addBaoxiaoWithRefund(s.baoxiaoWithRefund);
        // Covers the older reimbursed mark, which names the receiving account on the bill itself.
        // A negative baoxiaov means that no amount was recorded, so the whole bill counts.
        if (bill.extra && bill.extra->baoxiaoed == 1 && bill.getBaoxiaoAssetIdOld() == own)
            t.addBaoxiaoIn(bill.extra->baoxiaov >= 0 ? bill.extra->baoxiaov : bill.money);
        break;
    case Bill::Transfer:
    case Bill::Repayment: {
        const bool transfer = bill.type == Bill::Transfer;
        if (s.transferFee > 0) {
            t.addTransferFee(s.transferFee);
            if (bill.fromid == own) t.addTransferFeeOut(s.transferFee);
        }
        const double amount = transfer ? s.transfer : s.creditHuanKuan;
        // The paying side is tested first, so a transfer from an account to itself counts as
        // outgoing. The receiver gets the coupon on top: 100 with a coupon of 5 adds 100 to the
        // payer's outflow, or 105 to the receiver's inflow.
        if (bill.fromid == own) {
            if (transfer)
                t.addTransferOut(amount);
            else
                t.addCreditHuanKuanOut(amount);
        } else if (bill.targetid == own) {
            if (transfer)
                t.transferIn += amount + s.coupon;
            else
                t.addCreditHuanKuanIn(amount + s.coupon);
        }
        if (transfer)
            t.addTransfer(amount + s.coupon);
        else
            t.addCreditHuanKuan(amount + s.coupon);
        break;
    }
    case Bill::Refund:
        t.addRefund(s.refund);
        if (bill.assetid == own) t.addRefundIn(s.refund);
        break;
    case Bill::BaoxiaoRecord:
        t.addEDBaoxiao(s.edBaoxiao);
        if (bill.assetid == own) t.addBaoxiaoIn(s.edBaoxiao);
        break;
    case Bill::DebtReceive: t.addZhaiwuShouKuanIn(w); break;
    case Bill::DebtBorrow: t.addZhaiwuDebtIn(w); break;
    case Bill::DebtLend: t.addZhaiwuLoanOut(w); break;
    case Bill::DebtRepay: t.zhaiwuHuanKuanOut += w; break;
    case Bill::InterestSpend:
        if (w > 0) t.addZhaiwuLixiSpend(w);
        if (bill.getDebtAboutAssetId() == own) t.addZhaiwuLixiOutflow(w);
        break;
    case Bill::InterestIncome:
        if (w > 0) t.addZhaiwuLixiIncome(w);
        if (bill.getDebtAboutAssetId() == own) t.addZhaiwuLixiInflow(w);
        break;
    default: break;
    }
    // A counted bill's fee is an expense whatever its type, as in the statistics (a transfer's and
    // a repayment's above, with the paying account's share). A spend's outflow stays its amount,
    // as its account's balance moves by the amount alone.
    if (bill.type != Bill::Transfer && bill.type != Bill::Repayment && s.transferFee > 0)
        t.addTransferFee(s.transferFee);
    if (s.coupon > 0) t.addCoupon(s.coupon);
    t.setFlag(s.totalFlagBoth, s.totalFlagNotBudget, s.totalFlagNotCount);
    t.addImageCount(s.imageCount);
}

} // namespace abs_range_bill_list_impl

void AbsRangeBillList::addCategoryStat(const Bill& bill, double x) {
    if (!bill.category || x <= 0) return;
    // The bill's own category id goes first, then that of the category object, and -1 collects the
    // bills without either. Statistics are kept apart by bill type, so one category can appear
    // under several types.
    const qint64 cateId = bill.cateid.value_or(bill.category->id.value_or(-1));
    QMap<qint64, CategoryStat>& byCate = cateStats[bill.type];
    auto it = byCate.find(cateId);
    if (it == byCate.end()) it = byCate.insert(cateId, CategoryStat(bill.category));
    if (bill.isAllSpend() || bill.hasBaoxiaoedCompat())
        it->statSet.addPureSpend(x);
    else if (bill.isAllIncome())
        it->statSet.addPureIncome(x);
}

void AbsRangeBillList::addTagStats(const Bill& bill, const StatSet& s) {
    if (!bill.tagList() || bill.tagList()->isEmpty()) return;
    QMap<QString, TagStat>& byTag = tagStats[bill.type];
    for (const Tag& tag : *bill.tagList()) {
        auto it = byTag.find(tag.id);
        if (it == byTag.end()) it = byTag.insert(tag.id, TagStat(std::make_shared<const Tag>(tag)));
        // The whole item goes to each tag and is not divided: a spend of 30 with two tags hands 30
        // to both, so tag sums need not add up to the list's total.
        it->statSet.copy(s);
    }
}

// ---- the list kinds -------------------------------------------------------------------------

RangeBillListDay::RangeBillListDay(bool withTags, bool withYear)
    : AbsRangeBillList(nullptr, {}, std::nullopt, withTags), showYear(withYear) {}

bool RangeBillListDay::isSameGroup(const Bill& bill, const Bill* previous) {
    // The first bill has no predecessor and so opens a group. Both dates come from the two-day
    // cache.
    return previous && localDate(bill.time) == localDate(previous->time);
}

std::unique_ptr<AbsBillGroup> RangeBillListDay::buildNewGroup(const Bill& bill) {
    return std::make_unique<BillGroupDay>(bill.time, showYear);
}

namespace abs_range_bill_list_impl {
std::optional<QString> currencyOrBase(const BillListAccount& a) {
    // An empty currency text is treated like a missing one.
    return a.currency && !a.currency->isEmpty() ? a.currency : std::optional<QString>(BeanEnv::baseCurrency());
}
} // namespace abs_range_bill_list_impl

using namespace abs_range_bill_list_impl;

// a is copied rather than moved, because another argument tests it and the order in which
// arguments are evaluated is not fixed. Without an asset the list has no currency of its own and
// uses the base currency.
RangeBillListMonth::RangeBillListMonth(std::shared_ptr<const Asset> a, BillListAccount account, BillListOptions opts)
    : AbsRangeBillList(a, account, a ? currencyOrBase(account) : std::nullopt, opts.loadTagStat) {}

bool RangeBillListMonth::isSameGroup(const Bill& bill, const Bill* previous) {
    if (!previous) return false;
    // Keeps the limits of the previous bill's month, so most calls need two comparisons and no
    // date conversion. If previous lies on 15 March, the limits become the start and end of March,
    // and a bill of 2 March is in the same group.
    if (previous->time < _monthFirst || previous->time > _monthLast) {
        const QDate d = localDate(previous->time);
        if (d.isValid()) {
            _monthFirst = date_utils::startOfMonth(d.year(), d.month());
            _monthLast = date_utils::endOfMonth(d.year(), d.month());
        }
        if (!d.isValid() || previous->time < _monthFirst || previous->time > _monthLast) {
            // The range 1 to 0 contains no time, so the next call computes the limits again. This
            // pair is compared by year and month instead.
            _monthFirst = 1;
            _monthLast = 0;
            const QDate a = localDate(bill.time);
            return a.year() == d.year() && a.month() == d.month();
        }
    }
    return bill.time >= _monthFirst && bill.time <= _monthLast;
}

std::unique_ptr<AbsBillGroup> RangeBillListMonth::buildNewGroup(const Bill& bill) {
    return std::make_unique<BillGroupMonth>(bill.time, currency);
}

RangeBillListCredit::RangeBillListCredit(std::shared_ptr<const Asset> a, BillListAccount account)
    : AbsRangeBillList(std::move(a), account, currencyOrBase(account), false) {}

// A time of 0 means no date and gives -1 for both parts. cycleOf below does the same calculation
// through the list's day cache, but without this test, so its caller must rule out 0.
std::pair<int, int> RangeBillListCredit::getStartCreditMonth(qint64 t, int statedate, bool statein) {
    if (t == 0) return {-1, -1};
    const QDate d = local_time::dateOf(t);
    return credit_cycle::cycleOf(d.year(), d.month(), d.day(), statedate, statein);
}

std::pair<int, int> RangeBillListCredit::cycleOf(qint64 t, int statedate, bool statein) const {
    const QDate d = localDate(t);
    return credit_cycle::cycleOf(d.year(), d.month(), d.day(), statedate, statein);
}

bool RangeBillListCredit::isSameGroup(const Bill& bill, const Bill* previous) {
    // A bill without a time belongs to no cycle and stands in a group of its own.
    if (!previous || bill.time == 0 || previous->time == 0) return false;
    int day = 1;
    bool statein = false;
    if (_account.hasCredit) {
        // Without a usable statement day the cycle is taken from day 1; 0 and negative values are
        // raised to it.
        day = std::max(1, _account.statedate.value_or(1));
        statein = true;
    }
    return cycleOf(bill.time, day, statein) == cycleOf(previous->time, day, statein);
}

std::unique_ptr<AbsBillGroup> RangeBillListCredit::buildNewGroup(const Bill& bill) {
    return std::make_unique<BillGroupCredit>(bill.time, _account.statedate.value_or(1), true, currency);
}

RangeBillListDebt::RangeBillListDebt(std::shared_ptr<const Asset> a, BillListAccount account)
    : AbsRangeBillList(std::move(a), account, currencyOrBase(account), false) {}

std::unique_ptr<AbsBillGroup> RangeBillListDebt::buildNewGroup(const Bill&) {
    return std::make_unique<BillGroupDebt>(currency);
}

// Answers false once to make walk build the group, and true from then on. The answer depends on
// the call, not on the bills, so it must not be asked outside walk. Pages added by append join the
// same group, because continuing doesn't call reset.
bool RangeBillListSingleGroup::isSameGroup(const Bill&, const Bill*) {
    if (!_started) {
        _started = true;
        return false;
    }
    return true;
}

std::unique_ptr<AbsBillGroup> RangeBillListSingleGroup::buildNewGroup(const Bill&) {
    return std::make_unique<BillGroupSingle>(currency);
}

void RangeBillListSingleGroup::reset() {
    AbsRangeBillList::reset();
    // Without this, the next setup would be told that the first bill continues a group, and walk
    // would use a group pointer that was never set.
    _started = false;
}
