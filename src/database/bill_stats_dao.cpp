// Statistic sets of a period: the database sums the bills whose contribution is their bare amount,
// every other bill goes through BillStatItem.
#include "bean/stat/bill_stat_item.h"
#include "core/api_configs.h"
#include "core/database/sqlite_db.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_schema.h"
#include "utils/decimal.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>

#include <sqlite3.h>

#include <cmath>

namespace bill_stats_dao_impl {

using GroupKey = std::pair<int, qint64>; // type, category id (-2: none)

GroupKey keyOf(int type, const std::optional<qint64>& cateid) { return {type, cateid ? *cateid : -2}; }

// What the database summed, in whole cents, so that no rounding happens on the way.
struct PlainSums {
    qint64 spend = 0, income = 0, transfer = 0, repayment = 0, booked = 0, use = 0;
    int spendCount = 0, incomeCount = 0, transferCount = 0, repaymentCount = 0, bookedCount = 0, useCount = 0;

    void add(int type, qint64 all, qint64 positive, int positiveCount) {
        switch (type) {
        case Bill::Spend:
            spend += all;
            spendCount += positiveCount;
            booked += positive;
            bookedCount += positiveCount;
            use += positive;
            useCount += positiveCount;
            break;
        case Bill::Income:
            income += positive;
            incomeCount += positiveCount;
            booked += positive;
            bookedCount += positiveCount;
            break;
        case Bill::Transfer:
            transfer += all;
            transferCount += positiveCount;
            break;
        case Bill::Repayment:
            repayment += all;
            repaymentCount += positiveCount;
            break;
        default: break;
        }
    }
    // One plain addition per field, as the adders of StatSet do: the cents are exact, and the bills
    // summed one by one may hold parts of a cent (converted amounts, fees) that must not be rounded
    // away before the totals round once.
    void addTo(StatSet& s) const {
        if (spend || spendCount) s.pureSpend += double(spend) / 100.0;
        s.spendCount += spendCount;
        if (income) s.pureIncome += double(income) / 100.0;
        s.incomeCount += incomeCount;
        if (transfer || transferCount) s.transfer += double(transfer) / 100.0;
        s.transferCount += transferCount;
        if (repayment || repaymentCount) s.creditHuanKuan += double(repayment) / 100.0;
        s.creditHuanKuanCount += repaymentCount;
    }
};

} // namespace bill_stats_dao_impl

QString BillDao::plainBillCondition() { return DbSchema::plainBillCondition(); }

BillStats BillDao::statByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                              const BillStatOptions& o) const {
    using namespace bill_stats_dao_impl;
    QElapsedTimer timer;
    timer.start();
    BillStats out;
    QMap<GroupKey, BillCategorySum> groups;
    auto group = [&groups](int type, const std::optional<qint64>& cateid) -> BillCategorySum& {
        auto it = groups.find(keyOf(type, cateid));
        if (it == groups.end()) {
            it = groups.insert(keyOf(type, cateid), BillCategorySum{});
            it->type = type;
            it->cateid = cateid;
        }
        return *it;
    };

    const BillStatItem::Options itemOptions{.convertCurrency = o.convertCurrency};
    auto addBill = [&](const Bill& b) {
        const BillStatItem item = BillStatItem::fromBill2(b, o.forBudget, itemOptions);
        const StatSet& s = item.statSet;
        out.total.copy(s);
        ++out.bills;
        BillCategorySum& g = group(b.type, b.cateid);
        if (!g.category) g.category = b.category;
        g.statSet.copy(s);
        ++g.bills;
        double booked = 0;
        double use = 0;
        switch (b.type) {
        case Bill::Spend:
        case Bill::InterestSpend:
            booked = s.pureSpend;
            use = s.totalSpend();
            break;
        case Bill::Income:
        case Bill::InterestIncome: booked = s.pureIncome; break;
        case Bill::BaoXiao:
            booked = s.baoxiaoSpend;
            use = s.totalSpend();
            break;
        case Bill::Transfer:
        case Bill::Repayment: use = s.transferFee; break;
        default: break;
        }
        if (booked > 0) {
            g.booked += booked;
            ++g.bookedCount;
        }
        if (use > 0) {
            g.spendUse += use;
            ++g.spendUseCount;
        }
        if (b.isNotBudget()) {
            if (const double flagged = s.totalFlagBudget(); flagged != 0)
                out.flaggedNotBudget = Decimal::add(out.flaggedNotBudget, flagged);
        }
    };

    // A bill without currency values is in the base currency.
    const bool plainPasses = !o.currency || *o.currency == UserApiConfigs::getBaseCurrency();
    const QString plain = plainBillCondition();
    const BillFilter filter = currencyFilter({}, o.currency);
    CategoryDao categoryDao;
    QHash<qint64, std::shared_ptr<const Category>> categories;
    PlainSums plainTotal;
    QMap<GroupKey, PlainSums> plainGroups;

    for (qint64 bookId : bookIds) {
        QStringList wheres;
        QVariantList args;
        _timeWheres(userId, bookId, start, end, o.memberId, wheres, args);

        QStringList rest = wheres;
        if (o.sqlSums) rest << QStringLiteral("NOT ") + plain;
        _forEachBill(rest, args, {.whereEquals = false}, true, {.filter = filter}, addBill);

        if (!o.sqlSums || !plainPasses) continue;
        const QString where = TableAccess::generateWhereAndSQL(wheres + QStringList{plain}, false).value_or(QString());
        // Read from the covering index and added up here: a GROUP BY would sort every row first.
        zdb::Statement st = db().prepare(QStringLiteral("SELECT type, cateid, money FROM \"user_bill\" WHERE") + where);
        st.bindAll(args);
        sqlite3_stmt* h = st.handle();
        struct Sum {
            qint64 all = 0, positive = 0;
            int n = 0, positiveCount = 0;
        };
        QHash<GroupKey, Sum> sums;
        GroupKey lastKey{-1, -3};
        Sum* last = nullptr;
        while (st.step()) {
            const GroupKey key{sqlite3_column_int(h, 0),
                               sqlite3_column_type(h, 1) == SQLITE_NULL ? -2 : sqlite3_column_int64(h, 1)};
            if (!last || key != lastKey) {
                last = &sums[key];
                lastKey = key;
            }
            const qint64 cents = std::llround(sqlite3_column_double(h, 2) * 100.0);
            last->all += cents;
            ++last->n;
            if (cents > 0) {
                last->positive += cents;
                ++last->positiveCount;
            }
        }
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
            const int type = it.key().first;
            std::optional<qint64> cateid;
            if (it.key().second != -2) cateid = it.key().second;
            const Sum& sum = *it;

            BillCategorySum& g = group(type, cateid);
            if (!g.category && cateid) {
                auto cit = categories.constFind(*cateid);
                if (cit == categories.constEnd()) {
                    std::shared_ptr<const Category> c;
                    if (const auto row = categoryDao.findItemById(*cateid);
                        row && !row->empty() && row->contains("id")) {
                        if (auto parsed = Category::fromJson(*row))
                            c = std::make_shared<const Category>(std::move(*parsed));
                    }
                    cit = categories.insert(*cateid, c);
                }
                g.category = cit.value();
            }
            g.bills += sum.n;
            out.bills += sum.n;
            plainTotal.add(type, sum.all, sum.positive, sum.positiveCount);
            plainGroups[it.key()].add(type, sum.all, sum.positive, sum.positiveCount);
        }
    }
    plainTotal.addTo(out.total);
    for (auto it = plainGroups.constBegin(); it != plainGroups.constEnd(); ++it) {
        BillCategorySum& g = groups[it.key()];
        it->addTo(g.statSet);
        if (it->booked || it->bookedCount) g.booked += double(it->booked) / 100.0;
        g.bookedCount += it->bookedCount;
        if (it->use || it->useCount) g.spendUse += double(it->use) / 100.0;
        g.spendUseCount += it->useCount;
    }
    out.categories = groups.values();
    qCDebug(lcDb) << "database:" << out.bills << "bills summed in" << timer.elapsed() << "ms";
    return out;
}
