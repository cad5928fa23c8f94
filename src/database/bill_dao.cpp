/*
 * Reads, searches, syncs and deletes bill rows. List reads build conditions, fetch through
 * _queryBills and pass the result to _assemble, which attaches categories, tags and linked bills
 * and applies the filter; streaming reads hand one reused bill after another to a visitor. Rows
 * are read column by column first, with a JSON parser behind that for unusual ones. Search narrows
 * the rows in SQL and finishes the test in a C++ filter. Pulled pages and sync answers are stored
 * in one transaction each, and the status column decides which local rows give way.
 */
#include "database/bill_dao.h"

#include "bean/bean_env.h"
#include "database/bill_row_writer.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/db_schema.h"
#include "database/tag_dao.h"
#include "utils/clock.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"
#include "utils/money_display_config.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDebug>
#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <tuple>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace bill_dao_impl {

// Ids per IN list in _getBillsInBatches: 120 ids make three queries, of 50, 50 and 20.
constexpr int kBatch = 50;

QString qs(const char* s) { return QString::fromLatin1(s); }

// True when a comes before b in the standard bill order: time, then pack id, then id.
bool billBefore(const Bill& a, const Bill& b, bool desc) {
    // The ties hold references, so no bill is copied. For descending order the operands are
    // swapped rather than the result negated: a negated "less" would put two equal bills before
    // each other, which the standard sorts do not allow.
    const auto ka = std::tie(a.time, a.packId, a.id);
    const auto kb = std::tie(b.time, b.packId, b.id);
    return desc ? kb < ka : ka < kb;
}

// Stable, so bills with equal keys stay in the order in which they were appended.
void sortBills(QList<Bill>& bills, bool desc) {
    std::stable_sort(bills.begin(), bills.end(),
                     [desc](const Bill& a, const Bill& b) { return billBefore(a, b, desc); });
}

} // namespace bill_dao_impl

using namespace bill_dao_impl;

namespace bill_dao_impl {
// Rows whose extra the reader keeps ("null" and "[]" stand for none).
constexpr const char* kHasExtra = "(extra IS NOT NULL AND extra NOT IN ('null','[]'))";
} // namespace bill_dao_impl

using namespace bill_dao_impl;

// The three columns share one direction, which makes this the SQL twin of billBefore: lists
// ordered by SQLite and lists ordered by sortBills follow the same rule. The id at the end settles
// ties, so the order is repeatable.
QList<OrderByCol> BillDao::billOrderCols(bool asc) { return {{qs("time"), asc}, {qs("packid"), asc}, {qs("id"), asc}}; }

QString BillDao::buildOrderCols() { return buildOrderSQL(billOrderCols()).value_or(QString()); }

// ---------------------------------------------------------------------------------------------
// assembly

namespace bill_dao_impl {

// What the row reader does with a result column. Skip stands for a name it does not know and
// passes over; Unknown stands for one it knows but leaves to the map parser, so its presence
// switches the reader off for the whole statement.
enum class BillCol {
    Skip,
    Id,
    Userid,
    Bookid,
    Type,
    Remark,
    Money,
    Status,
    Cateid,
    Time,
    Createtime,
    Updatetime,
    Assetid,
    Fromid,
    Targetid,
    Descinfo,
    Extra,
    Fromact,
    Targetact,
    Packid,
    Platform,
    Username,
    Bookname,
    Images,
    Unknown,
};

// Runs once per result column when a reader is built, not once per row, so the lookup by name
// stays out of the row loop. The match is case-sensitive.
BillCol billColumnKind(const char* name) {
    static const QHash<QByteArray, BillCol> kinds = {
        {"id", BillCol::Id},
        {"userid", BillCol::Userid},
        {"bookid", BillCol::Bookid},
        {"type", BillCol::Type},
        {"remark", BillCol::Remark},
        {"money", BillCol::Money},
        {"status", BillCol::Status},
        {"cateid", BillCol::Cateid},
        {"time", BillCol::Time},
        {"createtime", BillCol::Createtime},
        {"updatetime", BillCol::Updatetime},
        {"assetid", BillCol::Assetid},
        {"fromid", BillCol::Fromid},
        {"targetid", BillCol::Targetid},
        {"descinfo", BillCol::Descinfo},
        {"extra", BillCol::Extra},
        {"fromact", BillCol::Fromact},
        {"targetact", BillCol::Targetact},
        {"packid", BillCol::Packid},
        {"platform", BillCol::Platform},
        {"username", BillCol::Username},
        {"bookname", BillCol::Bookname},
        {"images", BillCol::Images},
        {"category", BillCol::Unknown}, // only server maps carry it
    };
    return kinds.value(QByteArray(name), BillCol::Skip);
}

// Reads bill rows column by column into the record, without a JSON map per row. It takes only
// the storage types the bill table holds in practice and gives up (false) on anything else, so
// the caller can hand that row to the map reader, which decides exactly as for any other map.
class BillRowReader {
public:
    explicit BillRowReader(sqlite3_stmt* st) : _st(st) {
        const int n = sqlite3_column_count(st);
        _cols.reserve(n);
        // One bit for each column a bill cannot do without: 1, 2, 4, 8, 16 and 32 add up to 63. A
        // result without money reaches only 31, and read() then refuses all its rows.
        unsigned required = 0;
        for (int i = 0; i < n; ++i) {
            const BillCol c = billColumnKind(sqlite3_column_name(st, i));
            if (c == BillCol::Unknown) _usable = false;
            switch (c) {
            case BillCol::Id: required |= 1; break;
            case BillCol::Userid: required |= 2; break;
            case BillCol::Type: required |= 4; break;
            case BillCol::Status: required |= 8; break;
            case BillCol::Time: required |= 16; break;
            case BillCol::Money: required |= 32; break;
            default: break;
            }
            _cols.append(c);
        }
        if (required != 63) _usable = false;
    }

    // On false the bill may be half filled, as the columns before the failing one are already set.
    // The caller must overwrite it with a parsed bill or drop it; readRow and readBills do one or
    // the other.
    bool read(Bill& b) {
        if (!_usable) return false;
        try {
            for (int i = 0; i < _cols.size(); ++i) {
                if (!readColumn(b, i, _cols[i])) return false;
            }
        } catch (const std::exception&) {
            return false; // malformed nested text: the map reader logs and refuses it
        }
        return true;
    }

private:
    int type(int i) const { return sqlite3_column_type(_st, i); }
    qint64 integer(int i) const { return sqlite3_column_int64(_st, i); }
    std::string_view bytes(int i) const {
        // The text is asked for before its length, so the length is that of the UTF-8 form. The
        // view points into SQLite's memory and ends with the next step, so whatever is kept must
        // be copied out first.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_st, i));
        return p ? std::string_view(p, size_t(sqlite3_column_bytes(_st, i))) : std::string_view();
    }
    QString text(int i) const {
        const std::string_view v = bytes(i);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    // Texts that repeat from row to row share one string.
    struct Shared {
        std::string bytes;
        QString text;
        // Tells "nothing seen yet" from an empty text. Without it a first value of "" would equal
        // the initial bytes, and the null string would be returned instead of an empty one.
        bool set = false;
    };
    static QString sharedText(std::string_view v, Shared& last) {
        // Compares the raw bytes with those of the previous row and on a match returns the
        // implicitly shared string: a run of 1000 bills of one user decodes the user id once.
        if (!last.set || v != last.bytes) {
            last.bytes.assign(v);
            last.text = QString::fromUtf8(v.data(), qsizetype(v.size()));
            last.set = true;
        }
        return last.text;
    }
    bool readInt(int i, qint64& out) const {
        // SQLite would convert a text such as "abc" to 0 without complaint, so the storage type is
        // checked before the value is taken.
        if (type(i) != SQLITE_INTEGER) return false;
        out = integer(i);
        return true;
    }
    bool readIdOr(int i, qint64& out) const {
        // A NULL book, account or pack becomes -1. The bill's own id goes through readInt instead,
        // where NULL refuses the row.
        if (type(i) == SQLITE_NULL) {
            out = -1;
            return true;
        }
        return readInt(i, out);
    }
    bool readOptText(int i, std::optional<QString>& out) const {
        switch (type(i)) {
        // The reset matters for a reused bill, which still holds the text of the row before.
        case SQLITE_NULL: out.reset(); return true;
        case SQLITE_TEXT: out = text(i); return true;
        default: return false;
        }
    }

    bool readSideText(int i, Bill& b, void (Bill::*set)(const std::optional<QString>&)) const {
        std::optional<QString> t;
        if (!readOptText(i, t)) return false;
        (b.*set)(t);
        return true;
    }

    // Narrowing a larger value would change it silently: 4294967296 would become 0. Such a row
    // goes to the map parser instead.
    static bool fitsInt(qint64 v) {
        return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
    }

    bool readColumn(Bill& b, int i, BillCol c) {
        qint64 v = 0;
        switch (c) {
        case BillCol::Skip:
        case BillCol::Unknown: return true;
        case BillCol::Id: return readInt(i, b.id);
        case BillCol::Userid:
            if (type(i) != SQLITE_TEXT) return false;
            b.userid = sharedText(bytes(i), _lastUser);
            return true;
        case BillCol::Type:
            if (!readInt(i, v) || !fitsInt(v)) return false;
            b.type = int(v);
            return true;
        case BillCol::Status:
            if (!readInt(i, v) || !fitsInt(v)) return false;
            b.status = int(v);
            return true;
        case BillCol::Time: return readInt(i, b.time);
        // A whole amount can be stored as an integer, so both number types are taken; NULL or text
        // refuses the row.
        case BillCol::Money:
            if (type(i) == SQLITE_FLOAT)
                b.money = sqlite3_column_double(_st, i);
            else if (type(i) == SQLITE_INTEGER)
                b.money = double(integer(i));
            else
                return false;
            return true;
        case BillCol::Bookid: return readIdOr(i, b.bookId);
        case BillCol::Assetid: return readIdOr(i, b.assetid);
        case BillCol::Fromid: return readIdOr(i, b.fromid);
        case BillCol::Targetid: return readIdOr(i, b.targetid);
        case BillCol::Packid: return readIdOr(i, b.packId);
        case BillCol::Remark: return readOptText(i, b.remark);
        case BillCol::Descinfo: return readOptText(i, b.descinfo);
        case BillCol::Fromact: return readOptText(i, b.fromact);
        case BillCol::Targetact: return readOptText(i, b.targetact);
        case BillCol::Username:
            if (type(i) == SQLITE_TEXT) {
                b.editSide().userName = sharedText(bytes(i), _lastUserName);
                return true;
            }
            // Text was handled above, so only NULL goes through the setter here; other storage
            // types refuse the row.
            return readSideText(i, b, &Bill::setUserName);
        case BillCol::Bookname:
            if (type(i) == SQLITE_TEXT) {
                b.editSide().bookName = sharedText(bytes(i), _lastBookName);
                return true;
            }
            return readSideText(i, b, &Bill::setBookName);
        case BillCol::Cateid:
            // The category is optional in the record, so NULL clears it instead of becoming -1 as
            // for the account ids.
            if (type(i) == SQLITE_NULL) {
                b.cateid.reset();
                return true;
            }
            if (!readInt(i, v)) return false;
            b.cateid = v;
            return true;
        case BillCol::Createtime:
        case BillCol::Updatetime:
            // NULL turns into 0 and is still assigned, so a reused bill does not keep the time of
            // the row before.
            if (type(i) == SQLITE_NULL)
                v = 0;
            else if (!readInt(i, v))
                return false;
            (c == BillCol::Createtime ? b.createtime : b.updatetime) = v;
            return true;
        case BillCol::Platform:
            if (type(i) == SQLITE_NULL) {
                b.platform = 0;
                return true;
            }
            if (!readInt(i, v) || !fitsInt(v)) return false;
            b.platform = int(v);
            return true;
        case BillCol::Extra: {
            // Nothing is cleared here: readRow has already reset the extra of a reused bill.
            if (type(i) == SQLITE_NULL) return true;
            if (type(i) != SQLITE_TEXT) return false;
            const std::string_view t = bytes(i);
            if (t == "null") return true;
            // Text that yields no map leaves the extra unset, yet the row is accepted. Malformed
            // text that throws is caught in read() and refuses it.
            if (auto m = json_utils::string_to_map(json_utils::decode(std::string(t))))
                b.extra = BillExtra::fromJson(*m);
            return true;
        }
        case BillCol::Images: {
            // A stored bill always gets a list, empty when there are no images.
            QStringList list;
            // SQL NULL and a decoded null both give the empty list, and null items are dropped:
            // ["a",null] gives one image. An item of another kind, such as a number, refuses the
            // row.
            if (type(i) == SQLITE_TEXT) {
                const Json decoded = json_utils::decode(std::string(bytes(i)));
                if (decoded.is_array()) {
                    for (const Json& item : decoded) {
                        if (item.is_null()) continue;
                        if (!item.is_string()) return false;
                        list.append(json_utils::qstr(item.get_ref<const std::string&>()));
                    }
                } else if (!decoded.is_null()) {
                    return false;
                }
            } else if (type(i) != SQLITE_NULL) {
                return false;
            }
            b.images = std::move(list);
            return true;
        }
        }
        return true;
    }

    sqlite3_stmt* _st;
    QList<BillCol> _cols;
    bool _usable = true;
    Shared _lastUser;
    Shared _lastUserName;
    Shared _lastBookName;
};

// The bill counterpart of listAllRaw: it gives only the text, so callers can prepare it and step
// through the rows without a JSON map for each. _forEachBill depends on the text beginning with
// "SELECT *".
QString billSelectSql(const QString& table, const QStringList& wheres, const TableAccess::RawOptions& options) {
    QString sql = QStringLiteral("SELECT * FROM ") + zdb::quoteName(table);
    const QString where = TableAccess::generateWhereAndSQL(wheres, options.whereEquals).value_or(QString());
    if (!where.trimmed().isEmpty()) sql += QStringLiteral(" WHERE") + where;
    if (const auto order = TableAccess::buildOrderSQL(options.orderCols))
        sql += QStringLiteral(" ORDER BY") + *order;
    else if (!options.orderText.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderText;
    if (options.limit) sql += QStringLiteral(" LIMIT %1").arg(*options.limit);
    return sql;
}

} // namespace bill_dao_impl

using namespace bill_dao_impl;

namespace bill_dao_impl {

// The categories and tags of one read, each looked up at most once (tags also when not found).
class BillLookups {
public:
    // Bills of one category point to one shared object. The object holding these maps lives for a
    // single read, so a category changed afterwards is not served from an old copy in the next
    // read.
    void fill(Bill& bill, bool withCategory, bool loadParentCategory) {
        qint64 parentId = -1;
        if (withCategory && bill.cateid) {
            const qint64 cid = *bill.cateid;
            auto it = _categories.constFind(cid);
            if (it != _categories.constEnd()) {
                bill.category = it.value();
            } else {
                // A category that is not found is kept too, as none, so it is asked only once.
                std::shared_ptr<const Category> c;
                // A row without an id is treated like a category that does not exist.
                if (const auto row = _categoryDao.findItemById(cid); row && !row->empty() && row->contains("id")) {
                    if (auto parsedCategory = Category::fromJson(*row))
                        c = std::make_shared<const Category>(std::move(*parsedCategory));
                }
                bill.category = c;
                _categories.insert(cid, c);
            }
            // With no category, or one without a parent, the parent id stays -1 and the next block
            // is skipped.
            if (bill.category) parentId = bill.category->parentId.value_or(-1);
        }
        if (loadParentCategory && parentId >= 0) {
            auto it = _categories.constFind(parentId);
            // The hit can be a null pointer, when the same id was already looked up as a bill's
            // own category and not found; the bill then has no parent category either.
            if (it != _categories.constEnd()) {
                bill.editSide().parentCategory = it.value();
            } else if (!_missingParents.contains(parentId)) {
                if (auto parent = _categoryDao.findById(parentId)) {
                    auto p = std::make_shared<const Category>(std::move(*parent));
                    _categories.insert(parentId, p);
                    bill.editSide().parentCategory = p;
                } else {
                    _missingParents.insert(parentId); // not asked again in this read
                }
            }
        }
        if (bill.extra && bill.extra->tagIDs && !bill.extra->tagIDs->isEmpty()) {
            // The tag list follows the order of the ids and passes over those not stored: for a,
            // x, b with x missing it holds a and b. When none is found the list stays unset rather
            // than empty.
            for (const QString& tid : *bill.extra->tagIDs) {
                auto it = _tags.constFind(tid);
                if (it == _tags.constEnd()) it = _tags.insert(tid, _tagDao.findById(tid));
                if (it.value()) {
                    std::optional<QList<Tag>>& tags = bill.editSide().tagList;
                    if (!tags) tags = QList<Tag>();
                    tags->append(*it.value());
                }
            }
        }
    }

private:
    QHash<qint64, std::shared_ptr<const Category>> _categories;
    QSet<qint64> _missingParents;
    QHash<QString, std::optional<Tag>> _tags;
    CategoryDao _categoryDao;
    TagDao _tagDao;
};

// Sets the refund and reimbursement bills of a bill from the sub-bills of its read.
void linkSubBills(Bill& bill, const QHash<qint64, Bill>& subBills) {
    if (subBills.isEmpty()) return;
    QList<qint64> bxIds;
    if (bill.extra && bill.extra->bxs) {
        for (const auto& [id, amount] : *bill.extra->bxs)
            bxIds << id;
    }
    // The ids in the extra say which bills belong here; the hash only supplies their contents, so
    // one hash serves all bills of the read.
    std::optional<QList<Bill>> baoxiao = BillDao::_assembleSubBills(subBills, bxIds);
    std::optional<QList<Bill>> refunds =
        BillDao::_assembleSubBills(subBills, bill.extra ? bill.extra->getRefundBillIds() : QList<qint64>());
    // A bill with neither links nor a side record stays without one. Where a side exists both
    // lists are assigned, even as none, so nothing stale remains in them.
    if (!baoxiao && !refunds && !bill.hasSide()) return;
    Bill::Side& side = bill.editSide();
    side.baoxiaoBills = std::move(baoxiao);
    side.refundBills = std::move(refunds);
}

// True when SQLite answers the count from a range of a covering index alone, calling no function
// on the entries it passes. The answer depends only on the statement's text and the schema, so it
// is kept per text.
bool countIsCheap(zdb::Database& db, const QString& countSql) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    {
        // The lock covers only the lookup, not the planning below. Two threads may therefore work
        // out the same text at once, and both store the same answer.
        QMutexLocker lock(&mutex);
        if (const auto it = known.constFind(countSql); it != known.constEnd()) return it.value();
    }
    const zdb::Database::Shape shape = db.shapeOf(countSql);
    // Each line of the plan has to be a SEARCH over a covering index: "SCAN user_bill" fails, and
    // so does a search that goes on to the table. An empty plan counts as not cheap, and one
    // function opcode is enough to turn the answer to false.
    bool cheap = !shape.plan.isEmpty();
    for (const QString& line : shape.plan)
        cheap = cheap && line.startsWith(QLatin1String("SEARCH ")) &&
                line.contains(QLatin1String(" USING COVERING INDEX "));
    for (const QString& op : shape.opcodes)
        cheap = cheap && !op.startsWith(QLatin1String("Function")) && !op.startsWith(QLatin1String("PureFunc"));
    QMutexLocker lock(&mutex);
    if (known.size() >= 512) known.clear(); // texts built from many ids do not pile up
    known.insert(countSql, cheap);
    return cheap;
}

// Clears what a reused bill carries from its last row; the row reader sets every column itself.
void resetForRow(Bill& b) {
    b.extra.reset();
    b.category.reset();
    b.clearSide();
    b.isLastInGroup = false;
}

// Reads the statement's current row into the reused `bill`: the column reader, else the whole-row
// parser; false for a row neither can read.
bool readRow(const zdb::Statement& st, BillRowReader& reader, Bill& bill) {
    resetForRow(bill);
    if (reader.read(bill)) return true;
    std::optional<Bill> parsed = Bill::fromJson(st.row());
    if (!parsed) return false;
    bill = std::move(*parsed);
    return true;
}

} // namespace bill_dao_impl

using namespace bill_dao_impl;

namespace bill_dao_impl {

// Where a read sorts its bills itself, newest first by (time, packid, id): each kept row's key and
// place, taken from the statement's own columns. `sortable` turns false at a row whose time or
// packid is of a kind only SQLite ranks (not an integer, or a NULL time).
struct NewestFirstKeys {
    // The sort moves these small keys instead of whole bills. The field `at` is the bill's index
    // in the list as it was read, from which sort() later finds it.
    struct Key {
        qint64 time;
        bool packNull;
        qint64 pack;
        qint64 id;
        qsizetype at;
    };
    std::vector<Key> keys;
    bool sortable = true;
    int timeCol = -1;
    int packCol = -1;
    int idCol = -1;

    void columnsOf(sqlite3_stmt* st) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const std::string_view name = sqlite3_column_name(st, i);
            if (name == "time") timeCol = i;
            if (name == "packid") packCol = i;
            if (name == "id") idCol = i;
        }
        // Without all three columns there is no key to compare, so loadBaoxiao falls back to
        // ordering in SQL.
        sortable = timeCol >= 0 && packCol >= 0 && idCol >= 0;
    }
    // Call it once for each bill that stays in the list, with its final index. As long as
    // `sortable` holds there is then exactly one key per bill, and sort() relies on that when it
    // uses the key positions as places in the list.
    void add(sqlite3_stmt* st, qsizetype at) {
        if (!sortable) return;
        const int packType = sqlite3_column_type(st, packCol);
        if (sqlite3_column_type(st, timeCol) != SQLITE_INTEGER || sqlite3_column_type(st, idCol) != SQLITE_INTEGER ||
            (packType != SQLITE_INTEGER && packType != SQLITE_NULL)) {
            sortable = false;
            return;
        }
        // SQLite gives 0 for a NULL packid, so two NULLs tie on `pack` and the id decides;
        // `packNull` keeps them apart from a real 0.
        keys.push_back({sqlite3_column_int64(st, timeCol), packType == SQLITE_NULL, sqlite3_column_int64(st, packCol),
                        sqlite3_column_int64(st, idCol), at});
    }
    // "ORDER BY time DESC, packid DESC, id DESC": a NULL packid comes after every number.
    void sort(QList<Bill>& bills) {
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
            if (a.time != b.time) return a.time > b.time;
            // When only one of the two is NULL the number goes first, so a precedes b exactly when
            // b is the NULL one.
            if (a.packNull != b.packNull) return b.packNull;
            if (a.pack != b.pack) return a.pack > b.pack;
            return a.id > b.id;
        });
        // The order applied in place, one cycle at a time: place i takes the bill at keys[i].at.
        std::vector<bool> placed(keys.size(), false);
        // With `at` values 2, 0, 1 the bill of place 0 is set aside, bill 2 moves to place 0, bill
        // 1 to place 2, and the one set aside ends in place 1. Each bill moves once, and only one
        // extra bill is held at a time. Places already filled by an earlier cycle are passed over.
        for (qsizetype i = 0; i < qsizetype(keys.size()); ++i) {
            if (placed[i] || keys[i].at == i) continue;
            Bill first = std::move(bills[i]);
            qsizetype to = i;
            while (keys[to].at != i) {
                bills[to] = std::move(bills[keys[to].at]);
                placed[to] = true;
                to = keys[to].at;
            }
            bills[to] = std::move(first);
            placed[to] = true;
        }
    }
};

// A list of many bills is a fresh mapping from the system each time it is built: its memory is
// asked for in large pages, so that filling it faults a few hundred times instead of once per
// 4 KiB (on a virtual machine each fault costs tens of microseconds).
void preferLargePages(const void* data, qsizetype bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr kLarge = 2 * 1024 * 1024;
    // Lists under 8 MiB are left alone, as they would hold too few whole large pages.
    if (bytes < qsizetype(4 * kLarge)) return;
    // The advice must cover whole 2 MiB blocks inside the list, so the start is rounded up and the
    // end down: a list from 3 to 13 MiB is advised from 4 to 12 MiB. Rounding outwards would touch
    // memory that belongs to others.
    const quintptr from = (quintptr(data) + kLarge - 1) & ~(kLarge - 1);
    const quintptr to = (quintptr(data) + quintptr(bytes)) & ~(kLarge - 1);
    // The result is ignored because this is a hint: if the system declines, the list works the
    // same on ordinary pages.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// The bills of a statement, each row read straight into its place (parse: rows the fast reader
// gives up on; keys: filled for a read that sorts its bills itself).
QList<Bill> readBills(zdb::Database& db, const QString& sql, const QVariantList& args, qsizetype expected,
                      const std::function<std::optional<Bill>(const zdb::Row&)>& parse,
                      NewestFirstKeys* keys = nullptr) {
    zdb::Statement st = db.prepare(sql);
    st.bindAll(args);
    QList<Bill> bills;
    // The expected number is only a hint. With 0, or a number that is too low, the loop grows the
    // list itself, from at least 64 places and then by doubling.
    bills.reserve(expected);
    preferLargePages(bills.constData(), bills.capacity() * qsizetype(sizeof(Bill)));
    BillRowReader reader(st.handle());
    if (keys) keys->columnsOf(st.handle());
    while (st.step()) {
        if (bills.size() == bills.capacity()) {
            // Grown here rather than by the list, so that the new block is advised before it is filled.
            bills.reserve(std::max<qsizetype>(64, 2 * bills.capacity()));
            preferLargePages(bills.constData(), bills.capacity() * qsizetype(sizeof(Bill)));
        }
        // Each row starts from a fresh bill, so nothing has to be reset here as readRow does for a
        // reused one.
        Bill& b = bills.emplaceBack();
        if (!reader.read(b)) {
            if (std::optional<Bill> parsed = parse(st.row())) {
                b = std::move(*parsed);
            } else {
                // Taking the empty place back keeps the list free of gaps, and the next row gets
                // the same index.
                bills.removeLast();
                continue;
            }
        }
        if (keys) keys->add(st.handle(), bills.size() - 1);
    }
    return bills;
}

} // namespace bill_dao_impl

QList<Bill> BillDao::_queryBills(const QStringList& wheres, const QVariantList& whereArgs,
                                 const RawOptions& options) const {
    // A bill is large: where an index range alone gives the number of rows, count them first, so
    // the list is sized once and every row is read straight into its place (a growing list holds
    // about twice the bills' memory at its peak). Any other count would repeat the read's own
    // work, so that list grows instead.
    qsizetype expected = 0;
    // The count uses the same conditions as the read, so the same arguments fit both statements.
    QString countSql = QStringLiteral("SELECT COUNT(*) FROM ") + zdb::quoteName(_table);
    const QString where = TableAccess::generateWhereAndSQL(wheres, options.whereEquals).value_or(QString());
    if (!where.trimmed().isEmpty()) countSql += QStringLiteral(" WHERE") + where;
    if (bill_dao_impl::countIsCheap(db(), countSql)) {
        zdb::Statement count = db().prepare(countSql);
        count.bindAll(whereArgs);
        if (count.step()) expected = qsizetype(sqlite3_column_int64(count.handle(), 0));
        // 1000 matching rows under a limit of 50 reserve 50 places. SQLite takes a negative limit
        // as none; here it reserves nothing, and the list grows as rows arrive.
        if (options.limit) expected = std::min<qsizetype>(expected, std::max(0, *options.limit));
    }
    return bill_dao_impl::readBills(db(), billSelectSql(_table, wheres, options), whereArgs, expected,
                                    [this](const zdb::Row& row) { return parseFromDB(row); });
}

QList<Bill> BillDao::_listBills(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& raw,
                                bool withCategory, const AssembleOptions& options) const {
    QElapsedTimer timer;
    timer.start();
    QList<Bill> bills = _queryBills(wheres, whereArgs, raw);
    _assemble(bills, withCategory, options);
    qCDebug(lcDb).noquote() << "bills: query by" << (wheres.isEmpty() ? QStringLiteral("-") : wheres.join(','))
                            << "gave" << bills.size() << "in" << timer.elapsed() << "ms";
    return bills;
}

QList<Bill> BillDao::_listFromDB(const QList<zdb::Row>& rows, bool withCategory, const AssembleOptions& options) const {
    if (rows.isEmpty()) return {};
    QElapsedTimer timer;
    timer.start();
    // For rows already fetched as JSON: they are parsed one by one and then assembled like those
    // of _listBills.
    QList<Bill> bills = parseDB(rows);
    _assemble(bills, withCategory, options);
    qCDebug(lcDb).noquote() << "bills: rows read into" << bills.size() << "in" << timer.elapsed() << "ms";
    return bills;
}

namespace bill_dao_impl {

void keepPassing(QList<Bill>& bills, const std::function<bool(Bill&)>& filter) {
    // Compacts in place and keeps the order: if bill 1 of 0 to 3 fails, bill 2 moves to place 1
    // and bill 3 to place 2, then the tail is erased. The index check avoids moving a bill onto
    // itself, which could empty it.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bills.size(); ++i) {
        if (!filter(bills[i])) continue;
        if (kept != i) bills[kept] = std::move(bills[i]);
        ++kept;
    }
    bills.erase(bills.begin() + kept, bills.end());
}

} // namespace bill_dao_impl

void BillDao::_assemble(QList<Bill>& bills, bool withCategory, const AssembleOptions& options) const {
    if (bills.isEmpty()) return;
    // Filtering first saves the lookups for bills that are dropped, but the filter then sees a
    // bill without category, tags or linked bills. A filter that needs those has to run at the
    // end.
    if (options.filterFirst && options.filter) keepPassing(bills, options.filter);
    QHash<qint64, Bill> subBills;
    QList<qint64> toFetch;
    bill_dao_impl::BillLookups lookups;

    for (Bill& bill : bills) {
        // Refunds and reimbursement records found in the list serve as linked bills themselves.
        // The copy is taken before the lookups below, so, like a fetched one, it carries no
        // category or tags from them.
        if (bill.type == Bill::Refund || bill.type == Bill::BaoxiaoRecord) subBills.insert(bill.id, bill);
        if (bill.extra) {
            for (qint64 id : bill.extra->getRefundBillIds()) {
                // Only list bills met so far are known here, so an id whose bill comes later in
                // the list is fetched too; its fetched copy then takes the same place in the hash.
                if (!subBills.contains(id)) toFetch << id;
            }
            if (options.loadSubBaoxiaoBills && bill.extra->bxs) {
                for (const auto& [id, amount] : *bill.extra->bxs) {
                    if (!subBills.contains(id)) toFetch << id;
                }
            }
        }
        lookups.fill(bill, withCategory, options.loadParentCategory);
    }

    const QHash<qint64, Bill> fetched = _getBillsInBatches(toFetch);
    for (auto it = fetched.constBegin(); it != fetched.constEnd(); ++it)
        subBills.insert(it.key(), it.value());

    // A second pass is needed because the linked bills are complete only after all bills have
    // named theirs.
    for (Bill& bill : bills)
        bill_dao_impl::linkSubBills(bill, subBills);
    if (options.filter && !options.filterFirst) keepPassing(bills, options.filter);
}

void BillDao::_forEachBill(const QStringList& wheres, const QVariantList& whereArgs, const RawOptions& raw,
                           bool withCategory, const AssembleOptions& options, const BillVisitor& fn) const {
    QElapsedTimer timer;
    timer.start();
    // The linked refund and reimbursement bills first, so that each row is complete when handed
    // on. Only rows whose extra can name one are read, and only their extra.
    QList<qint64> toFetch;
    if (options.loadLinkedBills) {
        // The added conditions carry no marks, so the caller's arguments fit this statement as
        // well as the main one below. The text test may let through a row that has "bxs" only
        // inside some other value; parsing the extra then decides.
        QStringList linkWheres = wheres;
        linkWheres << qs("extra IS NOT NULL")
                   << qs("(instr(extra,'rfds')>0 OR instr(extra,'refundid')>0 OR instr(extra,'bxs')>0)");
        RawOptions linkRaw = raw;
        // The ids are gathered into one list whatever their order, so SQLite is spared the
        // sorting.
        linkRaw.orderCols.clear();
        linkRaw.orderText.clear();
        QString sql = billSelectSql(_table, linkWheres, linkRaw);
        // Swaps the first eight characters, "SELECT *", for the one column needed. It works only
        // as long as billSelectSql begins that way.
        sql.replace(0, int(std::strlen("SELECT *")), qs("SELECT extra"));
        zdb::Statement st = db().prepare(sql);
        st.bindAll(whereArgs);
        while (st.step()) {
            if (st.columnType(0) != SQLITE_TEXT) continue;
            try {
                const auto map = json_utils::string_to_map(json_utils::decode(st.text(0).toStdString()));
                if (!map) continue;
                const BillExtra extra = BillExtra::fromJson(*map);
                toFetch << extra.getRefundBillIds();
                if (extra.bxs) {
                    for (const auto& [id, amount] : *extra.bxs)
                        toFetch << id;
                }
            } catch (const std::exception&) {
                continue; // the row reader refuses that row below
            }
        }
    }
    // Without linked ids this runs no query, and linkSubBills returns at once on the empty hash.
    const QHash<qint64, Bill> subBills = _getBillsInBatches(toFetch);

    bill_dao_impl::BillLookups lookups;
    zdb::Statement st = db().prepare(billSelectSql(_table, wheres, raw));
    st.bindAll(whereArgs);
    BillRowReader reader(st.handle());
    // One bill is reused for all rows, so its contents last only until the visitor returns. A
    // visitor that wants to keep a bill must copy it.
    Bill bill;
    qint64 rows = 0;
    while (st.step()) {
        if (!bill_dao_impl::readRow(st, reader, bill)) continue;
        lookups.fill(bill, withCategory, options.loadParentCategory);
        bill_dao_impl::linkSubBills(bill, subBills);
        // The filter runs after the lookups and links, on a finished bill. Bills it drops never
        // reach the visitor and are not counted in the log line.
        if (options.filter && !options.filter(bill)) continue;
        ++rows;
        fn(bill);
    }
    qCDebug(lcDb) << "database:" << rows << "bills streamed in" << timer.elapsed() << "ms";
}

QHash<qint64, Bill> BillDao::_getBillsInBatches(const QList<qint64>& ids) const {
    // Ids may repeat: a repeated one lands in the hash once. Ids without a readable row are simply
    // absent from the result. The bills come as read from their rows, not assembled, so links are
    // followed one level deep and no further.
    QHash<qint64, Bill> map;
    for (qsizetype from = 0; from < ids.size(); from += kBatch) {
        const QList<qint64> slice = ids.mid(from, kBatch);
        QStringList marks;
        QVariantList args;
        for (qint64 id : slice) {
            marks << qs("?");
            args << id;
        }
        for (Bill& b : _queryBills({qs("id IN (") + marks.join(',') + ')'}, args, {.whereEquals = false}))
            map.insert(b.id, std::move(b));
    }
    return map;
}

std::optional<QList<Bill>> BillDao::_assembleSubBills(const QHash<qint64, Bill>& map, const QList<qint64>& ids) {
    // The result follows the order of the ids and skips those missing from the hash. If nothing is
    // found it is none, never an empty list, so the caller can test for links with a plain check.
    if (map.isEmpty() || ids.isEmpty()) return std::nullopt;
    QList<Bill> out;
    for (qint64 id : ids) {
        auto it = map.constFind(id);
        if (it != map.constEnd()) out << it.value();
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

BillDao::BillFilter BillDao::currencyFilter(const BillFilter& dbFilter, const std::optional<QString>& currency) const {
    // Without a currency the caller's own filter comes back unchanged, which may be an empty one.
    if (!currency) return dbFilter;
    // Read once and captured by value, so all bills of a read are judged against the same base
    // currency.
    const QString base = MoneyDisplayConfig::baseCurrency();
    const QString wanted = *currency;
    return [dbFilter, base, wanted](Bill& b) {
        if (dbFilter && !dbFilter(b)) return false;
        const CurrencyExtra* curr = b.getCurrencyExtra();
        // A bill without a source symbol counts as base currency. With base USD, asking for USD
        // keeps unmarked bills and those marked USD, while asking for EUR keeps only those marked
        // EUR.
        const QString code = curr && curr->srcSymbol ? *curr->srcSymbol : base;
        return code == wanted;
    };
}

// ---------------------------------------------------------------------------------------------
// lists

void BillDao::_timeWheres(const QString& userId, qint64 bookId, qint64 start, qint64 end,
                          const std::optional<QString>& memberId, QStringList& wheres, QVariantList& args,
                          const std::optional<QStringList>& memberIds) const {
    // Book -1 exists under the same id for each user, so it needs the userid as well. Any other
    // book is matched by its id alone and can give bills of several users; there memberId narrows
    // the result to one of them.
    if (bookId == -1) {
        wheres = {qs("userid=?"), qs("bookid=?"), qs("time>=?"), qs("time<=?"), qs("status!=?")};
        args = {userId, -1, start, end, 0};
    } else {
        wheres = {qs("bookid=?"), qs("time>=?"), qs("time<=?"), qs("status!=?")};
        args = {bookId, start, end, 0};
        if (memberId) {
            wheres << qs("userid=?");
            args << *memberId;
        }
    }
    // No list means no restriction, while an empty list means that nobody matches: the condition
    // becomes the constant 0 and no row is returned. An empty "IN ()" text is thus avoided. The
    // conditions built here are complete expressions, so readers must pass whereEquals as false.
    if (memberIds) {
        QStringList marks;
        for (const QString& id : *memberIds) {
            marks << qs("?");
            args << id;
        }
        wheres << (marks.isEmpty() ? qs("0") : qs("userid IN (") + marks.join(',') + ')');
    }
}

QList<Bill> BillDao::listByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                                const TimeOptions& options) const {
    QList<Bill> all;
    // The currency test wraps the caller's filter once, and the same filter is used for all books.
    const BillFilter filter = currencyFilter(options.dbFilter, options.currency);
    for (qint64 bookId : bookIds) {
        QStringList wheres;
        QVariantList args;
        _timeWheres(userId, bookId, start, end, options.memberId, wheres, args, options.memberIds);
        if (options.skipPlain) wheres << qs("NOT ") + plainBillCondition();
        if (options.billId) {
            wheres << qs("id=?");
            args << *options.billId;
        }
        RawOptions raw{.whereEquals = false};
        // Only the word "time" is taken over as an order of its own, meaning ascending time and
        // nothing else. Any other text falls back to the standard order and never reaches the
        // statement.
        if (options.order == QLatin1String("time"))
            raw.orderText = options.order;
        else
            raw.orderCols = billOrderCols(!options.sortByTimeDesc);
        QList<Bill> list =
            _listBills(wheres, args, raw, true, {.filter = filter, .loadParentCategory = options.loadParentCategory});
        // A single book comes from SQLite already in order, so it skips the copy and the sort
        // below.
        if (bookIds.size() == 1) return list;
        all += std::move(list);
    }
    // Each book's part is in order, but the parts stand one after another, so the joined list has
    // to be sorted again.
    if (bookIds.size() > 1) sortBills(all, options.sortByTimeDesc);
    return all;
}

void BillDao::forEachByTime(const QString& userId, const QList<qint64>& bookIds, qint64 start, qint64 end,
                            const TimeOptions& options, const BillVisitor& fn) const {
    const BillFilter filter = currencyFilter(options.dbFilter, options.currency);
    // The books are streamed one after another: the order holds within a book but not across them.
    // A caller that needs one merged order uses listByTime.
    for (qint64 bookId : bookIds) {
        QStringList wheres;
        QVariantList args;
        _timeWheres(userId, bookId, start, end, options.memberId, wheres, args, options.memberIds);
        if (options.skipPlain) wheres << qs("NOT ") + plainBillCondition();
        RawOptions raw{.whereEquals = false};
        if (options.order == QLatin1String("time"))
            raw.orderText = options.order;
        else
            raw.orderCols = billOrderCols(!options.sortByTimeDesc);
        _forEachBill(wheres, args, raw, true,
                     {.filter = filter,
                      .loadParentCategory = options.loadParentCategory,
                      .loadLinkedBills = options.loadLinkedBills},
                     fn);
    }
}

QList<Bill> BillDao::listByMember(const QString& userId, const QString& memberId, const QList<qint64>& bookIds,
                                  qint64 start, qint64 end, const std::optional<QString>& currency,
                                  const BillFilter& dbFilter) const {
    return listByTime(userId, bookIds, start, end, {.currency = currency, .dbFilter = dbFilter, .memberId = memberId});
}

QList<Bill> BillDao::listByAsset(const QString& userId, qint64 assetId, const AssetOptions& options) const {
    // The unary plus keeps the planner on the three account indexes instead of every bill of the user.
    QString where = qs("+userid=? AND (assetid=? OR fromid=? OR targetid=?)  AND status!=?");
    // The asset id is bound three times, once each for the bill's account, its source and its
    // target.
    QVariantList args{userId, assetId, assetId, assetId, 0};
    // The start is exclusive and the end inclusive: with 100 and 200 a bill at 100 is left out and
    // one at 200 is listed, so ranges that follow each other share no bill. A negative start or an
    // end of 0 or less sets no bound on that side.
    if (options.startTimeInSec >= 0) {
        where += qs(" AND time>?");
        args << options.startTimeInSec;
    }
    if (options.endTimeInSec > 0) {
        where += qs(" AND time<=?");
        args << options.endTimeInSec;
    }
    return _listBills({where}, args, {.orderCols = billOrderCols(), .whereEquals = false}, true,
                      {.loadParentCategory = true});
}

void BillDao::forEachByAssets(const QString& userId, const QList<qint64>& assetIds, const BillVisitor& fn) const {
    if (assetIds.isEmpty()) return;
    QStringList marks;
    QVariantList ids;
    for (qint64 id : assetIds) {
        marks << qs("?");
        ids << id;
    }
    const QString in = marks.join(',');
    // Names only some columns, among them the six the row reader requires; without any one of
    // those each row would take the slower map parser. NOT INDEXED makes SQLite walk the table
    // once instead of combining several index searches. The bills come in no set order, without
    // categories, tags or linked bills.
    const QString sql = qs("SELECT id,userid,type,status,time,money,packid,assetid,fromid,targetid,extra FROM ") +
                        zdb::quoteName(_table) + qs(" NOT INDEXED WHERE userid=? AND (assetid IN (") + in +
                        qs(") OR fromid IN (") + in + qs(") OR targetid IN (") + in + qs(")) AND status!=? AND time>0");
    QVariantList args{userId};
    // The id list goes in three times, to match the three IN lists: two accounts make 1 + 6 + 1 =
    // 8 arguments.
    args << ids << ids << ids << 0;
    QElapsedTimer timer;
    timer.start();
    zdb::Statement st = db().prepare(sql);
    st.bindAll(args);
    BillRowReader reader(st.handle());
    Bill bill;
    qint64 rows = 0;
    while (st.step()) {
        if (!bill_dao_impl::readRow(st, reader, bill)) continue;
        ++rows;
        // The same bill object is refilled for the next row, so the visitor must copy what it
        // wants to keep.
        fn(bill);
    }
    qCDebug(lcDb) << "database:" << rows << "account bills streamed in" << timer.elapsed() << "ms";
}

QList<Bill> BillDao::listByTag(const QString& userId, const QSet<QString>& tagIds, qint64 start, qint64 end) const {
    QString where = qs("userid=?  AND status!=?");
    QVariantList args{userId, 0};
    if (start >= 0) {
        where += qs(" AND time>?");
        args << start;
    }
    if (end > 0) {
        where += qs(" AND time<=?");
        args << end;
    }
    BillFilter filter;
    // Tags sit inside the extra's JSON, so they are tested after reading. One wanted tag on the
    // bill is enough, not all of them; an empty set leaves the filter empty and lets all bills of
    // the range pass.
    if (!tagIds.isEmpty()) {
        filter = [tagIds](Bill& b) {
            if (!b.extra || !b.extra->tagIDs) return false;
            for (const QString& t : *b.extra->tagIDs) {
                if (tagIds.contains(t)) return true;
            }
            return false;
        };
    }
    return _listBills({where}, args, {.orderCols = billOrderCols(), .whereEquals = false}, true,
                      {.filter = filter, .loadParentCategory = true});
}

QList<Bill> BillDao::_listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                                     const CategoryOptions& options) const {
    const QStringList wheres = {bookId == -1 ? qs("userid=?") : qs("bookid=?"), qs("cateid=?"), qs("time>=?"),
                                qs("time<=?"), qs("status!=?")};
    // The first argument switches together with the first condition above: the user for book -1,
    // the book id otherwise. Changing one without the other would compare a user id with a book
    // id.
    const QVariantList args = {bookId == -1 ? QVariant(userId) : QVariant(bookId), cateId, start, end, 0};
    return _listBills(wheres, args, {.orderCols = billOrderCols(), .whereEquals = false}, true,
                      {.filter = currencyFilter(options.dbFilter, options.currency), .loadParentCategory = true});
}

QList<Bill> BillDao::listByCategory(const QString& userId, qint64 bookId, qint64 cateId, qint64 start, qint64 end,
                                    bool withSubCategories, const CategoryOptions& options) const {
    // The category's own bills come first, then those of each subcategory are appended, all with
    // the same range and options.
    QList<Bill> list = _listByCategory(userId, bookId, cateId, start, end, options);
    if (!withSubCategories) return list;
    const QList<qint64> subIds = CategoryDao().getSubListIds(cateId);
    for (qint64 id : subIds)
        list += _listByCategory(userId, bookId, id, start, end, options);
    // Each category's part is in order by itself, so the joined list is sorted again, newest
    // first. Without subcategories there is just one part and nothing to sort.
    if (!subIds.isEmpty()) sortBills(list, true);
    return list;
}

namespace bill_dao_pack_impl {
// The condition that keeps the bills of one kind; empty for every kind.
QString packKindWhere(BillPackKind kind) {
    // Each text is a whole condition without marks, so callers add no argument for it. IFNULL
    // counts a NULL platform as 0, which makes it an Import bill; a bare NOT IN would give NULL
    // for such a row and lose it.
    switch (kind) {
    case BillPackKind::Any: return {};
    case BillPackKind::Installment: return qs("IFNULL(platform,0)=121");
    case BillPackKind::Repeat: return qs("IFNULL(platform,0) IN (1,120)");
    case BillPackKind::Import: return qs("IFNULL(platform,0) NOT IN (1,120,121)");
    case BillPackKind::Baoxiao: return qs("type=21");
    }
    return {};
}
} // namespace bill_dao_pack_impl

QList<Bill> BillDao::listByPackId(const QString& userId, qint64 packId, const PackOptions& options) const {
    // A pack holds few bills: they are found through the pack index. Without the "+" the planner
    // takes the user's time index for its order and walks every bill of the user.
    QStringList wheres{qs("+userid=?"), qs("packid=?"), qs("status!=?")};
    QVariantList args{userId, packId, 0};
    if (options.assetId) {
        wheres << qs("assetid=?");
        args << *options.assetId;
    }
    // The kind is left out when empty, as an empty item would leave two ANDs side by side.
    if (const QString kind = bill_dao_pack_impl::packKindWhere(options.kind); !kind.isEmpty()) wheres << kind;
    return _listBills(wheres, args, {.orderCols = billOrderCols(!options.sortByTimeDesc), .whereEquals = false}, true);
}

std::optional<Bill> BillDao::findById(qint64 id, const FindOptions& options) const {
    // The class name is needed: an unqualified call would find this method again and recurse.
    std::optional<Bill> bill = BaseDao<Bill>::findById(QVariant(id));
    if (!bill) return std::nullopt;
    // Attaches only the bill's own category, and the tags below. The parent category and the
    // linked bills that list reads can add are not loaded here.
    if (options.withCategory && bill->cateid && *bill->cateid > 0) {
        auto c = CategoryDao().findById(*bill->cateid);
        bill->category = c ? std::make_shared<const Category>(std::move(*c)) : nullptr;
    }
    if (options.withTags && bill->extra && bill->extra->tagIDs) {
        TagDao tagDao;
        for (const QString& tid : *bill->extra->tagIDs) {
            if (auto t = tagDao.findById(tid)) {
                std::optional<QList<Tag>>& tags = bill->editSide().tagList;
                if (!tags) tags = QList<Tag>();
                tags->append(*t);
            }
        }
    }
    return bill;
}

qint64 BillDao::findLastBillByCategory(const QString& userId, const Category& category) const {
    // Gives the account of the newest matching bill, not the bill itself, and -1 when there is
    // none. Bills dated in the future are left out, as are types 20 and 21. The limit of 1 spares
    // reading the category's whole history.
    const QList<Bill> list = _listBills(
        {qs("(userid=? or userid='' ) AND bookid=? AND cateid=? AND status!=? AND time<=? AND type!=? AND type!=?")},
        {userId, category.bookId.value_or(-1), category.id.value_or(-1), 0, Clock::nowSeconds(), 21, 20},
        {.orderCols = billOrderCols(), .whereEquals = false, .limit = 1}, false);
    return list.isEmpty() ? -1 : list.first().assetid;
}

qint64 BillDao::findLastBillOfTransfer(const QString& userId, qint64 bookId) const {
    // Gives the source account of the newest bill of type 2 or 3 in the book, or -1. Unlike
    // findLastBillByCategory it sets no upper bound on the time.
    const QList<Bill> list =
        _listBills({qs("(userid=? or userid='' ) AND bookid=? AND (type=? OR type=?) AND status!=?")},
                   {userId, bookId, 2, 3, 0}, {.orderCols = billOrderCols(), .whereEquals = false, .limit = 1}, false);
    return list.isEmpty() ? -1 : list.first().fromid;
}

// ---------------------------------------------------------------------------------------------
// search

QList<Bill> BillDao::search(const QString& userId, const BillSearchQuery& query) const {
    QList<Bill> all;
    // Each book's bills are in order, but the books follow one another as the query lists them.
    // searchPage is the one that merges them.
    for (qint64 bookId : query.bookIds)
        all += _searchInner(userId, bookId, query);
    return all;
}

QList<Bill> BillDao::_searchInner(const QString& userId, qint64 bookId, const BillSearchQuery& q) const {
    const SearchSql sql = _searchSql(userId, bookId, q);
    // The conditions run over the search index alone; only the rows that pass are read.
    const QString candidates =
        qs("rowid IN (SELECT rowid FROM user_bill INDEXED BY idx_bill_search WHERE ") + sql.where + qs(")");
    return _listBills({candidates}, sql.args, {.orderCols = billOrderCols(!q.newestFirst), .whereEquals = false}, true,
                      {.filter = sql.filter, .loadParentCategory = true});
}

QList<Bill> BillDao::_searchPageOf(const SearchSql& sql, bool desc, const BillSearchCursor::Book& at, int limit) const {
    QString range = sql.where;
    QVariantList rangeArgs = sql.args;
    // The bound includes the cursor's own second, because that second may hold more bills than the
    // last page took. Those already taken are skipped by the OFFSET below.
    if (at.started) {
        range += desc ? qs(" AND time<=?") : qs(" AND time>=?");
        rangeArgs << at.time;
    }
    // The page holds whole seconds: one walk of the search index in time order finds the
    // candidates up to the one the page needs last, and every candidate of that one's second is
    // added to them, so no page reads the bills after it and none scans the index twice.
    const QString dir = desc ? qs("DESC") : qs("ASC");
    // Take limit 2, newest first, and times 9, 8, 8, 8, 7. The walk finds 9 and 8, all bills of
    // second 8 join, and the page takes 9 and one 8. The next page starts at 8 with one taken: it
    // walks 1 + 2 rows, skips one and takes the other two. The whole second is needed because the
    // walk orders by time alone, while packid and id decide which of the three 8s come first.
    const QString walk = qs("WITH c AS MATERIALIZED (SELECT rowid AS r, time AS t FROM user_bill INDEXED BY "
                            "idx_bill_search WHERE ") +
                         range + qs(" ORDER BY time ") + dir + qs(" LIMIT %1) ").arg(at.atTime + limit);
    const QString candidates = qs("rowid IN (SELECT r FROM c UNION SELECT rowid FROM user_bill INDEXED BY "
                                  "idx_bill_search WHERE ") +
                               range + qs(" AND time=(SELECT %1(t) FROM c))").arg(desc ? qs("min") : qs("max"));
    const QString order = qs("time %1, packid %1, id %1 LIMIT %2 OFFSET %3").arg(dir).arg(limit).arg(at.atTime);
    // The range stands in the statement twice, in the walk and in the second search, so its
    // arguments are passed twice.
    QList<Bill> bills =
        readBills(db(), walk + billSelectSql(_table, {candidates}, {.whereEquals = false, .orderText = order}),
                  rangeArgs + rangeArgs, limit, [this](const zdb::Row& row) { return parseFromDB(row); });
    if (at.started) {
        // A row that could not be read leaves the offset short: what was read already goes.
        Bill lastRead;
        lastRead.time = at.time;
        lastRead.packId = at.packId;
        lastRead.id = at.id;
        bills.removeIf([&](const Bill& b) { return !billBefore(lastRead, b, desc); });
    }
    return bills;
}

BillSearchPage BillDao::searchPage(const QString& userId, const BillSearchQuery& q, BillSearchCursor& cursor,
                                   int limit) const {
    // A limit below 1 would take no bill, and the cursor would never move on.
    limit = std::max(1, limit);
    const bool desc = q.newestFirst;
    struct Read {
        qint64 bookId;
        SearchSql sql;
        QList<Bill> bills;
        int taken = 0;
    };
    std::vector<Read> reads;
    for (qint64 bookId : q.bookIds) {
        // The first call creates the book's entry in the cursor, not yet started. A finished book
        // is not read again.
        BillSearchCursor::Book& at = cursor.books[bookId];
        if (at.done) continue;
        Read r{bookId, _searchSql(userId, bookId, q), {}, 0};
        // Each open book is read up to the full limit, since the whole page may turn out to come
        // from one of them. Bills that are read but not picked are dropped, and a later page reads
        // them again.
        r.bills = _searchPageOf(r.sql, desc, at, limit);
        reads.push_back(std::move(r));
    }
    // The books' pages merged in list order; the first `limit` bills make the page.
    struct Pick {
        size_t read;
        qsizetype index;
    };
    // Sorting pairs of indexes leaves the bills where they are until they are picked. Bills with
    // equal keys stay in the order of the books.
    std::vector<Pick> picks;
    for (size_t i = 0; i < reads.size(); ++i)
        for (qsizetype j = 0; j < reads[i].bills.size(); ++j)
            picks.push_back({i, j});
    std::stable_sort(picks.begin(), picks.end(), [&](const Pick& a, const Pick& b) {
        return billBefore(reads[a.read].bills[a.index], reads[b.read].bills[b.index], desc);
    });
    if (picks.size() > size_t(limit)) picks.resize(size_t(limit));

    BillSearchPage page;
    for (const Pick& p : picks) {
        Read& r = reads[p.read];
        Bill& b = r.bills[p.index];
        BillSearchCursor::Book& at = cursor.books[r.bookId];
        // Counts the bills taken at the cursor's current second, across pages too: taking times 9,
        // 8, 8 gives 1, 1, 2. The next read skips that many, so a new second has to start again at
        // 1.
        at.atTime = at.started && at.time == b.time ? at.atTime + 1 : 1;
        at.started = true;
        at.time = b.time;
        at.packId = b.packId;
        at.id = b.id;
        ++r.taken;
        // The cursor has already moved past the bill, so a bill the filter drops is not read
        // again. A page can therefore hold fewer bills than the limit, even none, while more
        // remain; callers go by hasMore, not by the page's size.
        if (!r.sql.filter || r.sql.filter(b)) page.bills.append(std::move(b));
    }
    for (const Read& r : reads) {
        BillSearchCursor::Book& at = cursor.books[r.bookId];
        // With limit 20, a book that gave 7 bills is done once all 7 are taken, but not if only 5
        // were. A book that gave exactly 20 stays open; if nothing is left, the next read gives 0
        // and closes it.
        at.done = r.bills.size() < limit && r.taken == r.bills.size();
    }
    for (qint64 bookId : q.bookIds)
        page.hasMore = page.hasMore || !cursor.books[bookId].done;
    // Assembling after the merge looks up categories, tags and links only for the bills on the
    // page. The filter has run by then, so it must get by with the row's own fields.
    _assemble(page.bills, true, {.loadParentCategory = true});
    return page;
}

BillDao::SearchSql BillDao::_searchSql(const QString& userId, qint64 bookId, const BillSearchQuery& q) const {
    // Each condition adds its marks and its arguments in the same step. Keep the two in the same
    // order when adding one, since the values are bound by position.
    QString where;
    QVariantList args;
    if (bookId == -1) {
        where = qs("userid=? AND bookid=?");
        args << DBProvider::loginUserId() << -1;
    } else {
        where = qs("bookid=?");
        args << bookId;
    }
    if (!q.allTime) {
        where += qs(" AND time>=? AND time<=? ");
        args << q.start << q.end;
    }
    // A -1 among the types stands for all of them, like an empty set.
    if (!q.types.contains(-1) && !q.types.isEmpty()) {
        QList<int> types = q.types.values();
        // A hash set has no fixed order; sorting makes the same selection give the same statement
        // each time.
        std::sort(types.begin(), types.end());
        where += qs(" AND (");
        for (int i = 0; i < types.size(); ++i) {
            where += (i ? qs(" OR ") : QString()) + qs(" type=? ");
            args << types[i];
        }
        where += ')';
    }
    if (q.source && *q.source != -1) {
        // Source 120 also covers platform 1, and source 1 means any platform above 0 other than 1,
        // 120 and 121. Other values match exactly, and -1 sets no condition.
        if (*q.source == 120) {
            where += qs(" AND (platform=? OR platform=?)");
            args << 120 << 1;
        } else if (*q.source == 1) {
            where += qs(" AND (platform>? AND platform!=? AND platform!=? AND platform!=?)");
            args << 0 << 120 << 1 << 121;
        } else {
            where += qs(" AND platform=? ");
            args << *q.source;
        }
    }
    if (q.minMoney || q.maxMoney) {
        // -1 marks a bound that is not set. A minimum of 50 alone gives money>=50, a maximum of
        // 100 alone gives money<=100, and both together give the range with both ends included.
        const double min = q.minMoney.value_or(-1);
        const double max = q.maxMoney.value_or(-1);
        if (min >= 0 && max < 0) {
            where += qs(" AND money>=? ");
            args << min;
        } else if (min < 0 && max > 0) {
            where += qs(" AND money<=? ");
            args << max;
        } else if (min >= 0 && max >= min) {
            where += qs(" AND money>=? AND money<=? ");
            args << min << max;
        }
    }
    if (q.image) {
        // Images are stored as JSON text, so an empty list is the text "[]" and counts as no
        // image, just like NULL.
        if (*q.image == 1) {
            where += qs(" AND images IS NOT NULL AND images!=? ");
            args << qs("[]");
        } else if (*q.image == 0) {
            where += qs(" AND (images IS NULL OR images==?) ");
            args << qs("[]");
        }
    }
    where += qs(" AND status!=?");
    args << 0;
    if (q.withoutAccount) {
        where += qs(" AND assetid<=? AND fromid<=? AND targetid<=? ");
        args << 0 << 0 << 0;
    }
    const bool hasKeyword = !q.keyword.isEmpty();
    std::optional<SearchKeyword> kw;
    if (hasKeyword) kw = _searchKeyword(userId, bookId, q.keyword, q.includeSubCategories, q.searchTags);
    // The database passes on only the rows the tests below can keep: the keyword's categories,
    // amount or tags, or a remark holding it (the same case-insensitive test as the filter's).
    // Rows with an extra may match through their currency values or tags, so they pass too.
    if (kw) {
        QStringList any;
        if (!kw->cateIds.isEmpty()) {
            QStringList marks;
            for (qint64 id : kw->cateIds) {
                marks << qs("?");
                args << id;
            }
            any << qs("cateid IN (") + marks.join(',') + ')';
        }
        if (kw->amount > 0) {
            // Money that is not stored as a number may compare differently in SQL than after
            // parsing, so such rows go on to the filter.
            any << qs("money=?") << qs("typeof(money) NOT IN ('integer','real')");
            args << kw->amount;
        }
        if (kw->amount > 0 || (kw->tagIds && !kw->tagIds->isEmpty())) any << qs(bill_dao_impl::kHasExtra);
        // Added for each keyword, so the list joined by OR is never empty and the brackets around
        // it stay valid SQL. Its argument comes last, after the category ids and the amount.
        any << qs("zv_contains(remark, ?)");
        args << q.keyword;
        where += qs(" AND (") + any.join(qs(" OR ")) + ')';
    }
    // SQL only asks that there is an extra at all; which tags it holds is tested in the filter.
    if (!q.tagIds.isEmpty()) where += qs(" AND ") + qs(bill_dao_impl::kHasExtra);
    const BillFilter keywordTest = kw ? _keywordFilter(*kw) : BillFilter();
    // The filter outlives this call, so it works on copies; these locals keep it to the two sets
    // it needs instead of the whole query.
    const QSet<qint64> assets = q.assetIds;
    const QSet<QString> tagIds = q.tagIds;
    const BillFilter filter = [=](Bill& b) {
        if (!assets.isEmpty() && !assets.contains(b.assetid) && !assets.contains(b.fromid) &&
            !assets.contains(b.targetid))
            return false;
        if (!tagIds.isEmpty()) {
            if (!b.extra || !b.extra->tagIDs || b.extra->tagIDs->isEmpty()) return false;
            bool any = false;
            for (const QString& t : *b.extra->tagIDs)
                any = any || tagIds.contains(t);
            if (!any) return false;
        }
        return !hasKeyword || !keywordTest || keywordTest(b);
    };
    return {where, args, filter};
}

BillDao::SearchKeyword BillDao::_searchKeyword(const QString& userId, qint64 bookId, const QString& keyword,
                                               bool includeSubCategories, bool searchTags) const {
    // A keyword that is no amount gives -1, and the tests ask for an amount above 0. "12.5" is
    // thus looked for both as an amount and as text, "lunch" only as text.
    SearchKeyword kw{keyword, _searchCategoryIds(userId, bookId, keyword, includeSubCategories),
                     ZVMoneyFormatter::tryParse(keyword).value_or(-1.0), std::nullopt};
    if (searchTags) kw.tagIds = _searchTags(userId, keyword);
    return kw;
}

BillDao::BillFilter BillDao::_keywordFilter(const SearchKeyword& kw) {
    // Escaping makes the keyword match as typed: in "3.5*2" the dot and the star are plain
    // characters. The expression is built once here and reused for each bill.
    const QRegularExpression re(QRegularExpression::escape(kw.keyword), QRegularExpression::CaseInsensitiveOption);
    return [re, kw](Bill& b) {
        if (b.cateid && kw.cateIds.contains(*b.cateid)) return true;
        if (kw.amount > 0) {
            // An exact comparison: 12.5 finds 12.5 but not 12.51. The amount in the bill's source
            // currency counts as well.
            if (kw.amount == b.money) return true;
            if (const CurrencyExtra* c = b.getCurrencyExtra(); c && c->srcValue == kw.amount) return true;
        }
        if (kw.tagIds && !kw.tagIds->isEmpty() && b.extra && b.extra->tagIDs) {
            for (const QString& t : *b.extra->tagIDs) {
                if (kw.tagIds->contains(t)) return true;
            }
        }
        return re.match(b.remark.value_or(QString())).hasMatch();
    };
}

BillDao::BillFilter BillDao::_buildSearchDBFilter(const QString& userId, qint64 bookId, const QString& keyword,
                                                  bool includeSubCategories, bool searchTags) const {
    // An empty keyword gives an empty filter, so a caller has to check the filter before calling
    // it, as loadBaoxiao does.
    if (keyword.isEmpty()) return {};
    return _keywordFilter(_searchKeyword(userId, bookId, keyword, includeSubCategories, searchTags));
}

QSet<qint64> BillDao::_searchCategoryIds(const QString& userId, qint64 bookId, const QString& keyword,
                                         bool includeSubCategories) const {
    TableAccess category(qs("category"));
    const QStringList cols{qs("id"), qs("parentid"), qs("level"), qs("type")};
    const QString pattern = zdb::likeContains(keyword);
    const QList<zdb::Row> rows =
        bookId == -1 ? category.listAllRaw({qs("userid=? AND bookid=? AND name LIKE ? ESCAPE '\\'")},
                                           {userId, -1, pattern}, {.whereEquals = false, .columns = cols})
                     : category.listAllRaw({qs("bookid=? AND name LIKE ? ESCAPE '\\'")}, {bookId, pattern},
                                           {.whereEquals = false, .columns = cols});
    QSet<qint64> ids;
    for (const zdb::Row& r : rows) {
        if (!r["id"].is_number_integer()) continue;
        const qint64 id = r["id"].get<qint64>();
        // Only a first-level category is expanded: when its name matches, its level 2 categories
        // are added even if their own names do not contain the keyword. A matching subcategory is
        // added alone.
        const bool firstLevel = r["level"] == 1 && r["parentid"] == -1;
        if (includeSubCategories && firstLevel) {
            for (const zdb::Row& s : category.listAllRaw({qs("parentid=? AND level=?")}, {id, 2},
                                                         {.whereEquals = false, .columns = {qs("id"), qs("name")}}))
                ids.insert(s["id"].get<qint64>());
        }
        ids.insert(id);
    }
    return ids;
}

std::optional<QSet<QString>> BillDao::_searchTags(const QString& userId, const QString& keyword) const {
    // No keyword gives none, a keyword without matching tags gives an empty set. The keyword
    // filter treats both as no tag to look for.
    if (keyword.isEmpty()) return std::nullopt;
    QSet<QString> ids;
    for (const zdb::Row& r :
         TableAccess(qs("bill_tags8"))
             .listAllRaw({qs("userid=? AND name LIKE ? ESCAPE '\\'")}, {userId, zdb::likeContains(keyword)},
                         {.whereEquals = false, .columns = {qs("id")}})) {
        if (r["id"].is_string()) ids.insert(QString::fromStdString(r["id"].get<std::string>()));
    }
    return ids;
}

namespace bill_dao_impl {

// Tests of a row's extra that SQLite answers without the bill reader: each is true only where the
// reader, too, takes the bill as reimbursed (or as not), or refuses the row; other rows go on to
// the reader's own test. "baoxiaoed" counts only as a number (the reader takes true as 0). A text
// test first spares the JSON functions the rows they cannot match (such rows stay for the reader).
const char* const kSurelyReimbursed =
    "(coalesce(instr(extra,'\"bxs\":{\"')>0 OR instr(extra,'\"baoxiaoed\":1')>0,0) AND "
    "CASE WHEN json_valid(extra) THEN coalesce((json_type(extra,'$.baoxiaoed') IN ('integer','real') AND "
    "json_extract(extra,'$.baoxiaoed')=1) OR (json_type(extra,'$.bxs')='object' AND "
    "json_extract(extra,'$.bxs')<>'{}'),0) ELSE 0 END)";
// Holds for a NULL extra, and for valid JSON where "baoxiaoed" is absent, null or 0 and "bxs" is
// absent, null or empty. An extra of {"bxs":{"5":10}} fails it, so that row is read. The result is
// always 0 or 1: loadBaoxiao negates it, and a NULL would stay NULL under NOT and drop the row.
const char* const kSurelyNotReimbursed =
    "(extra IS NULL OR (instr(extra,'\"bxs\":{\"')=0 AND CASE WHEN json_valid(extra) THEN "
    "coalesce(coalesce(json_extract(extra,'$.baoxiaoed'),0)=0 AND (coalesce(json_type(extra,'$.bxs'),'null')='null' "
    "OR json_extract(extra,'$.bxs') IN ('{}','[]')),0) ELSE 0 END))";

} // namespace bill_dao_impl

QList<Bill> BillDao::loadBaoxiao(const QString& userId, qint64 bookId, BXFilterType type,
                                 const std::optional<QString>& keyword, bool includeSubCategories,
                                 bool searchTags) const {
    // Only reimbursable spends are listed; their records and refunds come by id with the links.
    // SQLite finds them on the (bookid, type) index; they are sorted here, by key, not as whole rows.
    QStringList wheres{qs("(userid=? OR userid=?)"), qs("bookid=?"), qs("type=?"), qs("status=?")};
    // The empty user id also takes in bills stored without an owner.
    const QVariantList args{userId, QString(), bookId, int(Bill::Baoxiao), 1};
    // Rows the state filter would drop are left in SQLite, unread.
    if (type == BXFilterType::Not) wheres << qs("NOT ") + QLatin1String(kSurelyReimbursed);
    if (type == BXFilterType::OnlyHas) wheres << qs("NOT ") + QLatin1String(kSurelyNotReimbursed);
    const QString kw = keyword.value_or(QString());
    const BillFilter keywordTest = _buildSearchDBFilter(userId, bookId, kw, includeSubCategories, searchTags);
    const BillFilter filter = [=](Bill& b) {
        // The record's own tests have the last word; the SQL conditions above only spare reading
        // rows whose answer is already certain. The keyword test comes last, on the bills that are
        // left.
        if (!b.isBaoXiao()) return false;
        if (type == BXFilterType::OnlyHas && !b.hasBaoxiaoedCompat()) return false;
        if (type == BXFilterType::Not && b.hasBaoxiaoedCompat()) return false;
        return kw.isEmpty() || !keywordTest || keywordTest(b);
    };
    QElapsedTimer timer;
    timer.start();
    // The list is reserved for the book's reimbursable spends, counted on the (bookid, type) index.
    qsizetype expected = 0;
    // The count leaves out user and state, so it may come out higher than the number of rows read.
    // The list then reserves a little too much but does not have to grow.
    zdb::Statement count = db().prepare(qs("SELECT COUNT(*) FROM user_bill WHERE bookid=? AND type=?"));
    count.bindAll({bookId, int(Bill::Baoxiao)});
    if (count.step()) expected = qsizetype(sqlite3_column_int64(count.handle(), 0));
    const auto parse = [this](const zdb::Row& row) { return parseFromDB(row); };
    NewestFirstKeys keys;
    QList<Bill> bills =
        readBills(db(), billSelectSql(_table, wheres, {.whereEquals = false}), args, expected, parse, &keys);
    if (keys.sortable) {
        keys.sort(bills);
    } else {
        // Assigning an empty list first frees the bills of the first read; otherwise both lists
        // would be in memory during the second one.
        bills = QList<Bill>();
        // Here SQLite does the ordering, as a key was found that the C++ sort cannot rank. The
        // unary plus keeps it from walking a time index instead of searching by book and type.
        bills = readBills(
            db(),
            billSelectSql(_table, wheres, {.whereEquals = false, .orderText = qs("+time DESC, packid DESC, id DESC")}),
            args, expected, parse);
    }
    // The filter uses only the row's own fields, so it can run before categories and links are
    // attached. When the unreimbursed spends are asked for, the reimbursement records are not
    // fetched.
    _assemble(bills, true, {.filter = filter, .loadSubBaoxiaoBills = type != BXFilterType::Not, .filterFirst = true});
    qCDebug(lcDb).noquote() << "bills: reimbursable spends gave" << bills.size() << "in" << timer.elapsed() << "ms";
    return bills;
}

// ---------------------------------------------------------------------------------------------
// sync state and maintenance

QList<Bill> BillDao::listUnSync(const QString& userId, int limit) const {
    // The newest ids are read off the front of the waiting bills' index, which is in this order;
    // only their rows are read and sorted again. "+userid" keeps SQLite off the user's index, which
    // would walk every bill of the user.
    const QString inner = qs("SELECT id FROM user_bill WHERE (+userid=? OR +userid='') AND ") +
                          QLatin1String(DbSchema::kWaitingBillCondition) + qs(" ORDER BY") + buildOrderCols() +
                          qs(" LIMIT %1").arg(limit);
    // The limit belongs to the inner query, which picks the newest ids. The outer one has to order
    // again, because IN says nothing about the order in which rows come back.
    return _listBills({qs("id IN (") + inner + QLatin1Char(')')}, {userId},
                      {.orderCols = billOrderCols(), .whereEquals = false}, false);
}

int BillDao::getUnSyncCount(const QString& userId) const {
    const QList<zdb::Row> rows =
        listAllRaw({qs("(+userid=? OR +userid=?) AND ") + QLatin1String(DbSchema::kWaitingBillCondition)},
                   {userId, QString()}, {.whereEquals = false, .columns = {qs("count(id)")}});
    if (rows.isEmpty() || rows.first().empty()) return 0;
    // The name "count(id)" holds a bracket, so listAllRaw leaves it unquoted as an expression. The
    // value is then read by position, as the first column of the only row.
    const auto& v = rows.first().begin().value();
    return v.is_number_integer() ? v.get<int>() : 0;
}

qint64 BillDao::waitingCountOfBook(const QString& userId, qint64 bookId) const {
    const QList<zdb::Row> rows = db().query(qs("SELECT COUNT(*) AS n FROM user_bill WHERE (userid=? OR userid='') AND "
                                               "bookid=? AND ") +
                                                QLatin1String(DbSchema::kWaitingBillCondition),
                                            {userId, bookId});
    return rows.isEmpty() ? 0 : rows.first().value("n", qint64(0));
}

qint64 BillDao::adoptSignedOutBills(const QString& userId) const {
    // With an empty id the update would hand the bills back to nobody and still mark them as
    // changed.
    if (userId.isEmpty()) return 0;
    zdb::Database& d = db();
    zdb::Transaction tx(d);
    // The owner changes, so a bill marked as synced becomes changed and counts as a local edit
    // again. Bills in other states keep theirs. The result is the number of bills taken over.
    const qint64 n = d.execute(qs("UPDATE user_bill SET userid=?, status=CASE WHEN status=? THEN ? ELSE status END "
                                  "WHERE userid='' OR userid IS NULL"),
                               {userId, int(Bill::Synced), int(Bill::Changed)});
    tx.commit();
    return n;
}

qint64 BillDao::countLiveOfCategory(const QString& userId, qint64 cateId) const {
    // Served by the cateid index; bills of nobody are a signed-out user's, not yet claimed.
    const QList<zdb::Row> rows = db().query(qs("SELECT COUNT(*) AS n FROM user_bill WHERE cateid=? AND status!=? AND "
                                               "(userid=? OR userid='' OR userid IS NULL)"),
                                            {cateId, int(Bill::Deleted), userId});
    return rows.isEmpty() ? 0 : rows.first().value("n", qint64(0));
}

namespace bill_dao_impl {

// The ids as one JSON list: the argument of "id IN (SELECT value FROM json_each(?))".
QString idListJson(const QList<qint64>& ids) {
    // One bound text replaces a mark per id, so the statement stays the same for any number of ids
    // and does not meet SQLite's limit on parameters. Ids 3 and 7 give [3,7]; no ids give [],
    // which matches no row.
    std::string text = "[";
    for (qint64 id : ids) {
        if (text.size() > 1) text += ',';
        text += std::to_string(id);
    }
    text += ']';
    return QString::fromStdString(text);
}

} // namespace bill_dao_impl

void BillDao::replaceCategory(const QString& userId, qint64 cateId, qint64 newCateId,
                              std::optional<qint64> newBookId) const {
    zdb::Database& d = db();
    zdb::Transaction tx(d);
    // A replacement of 0 or below means no category and is stored as -1.
    const qint64 target = newCateId > 0 ? newCateId : qint64(-1);
    // Without a real replacement, or without a book for it, the bills only change their category
    // and stay in their books.
    if (!newBookId || newCateId <= 0) {
        updateFieldsBy({qs("cateid")}, {cateId}, zdb::Row{{"cateid", target}});
        tx.commit();
        return;
    }
    // One pass over the category's bills: each takes the replacement, and the statement names those
    // of the caller that belong to another book. Only they then assign the book: an assigned column
    // rewrites every index holding it, changed or not.
    QList<qint64> otherBook;
    {
        // IS NOT also works for a bill with a NULL book, which counts as being in another book,
        // where != would give NULL. The block ends the statement's life before the next update
        // runs.
        zdb::Statement st =
            d.prepare(qs("UPDATE user_bill SET cateid=? WHERE cateid=? RETURNING rowid, bookid IS NOT ? "
                         "AND (userid=? OR userid='' OR userid IS NULL)"));
        st.bindAll({target, cateId, *newBookId, userId});
        while (st.step()) {
            if (sqlite3_column_int(st.handle(), 1) != 0) otherBook << sqlite3_column_int64(st.handle(), 0);
        }
    }
    if (!otherBook.isEmpty()) {
        d.execute(qs("UPDATE user_bill SET bookid=? WHERE rowid IN (SELECT value FROM json_each(?))"),
                  {*newBookId, bill_dao_impl::idListJson(otherBook)});
    }
    tx.commit();
}

namespace bill_dao_impl {

// The status and update time of each stored bill among the ids, in one statement.
QHash<qint64, std::pair<qint64, qint64>> localStates(zdb::Database& d, const QList<Bill>& bills) {
    // Ids without a row are absent from the result; that is how the pull tells new bills from
    // stored ones.
    QHash<qint64, std::pair<qint64, qint64>> out;
    if (bills.isEmpty()) return out;
    QList<qint64> ids;
    ids.reserve(bills.size());
    for (const Bill& b : bills)
        ids << b.id;
    zdb::Statement st =
        d.prepare(qs("SELECT id, status, updatetime FROM user_bill WHERE id IN (SELECT value FROM json_each(?))"));
    st.bind(1, idListJson(ids));
    out.reserve(bills.size());
    while (st.step())
        out.insert(st.int64(0), {st.int64(1), st.int64(2)});
    return out;
}

// The categories the bills carry, once per id, first copy first.
QList<Category> carriedCategories(const QList<Bill>& bills) {
    QList<Category> categories;
    QSet<qint64> seen;
    for (const Bill& b : bills) {
        if (b.category && b.category->id && !seen.contains(*b.category->id)) {
            seen.insert(*b.category->id);
            categories << *b.category;
        }
    }
    return categories;
}

void writeBills(zdb::Database& d, const QList<Bill>& bills) {
    // Opens no transaction of its own, so the caller has to hold one if the bills are to be stored
    // together.
    if (bills.isEmpty()) return;
    BillRowWriter writer(d);
    for (const Bill& b : bills)
        writer.write(b);
}

// Bills whose ids had no row before are inserted plainly, each id once; the others replace.
// They go in id order (copies of one id in their page order, the last one kept): the rows then
// land side by side in the table instead of on pages all over the file.
void writePulledBills(zdb::Database& d, const QList<Bill>& bills,
                      const QHash<qint64, std::pair<qint64, qint64>>& stored) {
    if (bills.isEmpty()) return;
    std::vector<const Bill*> ordered;
    ordered.reserve(size_t(bills.size()));
    for (const Bill& b : bills)
        ordered.push_back(&b);
    std::stable_sort(ordered.begin(), ordered.end(), [](const Bill* a, const Bill* b) { return a->id < b->id; });
    BillRowWriter writer(d);
    QSet<qint64> written;
    written.reserve(bills.size());
    for (const Bill* p : ordered) {
        const Bill& b = *p;
        // `stored` knows the ids from before the page, `written` those inserted by this loop: if
        // id 5 comes twice and is new, the first copy is inserted plainly and the second replaces
        // it. `stored` must be read in the same transaction, or a plain insert could meet an
        // existing row.
        if (stored.contains(b.id) || written.contains(b.id)) {
            writer.write(b);
        } else {
            writer.insertNew(b);
            written.insert(b.id);
        }
    }
}

} // namespace bill_dao_impl

void BillDao::savePullResult(const SyncResultPull& page) const {
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    QList<Bill> kept;
    QList<Category> categories;
    kept.reserve(page.changes.size());
    // Every bill is judged against the rows as they were before this page.
    const QHash<qint64, std::pair<qint64, qint64>> local = localStates(d, page.changes);
    for (const Bill& b : page.changes) {
        bool replace = true;
        const auto it = local.constFind(b.id);
        if (it != local.constEnd()) {
            // A bill deleted here is not brought back by the server. A bill changed here gives way
            // only to a newer one: with 100 stored, a server time of 100 keeps the local bill and
            // 101 replaces it. New bills and those in other states are taken as they come.
            const qint64 status = it->first;
            if (status == Bill::Deleted) replace = false;
            if (status == Bill::Changed) replace = b.updatetime > it->second;
        }
        if (replace) {
            kept << b;
        } else if (b.category) {
            // The bill is refused, but the category it carries is still saved.
            categories << *b.category;
        }
    }
    writePulledBills(d, kept, local);
    const QList<Category> keptCategories = carriedCategories(kept);
    if (!keptCategories.isEmpty()) CategoryDao().saveAll(keptCategories);
    // Deletions run after the writes, so an id that is in both lists ends up deleted.
    if (page.deletes && !page.deletes->isEmpty()) {
        QVariantList ids;
        for (qint64 id : *page.deletes)
            ids << id;
        deleteByIds(ids);
    }
    // The page's own categories are appended last, so where an id repeats theirs is the copy
    // written last.
    categories += page.categories;
    if (!categories.isEmpty()) CategoryDao().saveAll(categories);
    tx.commit();
}

qint64 BillDao::deleteRows(const QList<qint64>& ids) const {
    if (ids.isEmpty()) return 0;
    zdb::Statement st =
        DBProvider::db().database().prepare(qs("DELETE FROM user_bill WHERE id IN (SELECT value FROM json_each(?))"));
    st.bind(1, bill_dao_impl::idListJson(ids));
    return st.run();
}

QHash<qint64, zdb::Row> BillDao::rawRowsOf(const QList<qint64>& ids) const {
    // Gives whole rows as JSON, so that saveSyncResultV1 can compare all columns at once. An id
    // without a row is absent from the result.
    QHash<qint64, zdb::Row> out;
    if (ids.isEmpty()) return out;
    zdb::Database& d = DBProvider::db().database();
    // One statement, so one read of the file however many ids (each read outside a transaction
    // takes and drops the file's locks).
    zdb::Statement st = d.prepare(qs("SELECT * FROM user_bill WHERE id IN (SELECT value FROM json_each(?))"));
    st.bind(1, idListJson(ids));
    out.reserve(ids.size());
    while (st.step()) {
        zdb::Row row = st.row();
        const qint64 id = row.value("id", qint64(0));
        out.insert(id, std::move(row));
    }
    return out;
}

QList<qint64> BillDao::saveSyncResultV1(const std::optional<SyncDataSet>& answer,
                                        const QHash<qint64, zdb::Row>* sentRows) const {
    if (!answer) return {};
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    QList<qint64> accepted;
    // Both lists are optional, and the bills in them are treated alike from here on.
    for (const auto* list : {&answer->new_ids, &answer->update_ids}) {
        if (*list) accepted += **list;
    }
    if (sentRows) {
        // Read once for the whole answer, inside the transaction that marks them.
        const QHash<qint64, zdb::Row> now = rawRowsOf(accepted);
        QList<qint64> unchanged;
        unchanged.reserve(accepted.size());
        for (qint64 id : accepted) {
            const auto sent = sentRows->constFind(id);
            const auto stored = now.constFind(id);
            // A bill edited between sending and this answer differs from the row that was sent, so
            // it keeps its status instead of being marked as synced; otherwise the edit would be
            // taken for one the server has. Ids that were not sent, or whose row is gone, are
            // passed over too.
            if (sent != sentRows->constEnd() && stored != now.constEnd() && *stored == *sent) unchanged << id;
        }
        accepted = std::move(unchanged);
    }
    if (!accepted.isEmpty()) {
        zdb::Statement st = d.prepare(qs("UPDATE user_bill SET status=1 WHERE id IN (SELECT value FROM json_each(?))"));
        st.bind(1, idListJson(accepted));
        st.run();
    }
    if (answer->conf_ids) {
        for (qint64 id : *answer->conf_ids) {
            // A plain UPDATE to an id nobody uses: replacing would delete the bill that owns it.
            qint64 fresh = BeanEnv::generateId();
            while (!d.query(qs("SELECT id FROM user_bill WHERE id=?"), {fresh}).isEmpty())
                fresh = BeanEnv::generateId();
            // Only the id changes. The bill keeps its status and its other columns under the new
            // id.
            d.execute(qs("UPDATE user_bill SET id=? WHERE id=?"), {fresh, id});
        }
    }
    if (answer->del_ids && !answer->del_ids->isEmpty()) {
        QVariantList ids;
        for (qint64 id : *answer->del_ids)
            ids << id;
        deleteByIds(ids);
    }
    tx.commit();
    // After the comparison with the sent rows these are only the ids that were marked, so the
    // caller can tell which bills the answer settled.
    return accepted;
}

void BillDao::saveAll(const QList<Bill>& bills) const {
    // Hides the base class version in order to use the bill row writer and to save the carried
    // categories in the same transaction, so neither is stored without the other.
    const QList<Category> categories = carriedCategories(bills);
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    writeBills(d, bills);
    if (!categories.isEmpty()) CategoryDao().saveAll(categories);
    tx.commit();
}

namespace bill_dao_impl {

qint64 countOf(zdb::Database& d, const QString& sql, const QVariantList& args) {
    zdb::Statement st = d.prepare(sql);
    st.bindAll(args);
    return st.step() ? st.int64(0) : 0;
}

// Deletes the bills where holds (NULL counts as false), giving their number. Every deleted row
// costs an entry in each of the table's many indexes: when more bills go than stay, the table is
// emptied at once (whole pages freed) and the bills that stay are written back.
qint64 deleteBillsWhere(zdb::Database& d, const QString& where, const QVariantList& args) {
    zdb::Transaction tx(d);
    const qint64 going = countOf(d, qs("SELECT COUNT(*) FROM user_bill WHERE ") + where, args);
    // Nothing matches, so neither the table nor a temporary copy is touched.
    if (going == 0) {
        tx.commit();
        return 0;
    }
    const qint64 all = countOf(d, qs("SELECT COUNT(*) FROM user_bill"), {});
    // Of 1000 bills, removing 501 takes the rebuild and removing 500 the row-by-row way.
    if (going > all - going) {
        // Clears a copy that an earlier run on this connection may have left; CREATE would fail on
        // it.
        d.exec(qs("DROP TABLE IF EXISTS temp.bills_kept"));
        // "IS NOT 1" keeps the rows where the condition is false and also those where it is NULL,
        // which is exactly what the count above left out. A plain NOT would lose the NULL ones,
        // and the table is emptied next.
        d.execute(qs("CREATE TEMP TABLE bills_kept AS SELECT * FROM user_bill WHERE (") + where + qs(") IS NOT 1"),
                  args);
        d.exec(qs("DELETE FROM user_bill"));
        // The copy was made with SELECT *, so its columns stand in the table's own order and can
        // go back without being named. Inserting by id appends the rows in order.
        d.exec(qs("INSERT INTO user_bill SELECT * FROM temp.bills_kept ORDER BY id"));
        d.exec(qs("DROP TABLE temp.bills_kept"));
    } else {
        // In rowid order: the table and the indexes led by few values are then walked forwards.
        d.execute(qs("DELETE FROM user_bill WHERE rowid IN (SELECT rowid FROM user_bill WHERE ") + where +
                      qs(" ORDER BY rowid)"),
                  args);
    }
    tx.commit();
    return going;
}

} // namespace bill_dao_impl

qint64 BillDao::clearBook(const QString& userId, qint64 bookId, qint64 start, qint64 end) const {
    zdb::Database& d = DBProvider::db().database();
    // Book -1 also needs the user, since each user has one. Both ends of the time range are
    // included, and the bills go whatever their status.
    if (bookId == -1)
        return deleteBillsWhere(d, qs("userid=? AND bookid=? AND time>=? AND time<=?"), {userId, -1, start, end});
    return deleteBillsWhere(d, qs("bookid=? AND time>=? AND time<=?"), {bookId, start, end});
}

qint64 BillDao::deleteSyncedOfBook(const QString& userId, qint64 bookId) const {
    zdb::Database& d = DBProvider::db().database();
    // Only rows with status 1 go; bills changed or deleted here keep their rows.
    if (bookId == -1) return deleteBillsWhere(d, qs("userid=? AND bookid=? AND status=?"), {userId, -1, 1});
    return deleteBillsWhere(d, qs("bookid=? AND status=?"), {bookId, 1});
}

qint64 BillDao::deleteSyncedData() const { return deleteAll({qs("status")}, {1}); }

qint64 BillDao::deleteSyncedChunkOfUser(const QString& userId, int limit) const {
    // SQLite reads a negative limit as none, which would delete everything at once, so it is
    // refused here.
    if (limit <= 0) return 0;
    // Removes at most `limit` bills per call, so one call stays short. With 2500 bills and a limit
    // of 1000, repeated calls give 1000, 1000 and 500. It covers the user's own book -1 and the
    // books that user_book2 lists for the user, as userid or as memberid, with the bills of other
    // members in them.
    return db().execute(qs("DELETE FROM user_bill WHERE rowid IN (SELECT rowid FROM user_bill WHERE status=1 AND "
                           "((bookid=-1 AND userid=?) OR (bookid!=-1 AND bookid IN (SELECT bookid FROM user_book2 "
                           "WHERE userid=? OR memberid=?))) LIMIT %1)")
                            .arg(limit),
                        {userId, userId, userId});
}

qint64 BillDao::deleteImportList(const QString& userId, qint64 packId) const {
    // A pack id of 0 or below names no import, so nothing is deleted for it.
    if (packId <= 0) return 0;
    // The kind is a complete condition without a mark, so all three are written out in full and
    // whereEquals is false. Repeat and installment bills of the same pack stay.
    return deleteAll({qs("userid=?"), qs("packid=?"), bill_dao_pack_impl::packKindWhere(BillPackKind::Import)},
                     {userId, packId}, false);
}

qint64 BillDao::deleteWrongDeletedImportBills(zdb::Database& db, const QString& userId) {
    return db.execute(qs("DELETE from user_bill WHERE userid=? AND status>? and packid>0"), {userId, 10086});
}

int BillDao::deleteBaoxiaoEdBills(const QString& userId, const QList<Bill>& bills) const {
    QSet<qint64> ids;
    for (const Bill& b : bills)
        ids.insert(b.id);
    // The base class read gives plain rows, without the categories and links that are not needed
    // here. It runs over all of the user's records of this type, as the link is kept inside the
    // extra and is tested below.
    const QList<Bill> records = BaseDao<Bill>::listAll({qs("userid"), qs("type")}, {userId, 21});
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    int deleted = 0;
    for (const Bill& r : records) {
        // A record points to the bill it reimburses through its extra; without an extra it gives
        // -1 and is passed over. Only the records are deleted, and the given bills stay.
        const qint64 target = r.extra ? r.extra->bxsid : -1;
        if (target >= 1 && ids.contains(target))
            deleted += int(d.execute(qs("DELETE FROM user_bill WHERE id=?"), {r.id}));
    }
    tx.commit();
    return deleted;
}

int BillDao::changeAssetName(const QString& userId, qint64 assetId, const QString& oldName,
                             const QString& newName) const {
    const QList<Bill> bills = listByAsset(userId, assetId);
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    int changed = 0;
    for (const Bill& b : bills) {
        QString desc;
        // The text of a transfer or repayment can hold more than this account's name, so only the
        // old name inside it is swapped: renaming Cash to Wallet turns "Cash > Bank" into "Wallet
        // > Bank". An empty text has nothing to swap and is left alone. For other bills the whole
        // text becomes the new name.
        if (b.type == Bill::Transfer || b.type == Bill::Repayment) {
            if (!b.descinfo || b.descinfo->isEmpty()) continue;
            desc = *b.descinfo;
            desc.replace(oldName, newName);
        } else {
            desc = newName;
        }
        if (updateFields(b.id, {{"descinfo", desc.toStdString()}})) ++changed;
    }
    tx.commit();
    return changed;
}
