// Statistic sets of a period: the database sums the bills whose contribution is their bare amount,
// every other bill goes through BillStatItem.
#include "bean/stat/bill_stat_item.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_schema.h"
#include "utils/database/row_visit.h"
#include "utils/database/sqlite_db.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/local_time.h"
#include "utils/log_categories.h"
#include "utils/money_display_config.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMap>
#include <QtCore/QSet>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace bill_stats_dao_impl {

using GroupKey = std::pair<int, qint64>; // type, category id (-2: none)

// An absent category becomes -2, which sorts ahead of -1 and the ids from 0 up, so the bills
// without a category come first within their type.
GroupKey keyOf(int type, const std::optional<qint64>& cateid) { return {type, cateid ? *cateid : -2}; }

// What the database summed, in whole cents, so that no rounding happens on the way.
struct PlainSums {
    // All amounts are cents; the counts take only bills whose amount is above 0.
    qint64 spend = 0, income = 0, transfer = 0, repayment = 0, booked = 0, use = 0;
    int spendCount = 0, incomeCount = 0, transferCount = 0, repaymentCount = 0, bookedCount = 0, useCount = 0;

    // Takes a group's sums, or one bill as a group of one. all is the sum with negative amounts,
    // positive the sum of those above 0. Spends of 12.50 and -2.00 give all 1050, positive 1250
    // and count 1: pureSpend becomes 10.50, while booked and use become 12.50.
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
            // Unlike a spend, an income takes the positive sum even for its main total, so a
            // negative income changes neither sum nor count.
            income += positive;
            incomeCount += positiveCount;
            booked += positive;
            bookedCount += positiveCount;
            break;
        case Bill::Transfer:
            // Transfers and repayments add nothing to booked or use: StatAdder counts only their
            // fee as budget use, never the amount moved.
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
        // Sum and count are tested apart because either can be 0 alone: a single spend of -2.00
        // has count 0 but still takes 2.00 off pureSpend.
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

// The database's sums of plain bills per type and category id (-2: none): a table for the types
// 0 to 3 and the usual small ids, a hash for the others.
class PlainRowSums {
public:
    struct Sum {
        qint64 all = 0, positive = 0;
        int n = 0, positiveCount = 0;
    };
    // The slot is type * 1026 + id + 2: type 2 with category 5 lands in 2 * 1026 + 7 = 2059.
    // Negative types, types from 4 and ids outside -2 to 1023 go to the hash. Finish with the
    // returned reference before the next call, since an insert into the hash can move its entries.
    Sum& at(int type, qint64 cateid) {
        if (type >= 0 && type < kTypes && cateid >= -2 && cateid < kIds - 2) {
            // Sized in one go at the first hit, so a book without such bills allocates no table.
            if (_table.empty()) _table.resize(size_t(kTypes * kIds));
            return _table[size_t(type * kIds + cateid + 2)];
        }
        return _other[{type, cateid}];
    }
    // Each key with at least one bill.
    template <class F>
    void forEach(F&& f) const {
        for (size_t i = 0; i < _table.size(); ++i) {
            // Turns the slot back into its key: 2059 / 1026 is type 2, and the remainder 7 less 2
            // is category 5. The test is on n, not on the sums, so a group whose amounts are zero
            // or cancel out is still reported.
            if (_table[i].n) f(GroupKey{int(i / kIds), qint64(i % kIds) - 2}, _table[i]);
        }
        for (auto it = _other.constBegin(); it != _other.constEnd(); ++it)
            f(it.key(), *it);
    }

private:
    static constexpr int kTypes = 4;
    // Covers the ids -2 to 1023, shifted by 2 to start at slot 0.
    static constexpr qint64 kIds = 1026;
    std::vector<Sum> _table;
    QHash<GroupKey, Sum> _other;
};

} // namespace bill_stats_dao_impl

QString BillDao::plainBillCondition() { return DbSchema::plainBillCondition(); }

namespace bill_stats_dao_impl {

// Sums bills one at a time through BillStatItem, per type and category.
class StatAdder {
public:
    // Keeps references to both arguments, so the result and the options must outlive the adder.
    StatAdder(BillStats& out, const BillStatOptions& o) : _out(out), _o(o) {}

    // Finds or creates the group and stamps it with its type and category. The map is ordered by
    // key, which gives the finished category list its order.
    BillCategorySum& group(int type, const std::optional<qint64>& cateid) {
        auto it = groups.find(keyOf(type, cateid));
        if (it == groups.end()) {
            it = groups.insert(keyOf(type, cateid), BillCategorySum{});
            it->type = type;
            it->cateid = cateid;
        }
        return *it;
    }

    void add(const Bill& b) {
        // The item applies the budget mode and the target currency, so everything read from its
        // set below is already in that currency.
        const BillStatItem item = BillStatItem::fromBill2(b, _o.forBudget, {.convertCurrency = _o.convertCurrency});
        const StatSet& s = item.statSet;
        _out.total.copy(s);
        ++_out.bills;
        BillCategorySum& g = group(b.type, b.cateid);
        // The first bill that carries a category supplies the group's; later ones do not replace
        // it.
        if (!g.category) g.category = b.category;
        g.statSet.copy(s);
        ++g.bills;
        double booked = 0;
        double use = 0;
        // booked is the amount a category row shows, use is what counts against a budget, and they
        // can differ for one bill: a transfer of 100 with a fee of 2 books nothing and uses 2.
        // Types not listed add to the total and the group's set but to neither of these.
        switch (b.type) {
        case Bill::Spend:
        case Bill::InterestSpend:
            booked = s.pureSpend;
            use = s.totalSpend();
            break;
        case Bill::Income:
        case Bill::InterestIncome: booked = s.pureIncome; break;
        case Bill::Baoxiao:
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
        // Gathered only for the whole result, not per group.
        if (b.isNotBudget()) {
            if (const double flagged = s.totalFlagBudget(); flagged != 0)
                _out.flaggedNotBudget = Decimal::add(_out.flaggedNotBudget, flagged);
        }
    }

    QMap<GroupKey, BillCategorySum> groups;

private:
    BillStats& _out;
    const BillStatOptions& _o;
};

} // namespace bill_stats_dao_impl

// Makes the same sets as statByTime without reading the bills. The member, which statByTime passes
// on to its query, is tested here bill by bill.
BillStats BillDao::statOfBills(const QList<Bill>& bills, const BillStatOptions& o) const {
    BillStats out;
    bill_stats_dao_impl::StatAdder adder(out, o);
    const BillFilter filter = currencyFilter({}, o.currency);
    for (const Bill& b : bills) {
        if (o.memberId && b.userid != *o.memberId) continue;
        if (filter) {
            // The filter takes a changeable bill, so it gets a copy and the caller's list stays as
            // it was.
            Bill copy = b;
            if (!filter(copy)) continue;
        }
        adder.add(b);
    }
    out.categories = adder.groups.values();
    return out;
}

// Reads each book twice with opposite conditions: bills that are not plain go one by one through
// the adder, plain ones are summed in cents during a scan. Both halves meet in the adder's groups.
// The plain condition must come out true or false for every row, since a row where it gave NULL
// would be in neither read.
BillStats BillDao::statByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                              const BillStatOptions& o) const {
    using namespace bill_stats_dao_impl;
    QElapsedTimer timer;
    timer.start();
    BillStats out;
    StatAdder adder(out, o);
    QMap<GroupKey, BillCategorySum>& groups = adder.groups;
    auto group = [&adder](int type, const std::optional<qint64>& cateid) -> BillCategorySum& {
        return adder.group(type, cateid);
    };
    auto addBill = [&adder](const Bill& b) { adder.add(b); };

    // A bill without currency values is in the base currency.
    const bool plainPasses = !o.currency || *o.currency == MoneyDisplayConfig::baseCurrency();
    const QString plain = plainBillCondition();
    const BillFilter filter = currencyFilter({}, o.currency);
    CategoryDao categoryDao;
    // Shared by all books, so a category used in several of them is looked up once.
    QHash<qint64, std::shared_ptr<const Category>> categories;
    PlainSums plainTotal;
    QMap<GroupKey, PlainSums> plainGroups;

    for (qint64 bookId : bookIds) {
        QStringList wheres;
        QVariantList args;
        _timeWheres(userId, bookId, start, end, o.memberId, wheres, args);

        QStringList rest = wheres;
        // With sqlSums off nothing is excluded here, so this read covers the plain bills too and
        // the scan below is skipped.
        if (o.sqlSums) rest << QStringLiteral("NOT ") + plain;
        _forEachBill(rest, args, {.whereEquals = false}, true, {.filter = filter}, addBill);

        // Plain bills count as base currency. When only bills of another currency are asked for,
        // none of them can match, and the whole scan is saved.
        if (!o.sqlSums || !plainPasses) continue;
        // Starts from the same terms as the first read, and the plain condition adds no argument,
        // so args fits both statements.
        const QString where = TableAccess::generateWhereAndSQL(wheres + QStringList{plain}, false).value_or(QString());
        // Read from the covering index and added up here as the scan runs: a GROUP BY would sort
        // every row first.
        zdb::Statement st = db().prepare(
            QStringLiteral("SELECT zv_visit(?, type, ifnull(cateid,-2), money) FROM \"user_bill\" WHERE") + where);
        // SQLite numbers parameters from 1, and the first one belongs to the visitor, so args[0]
        // goes to parameter 2.
        for (int i = 0; i < args.size(); ++i)
            st.bind(i + 2, args.at(i));
        PlainRowSums sums;
        zdb::visitRows(st, 1, [&sums](sqlite3_value** v) {
            // Rounds rather than truncates: 19.99 * 100 is slightly below 1999 as a double, and
            // cutting it off would lose a cent.
            const qint64 cents = std::llround(sqlite3_value_double(v[2]) * 100.0);
            PlainRowSums::Sum& sum = sums.at(sqlite3_value_int(v[0]), sqlite3_value_int64(v[1]));
            sum.all += cents;
            ++sum.n;
            if (cents > 0) {
                sum.positive += cents;
                ++sum.positiveCount;
            }
        });
        // Runs after the scan, so categories are looked up once per group rather than once per
        // bill.
        sums.forEach([&](const GroupKey& key, const PlainRowSums::Sum& sum) {
            const int type = key.first;
            std::optional<qint64> cateid;
            if (key.second != -2) cateid = key.second;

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
                    // A category that is missing or does not parse is remembered as null, which
                    // spares asking for it again.
                    cit = categories.insert(*cateid, c);
                }
                g.category = cit.value();
            }
            // Counts every plain bill, also those of zero or negative amount that positiveCount
            // leaves out.
            g.bills += sum.n;
            out.bills += sum.n;
            plainTotal.add(type, sum.all, sum.positive, sum.positiveCount);
            // The key equals the one keyOf builds, so the loop below finds the group made above,
            // with its type and category already set.
            plainGroups[key].add(type, sum.all, sum.positive, sum.positiveCount);
        });
    }
    // Converted to units once, after all books: three bills of 0.10 are 30 cents and give 0.30,
    // where adding 0.1 three times as doubles drifts off it.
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

// 5 March 2024 gives 202403 by month and 2024 by year. Within one grain a later period has the
// larger key, but keys of different grains must not be compared.
qint64 billPeriodKey(BillPeriodGrain grain, const QDate& date) {
    switch (grain) {
    case BillPeriodGrain::Day: return date.toJulianDay();
    case BillPeriodGrain::Month: return qint64(date.year()) * 100 + date.month();
    case BillPeriodGrain::Year: return date.year();
    case BillPeriodGrain::None: break;
    }
    return 0;
}

namespace bill_stats_dao_impl {

// The period of the last time asked, so that bills of one day (read in time order) cost one
// date conversion per day.
class PeriodOfTime {
public:
    explicit PeriodOfTime(BillPeriodGrain grain) : _grain(grain) {}
    // Answers from the remembered range while the time falls inside it, and otherwise works out
    // the range of the new period. Times in any order give right keys; unordered ones only cost
    // more conversions.
    qint64 operator()(qint64 time) {
        if (_grain == BillPeriodGrain::None) return 0;
        if (time >= _from && time <= _to) return _key;
        const QDate d = local_time::dateOf(time);
        QDate first = d;
        QDate next = d.addDays(1);
        if (_grain == BillPeriodGrain::Month) {
            first = QDate(d.year(), d.month(), 1);
            next = first.addMonths(1);
        } else if (_grain == BillPeriodGrain::Year) {
            first = QDate(d.year(), 1, 1);
            next = first.addYears(1);
        }
        // Both ends come from calendar dates, not from adding 86400 seconds per day, so days of 23
        // or 25 hours at a clock change keep their true length. The last second is the one before
        // the next period starts.
        _from = date_utils::startOfDate(first);
        _to = date_utils::startOfDate(next) - 1;
        _key = billPeriodKey(_grain, d);
        return _key;
    }

private:
    BillPeriodGrain _grain;
    // from above to is an empty range, so the first call cannot match it and has to convert.
    qint64 _from = 1, _to = 0, _key = 0;
};

struct PlainKey {
    qint64 period;
    QString userid;
    int type;
    qint64 cateid; // -2: none
    bool operator==(const PlainKey&) const = default;
    // This order is the order of the groups in the result: period, member, type, then category
    // with none first.
    bool operator<(const PlainKey& o) const {
        return std::tie(period, userid, type, cateid) < std::tie(o.period, o.userid, o.type, o.cateid);
    }
};

struct PlainGroupSums {
    PlainSums sums;
    qint64 bills = 0;
    // Starts at the lowest value so that the first bill always sets it, even one with a negative
    // time.
    qint64 newestTime = std::numeric_limits<qint64>::min();
};

} // namespace bill_stats_dao_impl

// Scans each book's plain bills into groups that span all books, then asks two kinds of ordered
// queries per book for the newest bill and each member's oldest. Categories are attached at the
// end, once per group.
BillPlainGroups BillDao::plainSumsByPeriod(const QString& userId, const QList<qint64>& bookIds, qint64 start,
                                           qint64 end, const BillPlainOptions& o) const {
    using namespace bill_stats_dao_impl;
    QElapsedTimer timer;
    timer.start();
    BillPlainGroups out;
    const QString plain = plainBillCondition();
    QMap<PlainKey, PlainGroupSums> groups;
    PeriodOfTime periodOf(o.grain);
    for (int bookIndex = 0; bookIndex < bookIds.size(); ++bookIndex) {
        QStringList wheres;
        QVariantList args;
        _timeWheres(userId, bookIds[bookIndex], start, end, std::nullopt, wheres, args, o.memberIds);
        wheres << plain;
        const QString where = TableAccess::generateWhereAndSQL(wheres, false).value_or(QString());
        zdb::Statement st =
            db().prepare(QStringLiteral("SELECT time, userid, type, cateid, money FROM \"user_bill\" WHERE") + where);
        st.bindAll(args);
        sqlite3_stmt* h = st.handle();
        QByteArray lastUser;
        QString lastUserText;
        QSet<QString> members;
        while (st.step()) {
            const qint64 time = sqlite3_column_int64(h, 0);
            const auto* u = reinterpret_cast<const char*>(sqlite3_column_text(h, 1));
            // Has to follow sqlite3_column_text: the length is that of the text in the form last
            // asked for.
            const int ulen = sqlite3_column_bytes(h, 1);
            // Compares raw bytes with the previous row, so a run of bills by one member is decoded
            // to a QString once. The keys then share that string instead of copying it.
            if (ulen != lastUser.size() || std::memcmp(u, lastUser.constData(), size_t(ulen)) != 0) {
                lastUser = QByteArray(u, ulen);
                lastUserText = QString::fromUtf8(lastUser);
                members.insert(lastUserText);
            }
            // SQLite reads a NULL column as 0, which would mix bills without a category into
            // category 0, hence the type check.
            const PlainKey key{periodOf(time), lastUserText, sqlite3_column_int(h, 2),
                               sqlite3_column_type(h, 3) == SQLITE_NULL ? -2 : sqlite3_column_int64(h, 3)};
            PlainGroupSums& g = groups[key];
            const qint64 cents = std::llround(sqlite3_column_double(h, 4) * 100.0);
            // One bill at a time: 12.50 passes 1250, 1250 and 1, while -2.00 passes -200, 0 and 0.
            g.sums.add(key.type, cents, cents > 0 ? cents : 0, cents > 0 ? 1 : 0);
            ++g.bills;
            g.newestTime = std::max(g.newestTime, time);
        }
        if (members.isEmpty()) continue;

        // Captures h by reference and reads whatever row it points to, so h must be set to the new
        // statement before each use.
        const auto orderKey = [&h](int from) {
            return BillOrderKey{sqlite3_column_int64(h, from), sqlite3_column_int64(h, from + 1),
                                sqlite3_column_int64(h, from + 2)};
        };
        {
            // The scan keeps only times, which cannot tell apart bills of the same second; this
            // sorts by pack id and id as well. A missing pack id counts as -1.
            zdb::Statement newest =
                db().prepare(QStringLiteral("SELECT time, ifnull(packid,-1), id FROM \"user_bill\" WHERE") + where +
                             QStringLiteral(" ORDER BY time DESC, ifnull(packid,-1) DESC, id DESC LIMIT 1"));
            newest.bindAll(args);
            h = newest.handle();
            // Stores the position in bookIds, not the book's id. Books come in the order asked.
            if (newest.step()) out.newestOfBook.append({bookIndex, orderKey(0)});
        }
        for (const QString& member : members) {
            zdb::Statement oldest =
                db().prepare(QStringLiteral("SELECT time, ifnull(packid,-1), id, username FROM \"user_bill\" WHERE") +
                             where + QStringLiteral(" AND userid=? ORDER BY time, ifnull(packid,-1), id LIMIT 1"));
            // The member's placeholder is the last in the SQL, so its value goes after the shared
            // arguments.
            oldest.bindAll(args + QVariantList{member});
            h = oldest.handle();
            if (!oldest.step()) continue;
            const BillOrderKey k = orderKey(0);
            // Stays none when no text is stored, which keeps a missing name distinct from an empty
            // one.
            std::optional<QString> name;
            if (sqlite3_column_type(h, 3) == SQLITE_TEXT)
                name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(h, 3)),
                                         sqlite3_column_bytes(h, 3));
            auto it = out.oldestOfMember.find(member);
            // Across books the smallest place wins and brings its own name along; on an exact tie
            // the earlier book's entry stays.
            if (it == out.oldestOfMember.end() || k < it->first) out.oldestOfMember.insert(member, {k, name});
        }
    }

    CategoryDao categoryDao;
    QHash<qint64, std::shared_ptr<const Category>> categories;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        BillPlainGroup g;
        g.period = it.key().period;
        g.userid = it.key().userid;
        g.type = it.key().type;
        if (it.key().cateid != -2) {
            const qint64 id = it.key().cateid;
            g.cateid = id;
            auto cit = categories.constFind(id);
            if (cit == categories.constEnd()) {
                std::shared_ptr<const Category> c;
                if (const auto row = categoryDao.findItemById(id); row && !row->empty() && row->contains("id")) {
                    if (auto parsed = Category::fromJson(*row))
                        c = std::make_shared<const Category>(std::move(*parsed));
                }
                cit = categories.insert(id, c);
            }
            g.category = cit.value();
        }
        // Sums of all books are joined by now, so each group turns from cents to units just once.
        const PlainSums& s = it->sums;
        s.addTo(g.statSet);
        if (s.booked || s.bookedCount) g.booked = double(s.booked) / 100.0;
        g.bookedCount = s.bookedCount;
        g.bills = it->bills;
        g.newestTime = it->newestTime;
        out.bills += g.bills;
        out.groups.append(std::move(g));
    }
    qCDebug(lcDb) << "database:" << out.bills << "plain bills grouped in" << timer.elapsed() << "ms";
    return out;
}
