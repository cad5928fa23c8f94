#pragma once

#include "bean/bill.h"
#include "bean/stat/stat_set.h"
#include "database/base_dao.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

// One pulled page of bills.
struct SyncResultPull {
    QList<Bill> changes;
    std::optional<QList<qint64>> deletes;
    QList<Category> categories;
};

// One push answer.
struct SyncDataSet {
    std::optional<QList<qint64>> new_ids;
    std::optional<QList<qint64>> update_ids;
    std::optional<QList<qint64>> conf_ids;
    std::optional<QList<qint64>> del_ids;
    std::optional<bool> has_failed;
};

// The filters of the search page, already resolved to values.
struct BillSearchQuery {
    QString keyword;
    bool allTime = true;
    qint64 start = 0;               // inclusive, seconds
    qint64 end = 0;                 // inclusive, seconds
    std::optional<double> minMoney; // -1 or none: not set
    std::optional<double> maxMoney;
    QSet<int> types{-1}; // -1: every type
    QList<qint64> bookIds;
    std::optional<int> source; // -1 all, 0 by hand, 1 import, 120 repeat task, 121 installment
    std::optional<int> image;  // 1 with images, 0 without, else all
    QSet<qint64> assetIds;
    QSet<QString> tagIds;
    bool withoutAccount = false;
    bool includeSubCategories = false;
    bool searchTags = false; // the keyword also matches tag names (the user's tag switch)
    bool newestFirst = true;
};

// Where a search read in pages stands, per book: the time of the last bill read and how many
// bills of that second were read (the next page goes on after them).
struct BillSearchCursor {
    struct Book {
        bool started = false;
        qint64 time = 0;
        int atTime = 0;
        qint64 packId = -1, id = 0; // the last bill read
        bool done = false;
    };
    QHash<qint64, Book> books; // book id -> where its bills stand
};

// One page of a search: the bills that pass every filter (maybe fewer than the page size), and
// whether bills are left to read.
struct BillSearchPage {
    QList<Bill> bills;
    bool hasMore = false;
};

// The kinds of bills that share the pack ids. The server gives them from one sequence, and a
// bill's source (or type) tells its kind; a read or delete of one kind leaves the others alone.
enum class BillPackKind {
    Any,         // every bill of the pack id
    Installment, // source 121
    Repeat,      // source 120, or 1 as older tasks wrote
    Import,      // any source but 1, 120 and 121
    Baoxiao,     // reimbursement records (type 21)
};

struct BillPackOptions {
    std::optional<qint64> assetId;
    bool sortByTimeDesc = true;
    BillPackKind kind = BillPackKind::Any;
};

struct BillFindOptions {
    bool withCategory = false;
    bool withTags = false;
};

enum class BXFilterType { Not, OnlyHas, All };

// What statByTime sums.
struct BillStatOptions {
    bool forBudget = false;                 // counted unless not in budget (else unless not counted)
    std::optional<QString> currency;        // keep only bills entered in this currency
    std::optional<QString> convertCurrency; // amounts in this currency; none: the base currency
    std::optional<QString> memberId;        // on a shared book, only this member's bills
    bool sqlSums = true;                    // false: every bill through BillStatItem (for checks)
};

// The bills of one type and category in a period.
struct BillCategorySum {
    int type = 0;
    std::optional<qint64> cateid;
    std::shared_ptr<const Category> category; // null when the category is not stored
    StatSet statSet;                          // each bill's contribution added as one entry
    int bills = 0;
    // The amount a category row books: pureSpend (types 0, 10), pureIncome (1, 11) or baoxiaoSpend
    // (5) of each bill, only when above 0.
    double booked = 0;
    int bookedCount = 0;
    // Budget use: each bill's totalSpend (types 0, 5, 10) or fee (2, 3) when above 0.
    double spendUse = 0;
    int spendUseCount = 0;
};

// The period a bill falls in, by its local calendar date.
enum class BillPeriodGrain { None, Day, Month, Year };

// The key of BillPlainGroup::period for a local date.
qint64 billPeriodKey(BillPeriodGrain grain, const QDate& date);

struct BillPlainOptions {
    BillPeriodGrain grain = BillPeriodGrain::None;
    std::optional<QStringList> memberIds; // only bills recorded by these user ids
};

// Plain bills of one period, member, type and category.
struct BillPlainGroup {
    // Day: the julian day of the local date; month: year * 100 + month; year: the year; none: 0.
    qint64 period = 0;
    QString userid;
    int type = 0;
    std::optional<qint64> cateid;
    std::shared_ptr<const Category> category; // null when the category is not stored
    StatSet statSet;                          // each bill's contribution added as one entry
    qint64 bills = 0;
    double booked = 0; // pureSpend (type 0) or pureIncome (1) of each bill above 0
    int bookedCount = 0;
    qint64 newestTime = 0;
};

// A bill's place in the standard order (time, pack id, id).
struct BillOrderKey {
    qint64 time = 0, packId = 0, id = 0;
    auto operator<=>(const BillOrderKey&) const = default;
};

struct BillPlainGroups {
    QList<BillPlainGroup> groups; // by period, member, type, category
    qint64 bills = 0;
    // Per member, the oldest plain bill: its place and stored name.
    QHash<QString, std::pair<BillOrderKey, std::optional<QString>>> oldestOfMember;
    // Per book (in the order asked) that holds a plain bill: the newest one's place.
    QList<std::pair<int, BillOrderKey>> newestOfBook;
};

struct BillStats {
    StatSet total;                     // every bill's contribution added as one entry
    QList<BillCategorySum> categories; // by type, then category id (none first)
    qint64 bills = 0;
    double flaggedNotBudget = 0; // totalFlagBudget of the bills flagged not in budget
};

class BillDao : public BaseDao<Bill> {
public:
    using BillFilter = std::function<bool(Bill&)>;

    BillDao() : BaseDao<Bill>(QStringLiteral("user_bill")) {}
    std::optional<Bill> parseFromDB(const zdb::Row& row) const override { return Bill::fromJson(row); }

    // time, packid, id: all descending unless asc.
    static QList<OrderByCol> billOrderCols(bool asc = false);
    static QString buildOrderCols();

    // Sets columns of the bill with that id; true when a row changed.
    bool updateFields(qint64 id, const zdb::Row& fields) const {
        return updateFieldsBy({getPKName()}, {QVariant(id)}, fields) > 0;
    }

    // ---- lists and finds
    struct AssembleOptions {
        BillFilter filter;
        bool loadParentCategory = false;
        bool loadSubBaoxiaoBills = true;
        // The filter looks at the row alone: drop rows before their categories and links load.
        bool filterFirst = false;
        bool loadLinkedBills = true; // the refund and reimbursement bills of each bill
    };
    // Rows to bills with their categories, tags and linked refund and reimbursement bills.
    QList<Bill> _listFromDB(const QList<zdb::Row>& rows, bool withCategory, const AssembleOptions& options) const;
    QList<Bill> _listFromDB(const QList<zdb::Row>& rows, bool withCategory) const {
        return _listFromDB(rows, withCategory, AssembleOptions{});
    }
    // The bills of a SELECT of every column of user_bill, read column by column (rows that are no
    // bill are skipped), without categories or linked bills.
    QList<Bill> _queryBills(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& options) const;
    // _queryBills, then the assembly of _listFromDB.
    QList<Bill> _listBills(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& raw,
                           bool withCategory, const AssembleOptions& options) const;
    QList<Bill> _listBills(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& raw,
                           bool withCategory) const {
        return _listBills(wheres, whereArgs, raw, withCategory, AssembleOptions{});
    }
    // Fills categories, tags and linked bills in place, then keeps the bills the filter passes.
    void _assemble(QList<Bill>& bills, bool withCategory, const AssembleOptions& options) const;
    // Fetched 50 ids per query, whatever their status, user or book.
    QHash<qint64, Bill> _getBillsInBatches(const QList<qint64>& ids) const;
    static std::optional<QList<Bill>> _assembleSubBills(const QHash<qint64, Bill>& map, const QList<qint64>& ids);

    struct TimeOptions {
        std::optional<QString> currency; // keep only bills entered in this currency
        BillFilter dbFilter;
        bool loadParentCategory = false;
        std::optional<QString> memberId;
        QString order; // replaces the standard order ("time" gives oldest first)
        bool sortByTimeDesc = true;
        std::optional<QStringList> memberIds; // only bills recorded by these user ids
        bool skipPlain = false;               // leave out the bills plainSumsByPeriod sums
        std::optional<qint64> billId;         // only the bill with this id
        // forEachByTime: false leaves out the linked refund and reimbursement bills (and their read).
        bool loadLinkedBills = true;
    };
    // The bills of the books in [start, end] (seconds, both inclusive), except local deletions.
    QList<Bill> listByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                           const TimeOptions& options) const;
    QList<Bill> listByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end) const {
        return listByTime(userId, bookIds, start, end, TimeOptions{});
    }
    using BillVisitor = std::function<void(const Bill&)>;
    // The bills of listByTime, assembled and filtered alike, handed to fn one at a time in the
    // query's order, book after book (not merged across books). One Bill is reused for every row:
    // fn copies what it keeps. An exception from fn ends the read and reaches the caller.
    void forEachByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                       const TimeOptions& options, const BillVisitor& fn) const;
    // The statistic sets of listByTime's bills: bills without extra, flags, images or currency
    // values are summed by the database; the others go through BillStatItem one by one.
    BillStats statByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                         const BillStatOptions& options = {}) const;
    // The statistic sets statByTime gives, of bills already at hand (read as listByTime reads
    // them): every bill through BillStatItem.
    BillStats statOfBills(const QList<Bill>& bills, const BillStatOptions& options = {}) const;
    // The WHERE term of the bills that statByTime lets the database sum.
    static QString plainBillCondition();
    // The bills of plainBillCondition in [start, end], summed per local calendar period (of the
    // grain), recording member, type and category, read from the covering index.
    BillPlainGroups plainSumsByPeriod(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                                      const BillPlainOptions& options) const;

    QList<Bill> listByMember(const QString& userId, const QString& memberId, const QList<qint64>& bookIds, qint64 start,
                             qint64 end, const std::optional<QString>& currency = std::nullopt,
                             const BillFilter& dbFilter = {}) const;

    struct AssetOptions {
        qint64 startTimeInSec = 0; // exclusive; negative: no lower bound
        qint64 endTimeInSec = 0;   // inclusive when above 0
    };
    QList<Bill> listByAsset(const QString& userId, qint64 assetId, const AssetOptions& options) const;
    QList<Bill> listByAsset(const QString& userId, qint64 assetId) const {
        return listByAsset(userId, assetId, AssetOptions{});
    }
    // The bills listByAsset gives for any of the accounts, each once, in the table's order (one
    // pass over the table, no index), with only the columns an account's sums read: no remark,
    // images, categories or linked bills. One Bill is reused for every row.
    void forEachByAssets(const QString& userId, const QList<qint64>& assetIds, const BillVisitor& fn) const;
    QList<Bill> listByTag(const QString& userId, const QSet<QString>& tagIds, qint64 start, qint64 end) const;

    struct CategoryOptions {
        std::optional<QString> currency;
        BillFilter dbFilter;
    };
    QList<Bill> listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                               bool withSubCategories, const CategoryOptions& options = {}) const;
    QList<Bill> _listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                                const CategoryOptions& options = {}) const;

    using PackOptions = BillPackOptions;
    QList<Bill> listByPackId(const QString& userId, qint64 packId, const PackOptions& options = {}) const;

    using FindOptions = BillFindOptions;
    std::optional<Bill> findById(qint64 id, const FindOptions& options = {}) const;
    // The account of the latest bill of that category, or -1.
    qint64 findLastBillByCategory(const QString& userId, const Category& category) const;
    // The source account of the latest transfer or repayment of the book, or -1.
    qint64 findLastBillOfTransfer(const QString& userId, qint64 bookId) const;

    // ---- search
    QList<Bill> search(const QString& userId, const BillSearchQuery& query) const;
    QList<Bill> _searchInner(const QString& userId, qint64 bookId, const BillSearchQuery& query) const;
    // The next `limit` bills of the search in list order (over every book of the query) after
    // the cursor, which moves on; each book's page is one statement over the bills.
    BillSearchPage searchPage(const QString& userId, const BillSearchQuery& query, BillSearchCursor& cursor,
                              int limit) const;
    // The conditions of a search over one book: tested by the database on the search index,
    // then by the filter on the bills read.
    struct SearchSql {
        QString where;
        QVariantList args;
        BillFilter filter;
    };
    SearchSql _searchSql(const QString& userId, qint64 bookId, const BillSearchQuery& query) const;
    // One book's bills of a page, unassembled and unfiltered.
    QList<Bill> _searchPageOf(const SearchSql& sql, bool newestFirst, const BillSearchCursor::Book& at,
                              int limit) const;
    BillFilter _buildSearchDBFilter(const QString& userId, qint64 bookId, const QString& keyword,
                                    bool includeSubCategories, bool searchTags) const;
    // What a search keyword matches besides remarks.
    struct SearchKeyword {
        QString keyword;
        QSet<qint64> cateIds;
        double amount = -1; // the keyword read as an amount, -1 when it is none
        std::optional<QSet<QString>> tagIds;
    };
    SearchKeyword _searchKeyword(const QString& userId, qint64 bookId, const QString& keyword,
                                 bool includeSubCategories, bool searchTags) const;
    static BillFilter _keywordFilter(const SearchKeyword& kw);
    QSet<qint64> _searchCategoryIds(const QString& userId, qint64 bookId, const QString& keyword,
                                    bool includeSubCategories) const;
    std::optional<QSet<QString>> _searchTags(const QString& userId, const QString& keyword) const;
    // searchTags: the keyword also matches tag names.
    QList<Bill> loadBaoxiao(const QString& userId, qint64 bookId, BXFilterType type,
                            const std::optional<QString>& keyword, bool includeSubCategories,
                            bool searchTags = false) const;

    // ---- sync state and maintenance
    QList<Bill> listUnSync(const QString& userId, int limit) const;
    int getUnSyncCount(const QString& userId) const;
    // The book's bills of the user (or of nobody) that wait to be pushed.
    qint64 waitingCountOfBook(const QString& userId, qint64 bookId) const;
    // At sign-in: the bills recorded while nobody was signed in become the user's and wait to be
    // pushed, in one transaction; gives how many.
    qint64 adoptSignedOutBills(const QString& userId) const;
    // One transaction. A pulled bill never replaces a local deletion that waits to be pushed, and
    // replaces a waiting change only when it was updated later; pulled deletions remove any row.
    void savePullResult(const SyncResultPull& page) const;
    // One transaction. With the rows as they were sent, an accepted id becomes synced only while
    // its row is still the one sent; a row changed since waits for the next push. Gives the ids
    // it marked synced.
    QList<qint64> saveSyncResultV1(const std::optional<SyncDataSet>& answer,
                                   const QHash<qint64, zdb::Row>* sentRows = nullptr) const;
    // The stored rows of these ids, every column, for comparing later.
    QHash<qint64, zdb::Row> rawRowsOf(const QList<qint64>& ids) const;
    // Bills and the categories they carry, in one transaction.
    void saveAll(const QList<Bill>& bills) const;
    // Deletes the book's bills in [start, end], both inclusive; gives the number deleted.
    qint64 clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end) const;
    // Deletes the book's bills the server already holds (status 1); waiting changes stay.
    qint64 deleteSyncedOfBook(const QString& userId, qint64 bookId) const;
    qint64 deleteSyncedData() const;
    // Deletes at most `limit` synced bills (status 1) that a pull of the user brings back: those
    // of the user's own and shared books, and of book -1 only the user's. Gives how many went.
    qint64 deleteSyncedChunkOfUser(const QString& userId, int limit) const;
    // Deletes the imported bills of the pack: a plan's or a repeat task's bill of the same number stays.
    qint64 deleteImportList(const QString& userId, qint64 packId) const;
    // Deletes the rows of these ids in one statement; throws zdb::SqlError when it fails.
    qint64 deleteRows(const QList<qint64>& ids) const;
    static qint64 deleteWrongDeletedImportBills(zdb::Database& db, const QString& userId);
    // Deletes the reimbursement records of these bills; gives how many were deleted.
    int deleteBaoxiaoEdBills(const QString& userId, const QList<Bill>& bills) const;
    // Bills of the category of the user (or of nobody) not marked deleted.
    qint64 countLiveOfCategory(const QString& userId, qint64 cateId) const;
    // After a category is deleted: its bills take the replacement (-1 for none); with newBookId,
    // the user's (or nobody's) among them also move into that book. One transaction.
    void replaceCategory(const QString& userId, qint64 cateId, qint64 newCateId, std::optional<qint64> newBookId) const;
    // Rewrites the account descriptions after a rename; gives how many bills were rewritten.
    int changeAssetName(const QString& userId, qint64 assetId, const QString& oldName, const QString& newName) const;

    // Streams the rows of a SELECT of every column through the assembly of _listFromDB (sub-bills
    // loaded unless loadLinkedBills is false); fn sees each bill that passes the filter.
    void _forEachBill(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& raw,
                      bool withCategory, const AssembleOptions& options, const BillVisitor& fn) const;

private:
    void _timeWheres(const QString& userId, qint64 bookId, qint64 start, qint64 end,
                     const std::optional<QString>& memberId, QStringList& wheres, QVariantList& args,
                     const std::optional<QStringList>& memberIds = std::nullopt) const;
    BillFilter currencyFilter(const BillFilter& dbFilter, const std::optional<QString>& currency) const;
};
