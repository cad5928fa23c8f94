#include "assetrecord/assetline/asset_line_presenter.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_group.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "database/asset_snapshot_dao.h"
#include "database/bill_dao.h"
#include "ui/currency/currency_convertor_logic.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/money.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

namespace asset_line_presenter_impl {

std::pair<int, int> localMonth(qint64 timeInSec) {
    const QDate d = QDateTime::fromSecsSinceEpoch(timeInSec).date();
    return {d.year(), d.month()};
}

// The month flow: money in minus money out of the list's asset.
double flowOf(const StatSet& t) {
    const double in = t.incomeIn + t.baoxiaoIn + t.refundIn + t.transferIn + t.creditHuanKuanIn + t.zhaiwuShouKuanIn +
                      t.zhaiwuLixiInflow + t.zhaiwuDebtIn;
    const double out = t.spendOut + t.baoxiaoOut + t.transferOut + t.transferFeeOut + t.creditHuanKuanOut +
                       t.zhaiwuLoanOut + t.zhaiwuHuanKuanOut + t.zhaiwuLixiOutflow;
    return Decimal::sub(in, out);
}

bool endedDebt(const Asset& a) {
    return a.type == Asset::DebtLoan && a.status == Asset::Finished && a.extra && a.extra->ftime && *a.extra->ftime > 0;
}

} // namespace asset_line_presenter_impl

using namespace asset_line_presenter_impl;

QString AssetLinePresenterImpl::_getMapKey(int year, int month) {
    return QString::number(year) + QLatin1Char('_') + QString::number(month);
}

QString AssetLinePresenterImpl::mapKeyOf(qint64 timeInSec) {
    const auto [y, m] = localMonth(timeInSec);
    return _getMapKey(y, m);
}

QList<SnapshotPtr> AssetLinePresenterImpl::getSnapListOfAsset(const CurrencyPriceMap& prices,
                                                              const std::shared_ptr<const Asset>& asset,
                                                              const DateFilter& from, const DateFilter& to) const {
    if (!asset) return {};
    const QString uid = AccountManager::instance().getLoginUserId();
    const QList<Bill> bills = BillDao().listByAsset(uid, asset->id);
    const QList<AssetSnapshot> stored = AssetSnapshotDao().loadByAsset(uid, *asset, Clock::nowSeconds());
    return _convertSnapshots(prices, asset, stored, bills, from, to);
}

QList<SnapshotPtr> AssetLinePresenterImpl::_convertSnapshots(const CurrencyPriceMap& prices,
                                                             const std::shared_ptr<const Asset>& asset,
                                                             const QList<AssetSnapshot>& stored,
                                                             const QList<Bill>& bills, const DateFilter& from,
                                                             const DateFilter& to) {
    QList<SnapshotPtr> result;
    if (!asset) return result;
    const Asset& a = *asset;
    QHash<QString, SnapshotPtr> storedByMonth;
    for (const AssetSnapshot& s : stored) {
        auto copy = std::make_shared<AssetSnapshot>(s);
        if (!copy->asset) copy->asset = asset;
        storedByMonth.insert(mapKeyOf(s.time), copy);
    }
    const qint64 createTime = a.createtime;
    const double initMoney = a.extra && a.extra->initmoney ? *a.extra->initmoney : 0.0;

    QHash<QString, double> flows;
    qint64 firstBillTime = 0;
    if (!bills.isEmpty()) {
        RangeBillListMonth list(asset);
        list.refresh(bills);
        for (int i = list.size() - 1; i >= 0; --i) {
            const BillListRow& row = list.item(i);
            if (!row.isGroup()) continue;
            const auto* group = static_cast<const BillGroupMonth*>(row.group);
            if (firstBillTime == 0) firstBillTime = group->time;
            flows.insert(mapKeyOf(group->time), flowOf(group->statSet));
        }
        // The oldest group carries its newest bill's time; the start month is what counts.
    }
    const qint64 start = firstBillTime > 0 && firstBillTime < createTime ? firstBillTime : createTime;
    const auto [startYear, startMonth] = localMonth(start);

    int endYear = to.year, endMonth = to.month;
    if (endedDebt(a) && *a.extra->ftime < date_utils::endOfMonth(to.year, to.month)) {
        const auto [fy, fm] = localMonth(*a.extra->ftime);
        endYear = fy;
        endMonth = fm;
    }
    const bool base = a.currencyOrBase() == UserApiConfigs::getBaseCurrency();
    const QString code = a.currencyOrBase();
    const int fromKey = from.year * 12 + from.month;

    double running = 0;
    for (int y = startYear; y <= endYear; ++y) {
        const int m0 = y == startYear ? startMonth : 1;
        const int m1 = y == endYear ? endMonth : 12;
        for (int m = m0; m <= m1; ++m) {
            const QString key = _getMapKey(y, m);
            double f = flows.value(key, 0.0);
            if (date_utils::isInMonth(y, m, createTime) == 0) f = Decimal::add(f, initMoney);
            const auto storedIt = storedByMonth.constFind(key);
            const bool hasStored = storedIt != storedByMonth.constEnd();
            if (!hasStored)
                running = Decimal::add(running, f);
            else
                running = (*storedIt)->value;
            std::optional<double> inBase;
            if (!base) inBase = CurrencyConvertor::convertMoneyToBase(&prices, {{code, running}});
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
                s->isComputed = true;
                result.append(s);
            }
        }
    }
    return result;
}

namespace asset_line {

std::pair<int, int> defaultYears() {
    const int year = Clock::now().date().year();
    return {year - 4, year};
}

QList<SnapshotPtr> loadLineData(const Asset& asset, int firstYear, int lastYear) {
    const QDate today = Clock::now().date();
    const bool current = lastYear == today.year();
    DateFilter to;
    if (current) {
        const QDate previous = QDate(today.year(), today.month(), 1).addMonths(-1);
        to.setMonthFilter(previous.year(), previous.month());
    } else {
        to.setMonthFilter(lastYear, 12);
    }
    DateFilter from;
    from.setMonthFilter(firstYear, 1);
    auto shared = std::make_shared<const Asset>(asset);
    const CurrencyPriceMap prices =
        asset.isBaseCurrency() ? CurrencyPriceMap() : CurrencyConvertor::loadCurrencyMap({asset});
    QList<SnapshotPtr> line = AssetLinePresenterImpl().getSnapListOfAsset(prices, shared, from, to);
    if (endedDebt(asset)) {
        const auto [fy, fm] = localMonth(*asset.extra->ftime);
        if (fy * 12 + fm < to.year * 12 + to.month) return line;
    }
    if (current) line.append(std::make_shared<AssetSnapshot>(AssetSnapshot::newRealtimeSnap(shared)));
    return line;
}

} // namespace asset_line
