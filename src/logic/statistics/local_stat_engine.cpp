/*
 * Turns the bills of a period into totals, time rows, category rows and member rows. StatRun does
 * the summing; processStat feeds it a complete list, LocalStatTally feeds it bill by bill, and
 * stat reads the database and picks between the full list and a mix of single bills and ready-made
 * sums. Rows are either found by period key, for input in any order, or opened as the list moves
 * on, which needs bills sorted by time. Averages, special rows and member names are settled at the
 * end, in finish.
 */
#include "logic/statistics/local_stat_engine.h"

#include "bean/bean_env.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/filter/book_filters.h"
#include "bean/filter/date_filter.h"
#include "bean/filter/value_filters.h"
#include "bean/stat/bill_stat_item.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace local_stat_engine {

using Grain = LocalStatHelper::Grain;

// None falls out of the switch to the final return, so a new grain without a case would also be
// grouped as None.
BillPeriodGrain daoGrain(Grain g) {
    switch (g) {
    case Grain::Day: return BillPeriodGrain::Day;
    case Grain::Month: return BillPeriodGrain::Month;
    case Grain::Year: return BillPeriodGrain::Year;
    case Grain::None: break;
    }
    return BillPeriodGrain::None;
}

// Pack id and id go along with the time so that bills of the same second still have an order.
BillOrderKey orderKeyOf(const Bill& b) { return {b.time, b.packId, b.id}; }

// The category rows of one side: first-level rows by id, sub-category rows by parent and id.
struct CateSide {
    // Maps sorted by id, so the category rows come out in ascending id order whatever order the
    // bills had.
    QMap<qint64, CategoryStat> parents;
    QMap<qint64, QMap<qint64, CategoryStat>> subs;
};

// The shown name comes from the member's oldest bill; until seen is true, oldest holds nothing to
// compare with.
struct MemberRow {
    MemberStat stat;
    BillOrderKey oldest;
    bool seen = false;
    std::optional<QString> name;
};

// One run: the rows of each kind and the totals. Bills arrive one by one in list order, or
// (for the database's sums) as groups of a period, in any order.
class StatRun {
public:
    // With keyed false, the caller promises bills sorted newest first; with keyed true, any order
    // will do.
    StatRun(Grain grain, qint64 first, qint64 last, bool keyed)
        : _grain(grain), _first(first), _last(last), _keyed(keyed) {}

    // Converts the bill once and books the same StatSet into its time row, the totals and its
    // member, then one amount of it into a category.
    void addBill(const Bill& b, const QString& currency) {
        const BillStatItem item = BillStatItem::fromBill2(b, false, {.convertCurrency = currency});
        const StatSet& s = item.statSet;
        const qint64 period = billPeriodKey(daoGrain(_grain), _dates.of(b.time));
        // Without a grain there is no row, but the totals, members and categories still count the
        // bill.
        if (TimeGroupStat* row = timeRow(period, b.time)) row->statSet.copy(s);
        total.copy(s);
        ++billCount;
        MemberRow& m = member(b.userid);
        m.stat.statSet.copy(s);
        const BillOrderKey key = orderKeyOf(b);
        // In list order each bill is older than the one before, so overwriting leaves the oldest
        // bill's name. Keyed input has no such order and must compare keys.
        if (!_keyed || !m.seen || key < m.oldest) {
            m.oldest = key;
            m.name = b.userName();
        }
        m.seen = true;

        double amount = 0;
        // Stays -1 for types that have no category row, such as transfers; those bills still enter
        // the totals above.
        int side = -1;
        switch (b.type) {
        case Bill::Spend:
        case Bill::InterestSpend:
            amount = s.pureSpend;
            side = 0;
            break;
        case Bill::Income:
        case Bill::InterestIncome:
            amount = s.pureIncome;
            side = 1;
            break;
        case Bill::Baoxiao:
            // This type is booked by its reimbursement amount. addTo counts it through the
            // reimbursed flag, as it has no branch for the type itself.
            amount = s.baoxiaoSpend;
            side = 0;
            break;
        default: break;
        }
        // A bill whose amount comes to 0 or less opens no category row, though the totals have
        // taken it.
        if (side >= 0 && amount > 0)
            bookCategory(b.category, b.type, b.hasBaoxiaoedCompat(), amount, 1, side == 1 ? _income : _spend);
    }

    // Books a whole group at once. The group's newest time stands in for its bills, which suits
    // the day rows because they keep the newest time.
    void addPlainGroup(const BillPlainGroup& g) {
        if (TimeGroupStat* row = timeRow(g.period, g.newestTime)) addSums(row->statSet, g.statSet);
        addSums(total, g.statSet);
        billCount += g.bills;
        MemberRow& m = member(g.userid);
        addSums(m.stat.statSet, g.statSet);
        // booked and bookedCount are the group's share for categories and may differ from its bill
        // count, so g.bills must not be used here.
        if (g.bookedCount > 0 && (g.type == Bill::Spend || g.type == Bill::Income))
            bookCategory(g.category, g.type, false, g.booked, g.bookedCount, g.type == Bill::Income ? _income : _spend);
    }

    // Settles a name from bills that were summed in groups. It competes with the names met in
    // addBill: the older key wins, so the order of the calls does not matter.
    void nameMember(const QString& userid, const BillOrderKey& key, const std::optional<QString>& name) {
        MemberRow& m = member(userid);
        if (!m.seen || key < m.oldest) {
            m.oldest = key;
            m.name = name;
        }
        m.seen = true;
    }

    TimeRangeStatistics finish() {
        TimeRangeStatistics out;
        out.statSet = total;
        out.billCount = billCount;
        // A copy of the row list, so the average row appended below does not stay in the run and a
        // later finish does not count it as a period.
        QList<std::shared_ptr<TimeGroupStat>> rows = _rows;
        if (_keyed) {
            rows.clear();
            // The map ascends by period, so it is walked from its end to give newest first, the
            // order appendAverage and the unkeyed rows use.
            for (auto it = _keyedRows.cend(); it != _keyedRows.cbegin();)
                rows.append(*--it);
        }
        appendAverage(rows);
        if (!rows.isEmpty()) out.timeGroupStats = rows;
        // Both lists must be set before the special rows, which are appended through them.
        out.spendCateStats = output(_spend);
        out.incomeCateStats = output(_income);
        const StatSet& t = total;
        const auto special = [](QList<CategoryStat>& list, int code, double amount) {
            // Tests the rounded amount, so a remainder such as 0.001 left by floating-point sums
            // makes no row, while the row itself keeps the unrounded amount.
            if (Decimal::round2(amount) > 0) list.append(LocalStatHelper::addSpecialTypeCategoryStat(code, amount));
        };
        special(*out.spendCateStats, LocalStatHelper::kFee, t.transferFee);
        special(*out.spendCateStats, LocalStatHelper::kBaoxiaoSpend, t.baoxiaoSpend);
        special(*out.incomeCateStats, LocalStatHelper::kBaoxiaoIncome, t.baoxiaoIncome);
        special(*out.spendCateStats, LocalStatHelper::kRefundSpend, t.refundSpend);
        special(*out.incomeCateStats, LocalStatHelper::kRefundIncome, t.refundIncome);

        const QString me = BeanEnv::loginUserId();
        const User* user = AccountManager::instance().user();
        QList<MemberStat> members;
        for (MemberRow& m : _members) {
            std::optional<QString> name = m.name;
            // Bills of the logged-in user may carry no name; the account's name fills in for that
            // member alone, and others without a name show "None".
            if ((!name || name->isEmpty()) && !me.isEmpty() && m.stat.userid == me && user) name = user->name;
            m.stat.userName = name && !name->isEmpty() ? *name : QStringLiteral("None");
            members.append(m.stat);
        }
        out.memberStats = members;
        return out;
    }

    StatSet total;
    qint64 billCount = 0;

private:
    // The grouped sums carry their own counts: added field by field, not as one entry.
    static void addSums(StatSet& to, const StatSet& s) {
        // Four amounts with their counts are carried. Fees, reimbursements and refunds are left
        // out here and reach the totals through addBill.
        to.pureSpend += s.pureSpend;
        to.spendCount += s.spendCount;
        to.pureIncome += s.pureIncome;
        to.incomeCount += s.incomeCount;
        to.transfer += s.transfer;
        to.transferCount += s.transferCount;
        to.creditHuanKuan += s.creditHuanKuan;
        to.creditHuanKuanCount += s.creditHuanKuanCount;
    }
    MemberRow& member(const QString& userid) {
        auto it = _members.find(userid);
        if (it == _members.end()) {
            // A member first met here gets its id at once, because finish compares it with the
            // logged-in user.
            it = _members.insert(userid, MemberRow{});
            it->stat.userid = userid;
        }
        return *it;
    }

    // Makes an empty row titled after the period that holds the time. Any bill of the period gives
    // the same title, year and month; for a day row the exact time is kept as well.
    std::shared_ptr<TimeGroupStat> newRow(qint64 time) const {
        const QDateTime dt = date_utils::fromSeconds(time);
        switch (_grain) {
        case Grain::Day: {
            auto r = std::make_shared<DayStat>();
            r->title = DateTimeExtension::formattedMonthDate(dt);
            r->time = time;
            return r;
        }
        case Grain::Month: {
            auto r = std::make_shared<MonthStat>();
            r->title = DateTimeExtension::formattedMonthShort(dt);
            r->year = dt.date().year();
            r->month = dt.date().month();
            return r;
        }
        case Grain::Year: {
            auto r = std::make_shared<YearStat>();
            r->title = DateTimeExtension::formattedYear(dt);
            r->year = dt.date().year();
            return r;
        }
        case Grain::None: break;
        }
        return nullptr;
    }

    // Finds the row of a period or opens it; the pointer stays owned by the run's list or map.
    TimeGroupStat* timeRow(qint64 period, qint64 time) {
        if (_grain == Grain::None) return nullptr;
        if (_keyed) {
            auto it = _keyedRows.find(period);
            if (it == _keyedRows.end()) it = _keyedRows.insert(period, newRow(time));
            // Raises a day row to its newest bill's time, so keyed rows end up as they would from
            // a newest-first list. Month and year rows fail the cast and are left alone.
            if (auto* day = dynamic_cast<DayStat*>(it->get()); day && time > day->time) day->time = time;
            return it->get();
        }
        // Compares with the last period alone, so unsorted bills would open a second row for the
        // same day. The empty check covers a first period whose key equals the initial 0.
        if (_rows.isEmpty() || period != _lastPeriod) _rows.append(newRow(time));
        _lastPeriod = period;
        return _rows.last().get();
    }

    void appendAverage(QList<std::shared_ptr<TimeGroupStat>>& rows) const {
        if (rows.isEmpty()) return;
        int n = 0;
        std::shared_ptr<TimeGroupStat> avg;
        // Rows are newest first here, so the first one holds the newest bill, and with this grain
        // each row is a DayStat.
        if (_grain == Grain::Day) {
            // Calendar days from the period's first day to the later of today and the newest
            // bill's day, but not past the period's last day.
            const auto* newest = static_cast<const DayStat*>(rows.first().get());
            const qint64 endOfToday = date_utils::getEndOfDay(Clock::nowSeconds());
            const qint64 endOfNewest = date_utils::getEndOfDay(newest->time);
            const qint64 limit = std::min(_last, std::max(endOfToday, endOfNewest));
            // Both ends count: for June with today the 10th and a newest bill on the 12th, the
            // limit is the 12th and n is 12; in July the limit is 30 June and n is 30.
            n = int(date_utils::fromSeconds(_first).date().daysTo(date_utils::fromSeconds(limit).date())) + 1;
            auto r = std::make_shared<DayStat>();
            r->title = S::of().average();
            r->time = -1;
            avg = r;
        } else if (_grain == Grain::Month) {
            // Counts months that have a row, not calendar months: bills in March, May and June
            // give 3. Years below work the same way.
            n = int(rows.size());
            auto r = std::make_shared<MonthStat>();
            r->title = S::of().average();
            avg = r;
        } else {
            n = int(rows.size());
            auto r = std::make_shared<YearStat>();
            r->title = S::of().average();
            avg = r;
        }
        if (n < 1) return;
        avg->isAverage = true;
        avg->averageCount = n;
        // Divides the run's totals, not the sum of the rows, so both must have been fed the same
        // bills.
        if (auto set = LocalStatHelper::getAverageStatSet(total, n)) avg->statSet = *set;
        rows.append(avg);
    }

    // A parent that is not stored takes its sub-category's type, so the row does not depend on
    // which bill came first.
    std::shared_ptr<const Category> parentOf(qint64 parentId, int type) {
        auto it = _parents.constFind(parentId);
        if (it != _parents.constEnd()) return it.value();
        std::shared_ptr<const Category> c;
        if (auto found = CategoryDao().findById(parentId))
            c = std::make_shared<const Category>(std::move(*found));
        else
            c = std::make_shared<const Category>(LocalStatHelper::_buildEmptyParentCategory(parentId, type));
        _parents.insert(parentId, c);
        return c;
    }

    // Adds to the spending or income side by bill type; reimbursed forces spending whatever the
    // type, and other types change nothing.
    static void addTo(CategoryStat& row, int billType, bool reimbursed, double amount, int count) {
        if (billType == Bill::Spend || billType == Bill::InterestSpend || reimbursed) {
            row.statSet.pureSpend += amount;
            row.statSet.spendCount += count;
        } else if (billType == Bill::Income || billType == Bill::InterestIncome) {
            row.statSet.pureIncome += amount;
            row.statSet.incomeCount += count;
        }
    }

    static void single(QMap<qint64, CategoryStat>& map, const std::shared_ptr<const Category>& c, int billType,
                       bool reimbursed, double amount, int count) {
        // Categories without an id share the key -1 and so one row.
        const qint64 id = c->id.value_or(-1);
        auto it = map.find(id);
        if (it == map.end()) it = map.insert(id, CategoryStat(c));
        addTo(*it, billType, reimbursed, amount, count);
        // The self value is what was booked directly on a first-level category. With 30 on the
        // parent and 20 on a sub-category, the parent row shows 50 and its self value is 30.
        if (amount != 0 && it->category && it->category->level == 1 && it->category->parentId == -1)
            it->addSelfValue(amount);
    }

    void bookCategory(const std::shared_ptr<const Category>& c, int billType, bool reimbursed, double amount, int count,
                      CateSide& side) {
        // Bills without a category count in the totals but in no category row, so the category
        // rows may add up to less.
        if (!c) return;
        const qint64 parentId = c->parentId.value_or(-1);
        if (c->level == 2 && parentId > 0) {
            // A sub-category amount is booked twice on purpose, in its own row and in its
            // parent's, so a parent's sum includes its children and the two levels must not be
            // added together.
            single(side.subs[parentId], c, billType, reimbursed, amount, count);
            auto it = side.parents.find(parentId);
            // Opens the parent row even when no bill sits on the parent itself; output walks
            // parents, and a sub-category without one would be lost.
            if (it == side.parents.end()) it = side.parents.insert(parentId, CategoryStat(parentOf(parentId, c->type)));
            addTo(*it, billType, reimbursed, amount, count);
        } else if (c->level == 1 && parentId == -1) {
            single(side.parents, c, billType, reimbursed, amount, count);
        }
    }

    static QList<CategoryStat> output(CateSide& side) {
        QList<CategoryStat> out;
        for (auto it = side.parents.begin(); it != side.parents.end(); ++it) {
            // Writes into the held row, so each call replaces the sub list with the current one
            // instead of adding to it.
            if (auto sub = side.subs.constFind(it.key()); sub != side.subs.constEnd()) it->subList = sub->values();
            out.append(*it);
        }
        return out;
    }

    Grain _grain;
    // The period's bounds in seconds, used for the length of the daily average; bills are not
    // checked against them.
    qint64 _first, _last;
    bool _keyed;
    QList<std::shared_ptr<TimeGroupStat>> _rows;
    // Used for unkeyed rows alone, as are _rows; keyed runs fill _keyedRows instead.
    qint64 _lastPeriod = 0;
    QMap<qint64, std::shared_ptr<TimeGroupStat>> _keyedRows;
    CateSide _spend, _income;
    QMap<QString, MemberRow> _members;
    QHash<qint64, std::shared_ptr<const Category>> _parents;
    date_utils::LocalDates _dates;
};

// Borrowed pointers into the caller's filters; null means that kind was not given.
struct Filters {
    const BookFilter* books = nullptr;
    const DateFilter* period = nullptr;
    const BookMemberFilter* members = nullptr;
    const CurrencyFilter* currency = nullptr;
};

Filters pick(const QList<const FilterBase*>& list) {
    Filters f;
    // Null entries are skipped, and of two filters of the same kind the later one wins.
    for (const FilterBase* x : list) {
        if (!x) continue;
        if (auto* b = dynamic_cast<const BookFilter*>(x)) f.books = b;
        if (auto* d = dynamic_cast<const DateFilter*>(x)) f.period = d;
        if (auto* m = dynamic_cast<const BookMemberFilter*>(x)) f.members = m;
        if (auto* c = dynamic_cast<const CurrencyFilter*>(x)) f.currency = c;
    }
    return f;
}

QList<qint64> bookIdsOf(const BookFilter& books) {
    QList<qint64> ids;
    for (const Book& b : books.books)
        ids.append(b.bookid);
    return ids;
}

// A bill without a stored source currency counts as being in the base currency.
QString sourceCurrencyOf(const Bill& b, const QString& base) {
    const CurrencyExtra* c = b.getCurrencyExtra();
    return c && c->srcSymbol ? *c->srcSymbol : base;
}

} // namespace local_stat_engine

using namespace local_stat_engine;

LocalStatHelper::Grain LocalStatHelper::grainOf(const DateFilter& period, qint64 first, qint64 last) {
    // The tests go from narrow to wide, and their order matters: a month filter has a year too and
    // would otherwise end up with month rows.
    if (period.year > 0 && period.month > 0) return Grain::Day;
    if (period.start && period.end) {
        const qint64 days = date_utils::fromSeconds(first).date().daysTo(date_utils::fromSeconds(last).date()) + 1;
        // Both end days count: 1 January to 31 December 2023 is 365 days and gives day rows, the
        // same span in 2024 is 366 and gives year rows.
        return days <= 365 ? Grain::Day : Grain::Year;
    }
    if (period.year > 0) return Grain::Month;
    if (!period.start && !period.end) return Grain::Year;
    // Reached with just one of start and end set: no time rows are made then.
    return Grain::None;
}

// Averages spending and income alone: a total spend of 300 over 10 gives 30. A divisor below 1
// yields nothing, which also avoids dividing by zero.
std::optional<StatSet> LocalStatHelper::getAverageStatSet(const StatSet& total, int n) {
    if (n < 1) return std::nullopt;
    StatSet s;
    s.addPureSpend(total.totalSpend() / n);
    s.addPureIncome(total.totalIncome() / n);
    return s;
}

CategoryStat LocalStatHelper::addSpecialTypeCategoryStat(int code, double amount) {
    QString name;
    QString icon;
    switch (code) {
    case kFee:
        name = S::of().fee();
        icon = QStringLiteral("cate_special_fee.png");
        break;
    case kBaoxiaoSpend:
        name = S::of().baoxiao_spend();
        icon = QStringLiteral("cate_special_bx.png");
        break;
    case kBaoxiaoIncome:
        name = S::of().baoxiao_income();
        icon = QStringLiteral("cate_special_bx.png");
        break;
    case kRefundSpend:
        name = S::of().refund_spend_title();
        icon = QStringLiteral("cate_special_refund.png");
        break;
    // Takes the refund income code, and any code not listed above.
    default:
        name = S::of().refund_income_title();
        icon = QStringLiteral("cate_special_refund.png");
        break;
    }
    CategoryStat row(std::make_shared<const Category>(
        Category::buildTypedCategory(code, name, QStringLiteral("assets/icons/") + icon)));
    // The amount sits in pureSpend for the income codes as well, so a reader of an income list
    // must look there for these rows.
    row.statSet.addPureSpend(amount);
    return row;
}

Category LocalStatHelper::_buildEmptyParentCategory(qint64 parentId, int type) {
    Category c(QString::number(parentId), type);
    c.id = parentId;
    c.parentId = -1;
    c.level = 1;
    return c;
}

// The bills, currency and period are held by value for the life of the coroutine, but books is a
// plain pointer and must outlive the task.
QCoro::Task<TimeRangeStatistics> LocalStatHelper::processStat(QList<Bill> bills, const BookFilter* books,
                                                              QString currency, DateFilter period) const {
    // Lists of several books are joined one after another, so they are ordered by time within a
    // book but not across books. The unkeyed run needs a single order, or a day found in two books
    // would get two rows.
    if (books && books->books.size() > 1) Bill::sortByTime(bills, true);
    const std::optional<BookConfig> config = books ? books->getBookConfig() : std::nullopt;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, config ? &*config : nullptr);
    StatRun run(grainOf(period, range.value(0), range.value(1)), range.value(0), range.value(1), false);
    for (const Bill& b : bills)
        run.addBill(b, currency);
    TimeRangeStatistics out = run.finish();
    // Moved after the loop has read them; the run holds sums and not the bills.
    out.bills = std::move(bills);
    co_return out;
}

// Fixes the grain and range from the book's month rule when constructed; bills added later are
// summed at once and not kept.
LocalStatTally::LocalStatTally(const BookFilter* books, QString currency, const DateFilter& period)
    : _currency(std::move(currency)) {
    const std::optional<BookConfig> config = books ? books->getBookConfig() : std::nullopt;
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(period, config ? &*config : nullptr);
    // Keyed rows: a bill's day or month row does not depend on the order the bills come in.
    _run = std::make_unique<StatRun>(LocalStatHelper::grainOf(period, range.value(0), range.value(1)), range.value(0),
                                     range.value(1), true);
}

// Defined here because the unique_ptr must see the complete StatRun to delete it.
LocalStatTally::~LocalStatTally() = default;

void LocalStatTally::add(const Bill& bill) { _run->addBill(bill, _currency); }

// More bills can be added after a result, but the time rows are shared pointers: adding to a
// period also changes that row in results handed out earlier.
TimeRangeStatistics LocalStatTally::result() { return _run->finish(); }

// Two ways lead to the same statistics: reading the bills and handing them to processStat, or
// summing plain bills in the database and running just the others through StatRun. The filter
// objects are borrowed and must live until the task ends.
QCoro::Task<TimeRangeStatistics> LocalStatHelper::stat(QList<const FilterBase*> filters, StatOptions options) const {
    const Filters f = pick(filters);
    // Without a period or books the answer is an empty result, not an error.
    if (!f.period || !f.books || f.books->isEmpty()) co_return TimeRangeStatistics{};

    const bool memberMode = f.members && f.members->hasValue();
    // Left unset outside member mode, which differs from an empty list of ids.
    std::optional<QStringList> memberIds;
    if (memberMode) {
        QStringList ids;
        for (const BookMember& m : f.members->members)
            ids.append(m.id);
        memberIds = ids;
    }
    const QString base = UserApiConfigs::getBaseCurrency();
    const std::optional<QString> wanted =
        f.currency && !f.currency->currency.isEmpty() ? std::optional<QString>(f.currency->currency) : std::nullopt;
    // The currency amounts are converted to: the chosen one, or the base currency when none is
    // chosen.
    const QString target = wanted ? *wanted : base;
    const QString userId = BeanEnv::loginUserId();
    const QList<qint64> bookIds = bookIdsOf(*f.books);
    const std::optional<BookConfig> config = f.books->getBookConfig();
    const QList<qint64> range = BookConfig::getTimeRangeByDateFilter(*f.period, config ? &*config : nullptr);
    const qint64 first = range.value(0), last = range.value(1);

    // The currencies met, each with the place of its first bill: book, then newest first.
    QHash<QString, std::pair<int, BillOrderKey>> firstMet;
    // Captured by reference in meet, so both book loops must count with this variable; a
    // loop-local index would file all currencies under book 0.
    int bookIndex = 0;
    const auto meet = [&](const QString& code, const BillOrderKey& key) {
        auto it = firstMet.find(code);
        const std::pair<int, BillOrderKey> place{bookIndex, key};
        const auto earlier = [](const std::pair<int, BillOrderKey>& a, const std::pair<int, BillOrderKey>& b) {
            // A lower book index comes first; within a book the larger key, meaning the newer
            // bill, does.
            return a.first != b.first ? a.first < b.first : b.second < a.second;
        };
        if (it == firstMet.end() || earlier(place, *it)) firstMet.insert(code, place);
    };
    const BillDao::BillFilter rowFilter = [&](Bill& b) {
        // Member mode takes bills in any currency and records none, so its currency list stays
        // empty.
        if (memberMode) return true;
        const QString code = sourceCurrencyOf(b, base);
        // Recorded before the currency test, so the list also names currencies the filter rejects:
        // with USD wanted, a EUR bill is dropped but EUR is still offered.
        meet(code, orderKeyOf(b));
        return !wanted || *wanted == code;
    };
    const auto currencyList = [&firstMet] {
        QList<std::pair<std::pair<int, BillOrderKey>, QString>> order;
        for (auto it = firstMet.cbegin(); it != firstMet.cend(); ++it)
            order.append({it.value(), it.key()});
        // Repeats the order used in meet; the two must agree, or the list would be sorted by a
        // different rule than the one that chose each first bill.
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first.first != b.first.first ? a.first.first < b.first.first : b.first.second < a.first.second;
        });
        QStringList out;
        for (const auto& o : order)
            out.append(o.second);
        return out;
    };

    BillDao dao;
    // Keeping the bills needs the full read even when database sums are allowed, since the sums
    // path leaves out.bills unset.
    if (!options.sqlSums || options.keepBills) {
        QList<Bill> bills;
        // One query per book keeps bookIndex in step with the bills the filter sees.
        for (bookIndex = 0; bookIndex < bookIds.size(); ++bookIndex) {
            QList<Bill> ofBook = dao.listByTime(userId, {bookIds[bookIndex]}, first, last,
                                                {.dbFilter = rowFilter, .memberIds = memberIds});
            // The first book's list is taken as it is: appending would build a second array of
            // every bill.
            if (bills.isEmpty())
                bills = std::move(ofBook);
            else
                bills += std::move(ofBook);
        }
        TimeRangeStatistics out = co_await processStat(std::move(bills), f.books, target, *f.period);
        out.currencies = currencyList();
        co_return out;
    }

    // Keyed, because single bills and group sums arrive in separate passes and both may belong to
    // the same day.
    StatRun run(grainOf(*f.period, first, last), first, last, true);
    for (bookIndex = 0; bookIndex < bookIds.size(); ++bookIndex) {
        dao.forEachByTime(userId, {bookIds[bookIndex]}, first, last,
                          {.dbFilter = rowFilter, .memberIds = memberIds, .skipPlain = true},
                          [&](const Bill& b) { run.addBill(b, target); });
    }
    // A plain bill has no currency values: its currency is the base currency.
    const BillPlainGroups plain = dao.plainSumsByPeriod(
        userId, bookIds, first, last, {.grain = daoGrain(grainOf(*f.period, first, last)), .memberIds = memberIds});
    if (!memberMode) {
        for (const auto& [index, key] : plain.newestOfBook) {
            // meet reads the shared index, so it is set to the book of this entry first.
            bookIndex = index;
            // Done even when another currency is wanted, so the base currency is still listed, as
            // rowFilter does for single bills.
            meet(base, key);
        }
    }
    // Must match rowFilter: member mode ignores the currency, otherwise the plain bills count when
    // the base currency passes. With base CNY and USD wanted, they are left out of the sums.
    if (memberMode || !wanted || *wanted == base) {
        for (const BillPlainGroup& g : plain.groups)
            run.addPlainGroup(g);
        for (auto it = plain.oldestOfMember.cbegin(); it != plain.oldestOfMember.cend(); ++it)
            run.nameMember(it.key(), it->first, it->second);
    }
    TimeRangeStatistics out = run.finish();
    out.currencies = currencyList();
    co_return out;
}
