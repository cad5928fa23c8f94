#pragma once

#include "bean/bill.h"
#include "bean/billlist/bill_group.h"
#include "bean/stat/stat_rows.h"
#include "bean/stat/stat_set.h"

#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class Asset;

// What a list needs of the account whose bills it shows.
struct BillListAccount {
    qint64 id = -1;
    std::optional<QString> currency; // none: the base currency
    std::optional<int> statedate;    // credit cards: the statement day
    bool hasCredit = false;          // the account carries credit information
};

// One display row: a group header or a bill (a pack row of reimbursement records included).
// isLastInGroup marks the last bill row of a group (drawn with rounded bottom corners); it is kept
// on the row so that the bills handed in are shared with the caller, never copied.
struct BillListRow {
    const AbsBillGroup* group = nullptr;
    const Bill* bill = nullptr;
    bool isLastInGroup = false;
    bool isGroup() const { return group != nullptr; }
};

struct BillListRefreshOptions {
    bool sortByTimeDesc = true;
};

// What an append did to the rows. kept: the rows before the old end are the same rows (new
// rows follow them); only rows from firstChanged up to the old end changed in place (the totals
// of a continued group, last-in-group marks, a pack that took more records). Not kept: the
// list was regrouped from scratch.
struct BillListAppend {
    bool kept = false;
    int firstChanged = 0;
};

// Turns a list of bills into group rows and bill rows in one pass, with the totals of the
// whole list, of each group, of each category and (on request) of each tag. Rebuilt completely
// after every change, except an append of bills that all come after the list's last bill: the
// grouping then goes on from where it stopped, with the same result as a rebuild.
class AbsRangeBillList {
public:
    std::shared_ptr<const Asset> asset; // the account of an account page; null otherwise
    std::optional<QString> currency;    // none: the base currency
    bool collapsible = false;
    bool collapseNewGroups = false;
    QHash<QString, bool> collapseStates; // collapse key -> collapsed; kept across refreshes
    StatSet statSet;
    QMap<int, QMap<qint64, CategoryStat>> cateStats; // bill type -> category id -> statistic
    QHash<int, int> groupPositions;                  // day key (yyyyMMdd) -> row of the group
    QMap<int, int> typeCounts;                       // bill type -> bills of that type
    bool sortByTimeDesc = true;
    bool loadTagStat = false;
    QMap<int, QMap<QString, TagStat>> tagStats; // bill type -> tag id -> statistic

    virtual ~AbsRangeBillList();
    AbsRangeBillList(const AbsRangeBillList&) = delete;
    AbsRangeBillList& operator=(const AbsRangeBillList&) = delete;

    // The bills as handed in (shared with the caller), appended pages after them; rows and
    // sortedBills() give the list order.
    QList<Bill> bills() const;
    QList<Bill> sortedBills() const;
    const std::vector<BillListRow>& rows() const { return _rows; }
    int size() const { return int(_rows.size()); }
    const BillListRow& item(int index) const { return _rows[size_t(index)]; }

    void refresh(QList<Bill> bills, BillListRefreshOptions opts = {});
    // As refresh() with the bills of `from` followed by `more`; the bills of `from` are shared
    // with it, not copied.
    void refreshWith(const AbsRangeBillList& from, const QList<Bill>& more);
    // As refreshWith() with the bills of `from` alone, the first with this id replaced by bill
    // (none: left out).
    void refreshWithChange(const AbsRangeBillList& from, qint64 id, const std::optional<Bill>& bill);
    // As refreshWith() with the bills of `from` alone, those with these ids taking the status.
    void refreshWithStatus(const AbsRangeBillList& from, const QList<qint64>& ids, int status);
    // Whether a bill with this id was handed in.
    bool hasBill(qint64 id) const;
    // Calls fn with every bill handed in, in the order of bills(), without copying them.
    template <typename Fn>
    void forEachBill(Fn&& fn) const {
        for (const QList<Bill>& c : _chunks)
            for (const Bill& b : c)
                fn(b);
    }
    BillListAppend append(const QList<Bill>& bills);
    // False when no bill with the same id is in the list.
    bool update(const Bill& bill);
    bool remove(const Bill& bill);

    void setCollapseParam() { collapsible = collapseNewGroups = true; }
    void resetGroupCollapsed() { collapseStates.clear(); }
    bool isGroupCollapsed(const AbsBillGroup& group) const;
    void toggleGroupCollapse(const AbsBillGroup& group);

    // The row of the group whose first bill lies on the day of that time.
    std::optional<int> getGroupIndex(qint64 timeInSec) const;
    // The local date of a time as the number yyyyMMdd (zero-padded, so dates never collide).
    static int dayKey(qint64 timeInSec);

protected:
    AbsRangeBillList(std::shared_ptr<const Asset> asset, BillListAccount account, std::optional<QString> currency,
                     bool loadTagStat);

    virtual bool isSameGroup(const Bill& bill, const Bill* previous) = 0;
    virtual std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) = 0;
    virtual void reset();
    void setup();

    // Local dates of bill times, remembering the last two days seen (bills come sorted).
    QDate localDate(qint64 timeInSec) const;

    BillListAccount _account;

private:
    void addStats(StatSet& target, const Bill& bill, const StatSet& s, double v, double w) const;
    void addCategoryStat(const Bill& bill, double x);
    void addTagStats(const Bill& bill, const StatSet& s);
    // Groups, folds and counts the bills in list order, going on from _walk.
    void walk(const std::vector<const Bill*>& ordered, size_t from);
    void closeWalk();
    bool continueWith(const QList<Bill>& page, BillListAppend& result);

    // The bills as handed in, then one chunk per appended page; rows point into them, so a chunk
    // is never changed while rows point into it.
    std::vector<QList<Bill>> _chunks;
    std::vector<const Bill*> _order; // the bills in list order
    std::vector<BillListRow> _rows;
    std::vector<std::unique_ptr<AbsBillGroup>> _groups;
    std::deque<Bill> _packs;

    struct DayCache {
        qint64 start = 1, end = 0;
        QDate date;
    };
    mutable DayCache _days[2];
    mutable int _nextDaySlot = 0;

    // Where the grouping stopped, so that a later page can go on from there.
    struct Walk {
        bool valid = false;
        const Bill* previous = nullptr;
        AbsBillGroup* group = nullptr;
        qsizetype groupRow = -1;
        bool groupCollapsed = false;
        qsizetype prevRow = -1; // row of the previous bill when it has one of its own
        qsizetype packRow = -1; // row of the latest pack
        Bill* pack = nullptr;
        bool folded = false;
        bool newKeySeen = false;
        std::optional<QString> conv;
        // The marks the end of the walk set, with what they were before, so that a continued
        // group can take them back.
        struct Mark {
            qsizetype row;
            bool rowWas, packWas;
        };
        std::vector<Mark> endMarks;
        qsizetype firstTouched = -1; // lowest old row changed while going on; -1 for none
        qsizetype oldEnd = 0;
    };
    Walk _walk;
};

class RangeBillListDay : public AbsRangeBillList {
public:
    bool showYear = false;

    explicit RangeBillListDay(bool loadTagStat = false, bool withYear = false);

protected:
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
};

struct BillListOptions {
    bool loadTagStat = false;
};

class RangeBillListMonth : public AbsRangeBillList {
public:
    // Without an account the list has no currency of its own.
    explicit RangeBillListMonth(std::shared_ptr<const Asset> asset = nullptr, BillListOptions opts = {});
    RangeBillListMonth(std::shared_ptr<const Asset> asset, BillListAccount account, BillListOptions opts = {});

protected:
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;

private:
    // First and last second of the local month last met: a time between is in that month
    // without asking the time zone again.
    qint64 _monthFirst = 1, _monthLast = 0;
};

// A credit card's bills, grouped by statement cycle.
class RangeBillListCredit : public AbsRangeBillList {
public:
    explicit RangeBillListCredit(std::shared_ptr<const Asset> asset);
    RangeBillListCredit(std::shared_ptr<const Asset> asset, BillListAccount account);

    // The (year, month) of the cycle a bill time belongs to; (-1, -1) for time 0.
    static std::pair<int, int> getStartCreditMonth(qint64 timeInSec, int statedate, bool statein);

protected:
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;

private:
    std::pair<int, int> cycleOf(qint64 timeInSec, int statedate, bool statein) const;
};

// A debt's bills: one group.
class RangeBillListDebt : public AbsRangeBillList {
public:
    explicit RangeBillListDebt(std::shared_ptr<const Asset> asset);
    RangeBillListDebt(std::shared_ptr<const Asset> asset, BillListAccount account);

protected:
    bool isSameGroup(const Bill& bill, const Bill* previous) override { return previous != nullptr; }
    std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
};

// Every bill in one group.
class RangeBillListSingleGroup : public AbsRangeBillList {
public:
    struct Options {
        std::shared_ptr<const Asset> asset;
        std::optional<BillListAccount> account; // derived from asset when absent
    };
    explicit RangeBillListSingleGroup(Options opts = {});

protected:
    bool isSameGroup(const Bill& bill, const Bill* previous) override;
    std::unique_ptr<AbsBillGroup> buildNewGroup(const Bill& bill) override;
    void reset() override;

private:
    bool _started = false;
};

// The list's view of an account; the default (id -1) for none.
BillListAccount billListAccountOf(const Asset* asset);
