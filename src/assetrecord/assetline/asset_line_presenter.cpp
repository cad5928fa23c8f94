/*
 * Computes the month-by-month balance line of an asset from its bills and its stored snapshots.
 * FlowCounter turns bills into sums per asset and month, monthFlowsOf feeds it from the database
 * or from a given list, and _lineOf walks the months, carrying a running balance that a stored
 * snapshot overrides. loadLineData chooses the range of years and, for the current year, adds a
 * realtime point at the end. Months follow local time throughout, so bills, snapshots and range
 * ends fall into the same month groups.
 */
#include "assetrecord/assetline/asset_line_presenter.h"

#include "bean/bean_env.h"
#include "bean/billlist/account_bill_stats.h"
#include "bean/stat/stat_set.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "ui/parts/currency/currency_convertor_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"
#include "utils/money.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace asset_line_presenter_impl {

std::pair<int, int> localMonth(qint64 timeInSec) {
    const QDate d = local_time::dateOf(timeInSec);
    return {d.year(), d.month()};
}

// True only when a finish time is present and positive, so callers may dereference extra->ftime
// after it without further checks.
bool endedDebt(const Asset& a) {
    return a.type == Asset::DebtLoan && a.status == Asset::Finished && a.extra && a.extra->ftime && *a.extra->ftime > 0;
}

// Numbers months without gaps across years: December 2023 is 24287 and January 2024 is 24288. The
// fromKey of _lineOf counts months from 1 and is therefore one higher; the two must not be mixed.
int monthIndex(int year, int month) { return year * 12 + (month - 1); }

// The sixteen flow sums of an account's month, in the order flowOf adds them.
using FlowSums = std::array<double, 16>;

// Fields 0 to 7 are money in and 8 to 15 money out. Changing the order of the additions can change
// the last digits of the double sums.
double flowOf(const FlowSums& f) {
    const double in = f[0] + f[1] + f[2] + f[3] + f[4] + f[5] + f[6] + f[7];
    const double out = f[8] + f[9] + f[10] + f[11] + f[12] + f[13] + f[14] + f[15];
    return Decimal::sub(in, out);
}

// The position decides the sign in flowOf: eight inflows first, then eight outflows. A field moved
// across that border would count the wrong way.
FlowSums flowSumsOf(const StatSet& t) {
    return {t.incomeIn,          t.baoxiaoIn,        t.refundIn,          t.transferIn,
            t.creditHuanKuanIn,  t.zhaiwuShouKuanIn, t.zhaiwuLixiInflow,  t.zhaiwuDebtIn,
            t.spendOut,          t.baoxiaoOut,       t.transferOut,       t.transferFeeOut,
            t.creditHuanKuanOut, t.zhaiwuLoanOut,    t.zhaiwuHuanKuanOut, t.zhaiwuLixiOutflow};
}

// Sums the bills of several assets per asset and local month, as each asset's month-grouped
// bill list sums its groups. Bills may come in any order: what each adds is kept and added up
// newest first (time, pack, id), the order of the list, so every double sum is the same.
class FlowCounter {
public:
    // Gives each asset a slot, an index into _sums; an index stays valid while the vector grows,
    // where a pointer would not. An asset with no currency or an empty one is counted in the
    // account's base currency.
    FlowCounter(const QList<const Asset*>& assets, const QString& accountBase) {
        for (const Asset* a : assets) {
            _slots.insert(a->id, int(_sums.size()));
            Sums& s = _sums.emplace_back();
            s.id = a->id;
            s.currency = a->currency && !a->currency->isEmpty() ? a->currency : std::optional<QString>(accountBase);
        }
    }

    // One bill can touch up to three assets, and each one being counted gets its own parts. All
    // bills must be added before the first take(), because finish() sorts and sums only once.
    void add(const Bill& bill) {
        const qint64 ids[] = {bill.assetid, bill.fromid, bill.targetid};
        for (int i = 0; i < 3; ++i) {
            const qint64 id = ids[i];
            // An asset named twice in a bill is handled once: ids 5, 5, 8 are worked through as 5
            // and 8.
            if ((i > 0 && id == ids[0]) || (i > 1 && id == ids[1])) continue;
            const auto slot = _slots.constFind(id);
            if (slot == _slots.constEnd()) continue;
            // A fresh set for each bill and asset isolates what this bill adds to each field, so
            // the adding up can wait until the order is known.
            StatSet one;
            account_bill_stats::addBill(one, bill, id, _sums[size_t(*slot)].currency);
            const FlowSums f = flowSumsOf(one);
            // A bill that moves nothing still opens its month.
            _parts.push_back({bill.time, bill.packId, bill.id, *slot, -1, 0.0});
            for (int k = 0; k < int(f.size()); ++k)
                if (f[size_t(k)] != 0) _parts.push_back({bill.time, bill.packId, bill.id, *slot, k, f[size_t(k)]});
        }
    }

    // The first call sorts and sums everything; later calls only read. An id that was not given to
    // the constructor yields an empty result.
    AssetMonthFlows take(qint64 assetId) {
        finish();
        AssetMonthFlows out;
        const auto slot = _slots.constFind(assetId);
        if (slot == _slots.constEnd()) return out;
        const Sums& s = _sums[size_t(*slot)];
        out.firstBillTime = s.firstBillTime;
        out.flows.reserve(s.months.size());
        for (auto m = s.months.constBegin(); m != s.months.constEnd(); ++m)
            out.flows.insert(m.key(), flowOf(m.value()));
        return out;
    }

private:
    // One non-zero field of one bill for one asset, with the sort keys beside it so that the bill
    // itself need not be kept.
    struct Part {
        qint64 time, packId, id;
        int slot;
        int field; // -1: only the month
        double value;
    };
    // oldest starts at the largest int, so the first month met is taken as the oldest. For bills
    // on 20 and 3 March, with none earlier, firstBillTime is that of 20 March: the newest bill of
    // the oldest month.
    struct Sums {
        qint64 id = -1;
        std::optional<QString> currency;
        QHash<int, FlowSums> months;
        int oldest = std::numeric_limits<int>::max();
        qint64 firstBillTime = 0;
    };

    void finish() {
        if (_finished) return;
        _finished = true;
        // Stable, so parts with equal keys keep the order in which add() made them.
        std::stable_sort(_parts.begin(), _parts.end(), [](const Part& a, const Part& b) {
            if (a.time != b.time) return a.time > b.time;
            if (a.packId != b.packId) return a.packId > b.packId;
            return a.id > b.id;
        });
        for (const Part& p : _parts) {
            Sums& s = _sums[size_t(p.slot)];
            const int month = monthOf(p.time);
            auto it = s.months.find(month);
            // New months start with sixteen zeros; a part with field -1 stops there, which leaves
            // a month with a flow of 0.
            if (it == s.months.end()) it = s.months.insert(month, FlowSums{});
            if (p.field >= 0) (*it)[size_t(p.field)] += p.value;
            // Newest first: the first bill met in an older month is that month group's time.
            if (month < s.oldest) {
                s.oldest = month;
                s.firstBillTime = p.time;
            }
        }
        _parts.clear();
        _parts.shrink_to_fit();
    }

    // Remembers the bounds of the last month found. The parts arrive sorted by time, so neighbours
    // mostly share a month and the date conversion is skipped for them.
    int monthOf(qint64 t) {
        if (t < _first || t > _last) {
            const QDate d = local_time::dateOf(t);
            _month = monthIndex(d.year(), d.month());
            _first = date_utils::startOfMonth(d.year(), d.month());
            _last = date_utils::endOfMonth(d.year(), d.month());
            if (t < _first || t > _last) { // a time the month bounds do not hold: ask again next time
                _first = 1;
                _last = 0;
            }
        }
        return _month;
    }

    QHash<qint64, int> _slots;
    std::vector<Sums> _sums;
    std::vector<Part> _parts;
    bool _finished = false;
    // An empty range: no time lies within 1 to 0, so the first call of monthOf computes its month.
    qint64 _first = 1, _last = 0;
    int _month = 0;
};

} // namespace asset_line_presenter_impl

using namespace asset_line_presenter_impl;

// The month is not padded, so March 2024 is "2024_3". Stored snapshots are filed and looked up
// under this same form.
QString AssetLinePresenterImpl::_getMapKey(int year, int month) {
    return QString::number(year) + QLatin1Char('_') + QString::number(month);
}

QString AssetLinePresenterImpl::mapKeyOf(qint64 timeInSec) {
    const auto [y, m] = localMonth(timeInSec);
    return _getMapKey(y, m);
}

CurrencyBases CurrencyBases::current() { return {UserApiConfigs::getBaseCurrency(), BeanEnv::baseCurrency()}; }

QHash<qint64, AssetMonthFlows> AssetLinePresenterImpl::monthFlowsOf(const QList<const Asset*>& assets) {
    return monthFlowsOf(AccountManager::instance().getLoginUserId(), BeanEnv::baseCurrency(), assets);
}

// Reads the bills of all the assets in one pass rather than one query per asset. Each asset given
// gets an entry, even if it has no bills; an empty list returns before the database is touched.
QHash<qint64, AssetMonthFlows> AssetLinePresenterImpl::monthFlowsOf(const QString& userId, const QString& accountBase,
                                                                    const QList<const Asset*>& assets) {
    QHash<qint64, AssetMonthFlows> result;
    if (assets.isEmpty()) return result;
    FlowCounter counter(assets, accountBase);
    QList<qint64> ids;
    for (const Asset* a : assets)
        ids << a->id;
    BillDao().forEachByAssets(userId, ids, [&counter](const Bill& b) { counter.add(b); });
    for (qint64 id : ids)
        result.insert(id, counter.take(id));
    return result;
}

// The same counting for bills already in memory; they may come in any order, as the counter sorts
// them.
AssetMonthFlows AssetLinePresenterImpl::monthFlowsOf(const Asset& asset, const QList<Bill>& bills) {
    FlowCounter counter({&asset}, BeanEnv::baseCurrency());
    for (const Bill& b : bills)
        counter.add(b);
    return counter.take(asset.id);
}

// Gathers the signed-in user's flows and the snapshots stored up to now, then leaves the line to
// _lineOf. A null asset gives an empty list.
QList<SnapshotPtr> AssetLinePresenterImpl::getSnapListOfAsset(const CurrencyPriceMap& prices,
                                                              const std::shared_ptr<const Asset>& asset,
                                                              const DateFilter& from, const DateFilter& to) const {
    if (!asset) return {};
    const QString uid = AccountManager::instance().getLoginUserId();
    const AssetMonthFlows flows = monthFlowsOf({asset.get()}).value(asset->id);
    const QList<AssetSnapshot> stored = AssetSnapshotDao().loadByAsset(uid, *asset, Clock::nowSeconds());
    return _lineOf(prices, asset, stored, flows, from, to);
}

QList<SnapshotPtr> AssetLinePresenterImpl::_convertSnapshots(const CurrencyPriceMap& prices,
                                                             const std::shared_ptr<const Asset>& asset,
                                                             const QList<AssetSnapshot>& stored,
                                                             const QList<Bill>& bills, const DateFilter& from,
                                                             const DateFilter& to) {
    if (!asset) return {};
    return _lineOf(prices, asset, stored, monthFlowsOf(*asset, bills), from, to);
}

QList<SnapshotPtr> AssetLinePresenterImpl::_lineOf(const CurrencyPriceMap& prices,
                                                   const std::shared_ptr<const Asset>& asset,
                                                   const QList<AssetSnapshot>& stored, const AssetMonthFlows& flows,
                                                   const DateFilter& from, const DateFilter& to) {
    return _lineOf(prices, asset, stored, flows, from, to, CurrencyBases::current());
}

// Walks every month from the asset's start to the end of the range and returns one snapshot per
// month from the "from" month on. The bases are passed in, so this overload reads no current
// settings for them. A range that ends before the asset starts gives an empty list.
QList<SnapshotPtr> AssetLinePresenterImpl::_lineOf(const CurrencyPriceMap& prices,
                                                   const std::shared_ptr<const Asset>& asset,
                                                   const QList<AssetSnapshot>& stored, const AssetMonthFlows& flows,
                                                   const DateFilter& from, const DateFilter& to,
                                                   const CurrencyBases& bases) {
    QList<SnapshotPtr> result;
    if (!asset) return result;
    const Asset& a = *asset;
    QHash<QString, SnapshotPtr> storedByMonth;
    for (const AssetSnapshot& s : stored) {
        // Copied because valueInBase and diff are set on it below, and the caller's list must stay
        // as it was.
        auto copy = std::make_shared<AssetSnapshot>(s);
        if (!copy->asset) copy->asset = asset;
        // If two stored snapshots fall in one month, the later one in the list replaces the
        // earlier.
        storedByMonth.insert(mapKeyOf(s.time), copy);
    }
    const qint64 createTime = a.createtime;
    const double initMoney = a.extra && a.extra->initmoney ? *a.extra->initmoney : 0.0;

    const qint64 firstBillTime = flows.firstBillTime;
    // Bills may be dated before the asset was created, and the line then starts with them. Only
    // the month of start matters, so it does no harm that firstBillTime is not the very first bill
    // of its month.
    const qint64 start = firstBillTime > 0 && firstBillTime < createTime ? firstBillTime : createTime;
    const auto [startYear, startMonth] = localMonth(start);
    int endYear = to.year, endMonth = to.month;
    // A finished debt has no points after the month it was finished in, even if the range goes on.
    if (endedDebt(a) && *a.extra->ftime < date_utils::endOfMonth(to.year, to.month)) {
        const auto [fy, fm] = localMonth(*a.extra->ftime);
        endYear = fy;
        endMonth = fm;
    }
    // An asset without a currency is taken to be in the account's. Whether amounts need converting
    // is decided against the base currency of the settings instead.
    const QString code = a.currency ? *a.currency : bases.account;
    const bool base = code == bases.setting;
    const int fromKey = from.year * 12 + from.month;

    double running = 0;
    for (int y = startYear; y <= endYear; ++y) {
        const int m0 = y == startYear ? startMonth : 1;
        const int m1 = y == endYear ? endMonth : 12;
        for (int m = m0; m <= m1; ++m) {
            const QString key = _getMapKey(y, m);
            double f = flows.flows.value(monthIndex(y, m), 0.0);
            // isInMonth gives 0 for a time inside the month. The opening money thus enters once,
            // in the month of creation, and shows in that month's diff as well.
            if (date_utils::isInMonth(y, m, createTime) == 0) f = Decimal::add(f, initMoney);
            const auto storedIt = storedByMonth.constFind(key);
            const bool hasStored = storedIt != storedByMonth.constEnd();
            // A stored value replaces the computed balance and later months build on it. With 300
            // carried over and a flow of 50, the month gives 350; if 320 is stored, it gives 320,
            // and a flow of 10 next month makes 330. The diff stays 50 either way.
            if (!hasStored)
                running = Decimal::add(running, f);
            else
                running = (*storedIt)->value;
            std::optional<double> inBase;
            if (!base) inBase = CurrencyConvertor::convertMoneyToBase(&prices, {{code, running}}, bases.setting);
            // Tested only after the balance is updated: earlier months are left out of the result,
            // but their flows must be in the first point shown.
            if (y * 12 + m < fromKey) continue;
            if (hasStored) {
                const SnapshotPtr& s = *storedIt;
                s->valueInBase = inBase;
                s->diff = f;
                result.append(s);
            } else {
                auto s = std::make_shared<AssetSnapshot>();
                s->time = AssetSnapshot::getDataTimeInSec(y, m);
                s->dataid = AssetSnapshot::newDataId(a, s->time);
                s->assetid = a.id;
                s->userid = a.userid;
                s->value = running;
                s->asset = asset;
                s->diff = f;
                s->valueInBase = inBase;
                // Marks a point worked out from flows, as opposed to one that was stored.
                s->isComputed = true;
                result.append(s);
            }
        }
    }
    return result;
}

namespace asset_line {

// Five years with both ends included: in 2024 this gives 2020 to 2024.
std::pair<int, int> defaultYears() {
    const int year = Clock::now().date().year();
    return {year - 4, year};
}

// For the current year the monthly points stop at the previous month, and the running month is
// shown by a realtime snapshot instead. For another last year the line runs to its December and
// gets no realtime point.
QList<SnapshotPtr> loadLineData(const Asset& asset, int firstYear, int lastYear) {
    const QDate today = Clock::now().date();
    const bool current = lastYear == today.year();
    DateFilter to;
    if (current) {
        // Counting from the first of the month avoids any clamping of the day; in January it lands
        // in December of the year before.
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        to.setMonthFilter(previous.year(), previous.month());
    } else {
        to.setMonthFilter(lastYear, 12);
    }
    DateFilter from;
    from.setMonthFilter(firstYear, 1);
    // A copy of its own, which the snapshots share, so the line can outlive the caller's asset.
    auto shared = std::make_shared<const Asset>(asset);
    const CurrencyPriceMap prices =
        asset.isBaseCurrency() ? CurrencyPriceMap() : CurrencyConvertor::loadCurrencyMap({asset});
    QList<SnapshotPtr> line = AssetLinePresenterImpl().getSnapListOfAsset(prices, shared, from, to);
    // A debt finished before the last month of the range ends there, so no realtime point follows:
    // with a range to May and a finish in March, the line stops at March.
    if (endedDebt(asset)) {
        const auto [fy, fm] = localMonth(*asset.extra->ftime);
        if (fy * 12 + fm < to.year * 12 + to.month) return line;
    }
    if (current) line.append(std::make_shared<AssetSnapshot>(AssetSnapshot::newRealtimeSnap(shared)));
    return line;
}

} // namespace asset_line
