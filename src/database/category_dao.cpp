/*
 * Reads and writes a two-level category table and converts between flat rows and a tree of parents
 * holding their sub-categories. Reading sorts parents ahead of children so that one pass can
 * attach them; saving a tree flattens it again and writes it in a single transaction. Book id -1
 * can occur under several users, so listing, replacing and finding the default also filter on
 * userid for it, while other book ids are matched without the user. Categories lacking an id are
 * dropped with a warning before a write.
 */
#include "database/category_dao.h"

#include "database/db_provider.h"
#include "utils/database/sqlite_db.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>

namespace category_dao {

bool hasId(const Category& c) {
    if (c.id) return true;
    qCWarning(lcDb) << "category without an id refused:" << c.name.value_or(QString());
    return false;
}

} // namespace category_dao

std::optional<Category> CategoryDao::parseFromDB(const zdb::Row& row) const {
    // A row without an id column gives none, which getListByType skips.
    if (!row.is_object() || row.empty() || !row.contains("id")) return std::nullopt;
    return Category::fromJson(row);
}

QList<Category> CategoryDao::getListByType(const QString& userId, qint64 bookId, std::optional<int> type,
                                           const ListOptions& options) const {
    QString where;
    QVariantList args;
    const bool localBook = bookId == -1;
    if (!type) {
        where = localBook ? QStringLiteral("userid =? AND bookid=?") : QStringLiteral("bookid =?");
        args = localBook ? QVariantList{userId, bookId} : QVariantList{bookId};
    } else {
        where =
            localBook ? QStringLiteral("userid =? AND bookid=? AND type=? ") : QStringLiteral("bookid =? AND type=?");
        args = localBook ? QVariantList{userId, bookId, *type} : QVariantList{bookId, *type};
    }
    // Ordering by level first puts parents before their children. The single pass below relies on
    // it: a child read before its parent would find no entry in firstLevel.
    const QList<zdb::Row> rows =
        listAllRaw({where}, args, {.whereEquals = false, .orderText = QStringLiteral("level,sort,id")});
    QList<Category> all;
    for (const zdb::Row& r : rows) {
        if (auto c = parseFromDB(r)) all.append(std::move(*c));
    }
    QList<Category> result;
    // Positions are kept instead of pointers because append may move the elements. For example,
    // rows 5 (level 1) and 9 (level 2, parent 5) give firstLevel {5: 0}; the tree result is 5
    // holding 9, and the flat result is 5, 9, with 5 still holding 9.
    QHash<qint64, qsizetype> firstLevel; // id -> index in result
    for (Category& c : all) {
        const qint64 id = c.id.value_or(0);
        const int level = c.level.value_or(0);
        const qint64 parent = c.parentId.value_or(0);
        if (level == 1 && parent == -1) {
            firstLevel.insert(id, result.size());
            result.append(c);
            // Clears whatever the row brought along, so that the flat list's parents hold just the
            // children appended below.
            if (options.expandSubCategory) result.last().subList.reset();
            continue;
        }
        if (level == 2 && parent > 0) {
            // A child whose parent is not among the rows stays in the flat list but is left out of
            // the tree.
            const auto it = firstLevel.constFind(parent);
            if (options.expandSubCategory) {
                if (it != firstLevel.constEnd()) {
                    Category& p = result[it.value()];
                    p.subList = p.subList.value_or(QList<Category>());
                    p.subList->append(c); // counted by getSubListCount
                }
                result.append(c);
            } else if (it != firstLevel.constEnd()) {
                Category& p = result[it.value()];
                if (!p.subList) p.subList = QList<Category>();
                p.subList->append(c);
            }
            continue;
        }
        // Reached by rows that fit neither level, such as level 1 with a parent other than -1. The
        // flat list still shows them; the tree does not.
        qCWarning(lcDb) << "database: wrong category" << id;
        if (options.expandSubCategory) result.append(c);
    }
    return result;
}

QList<qint64> CategoryDao::getSubListIds(qint64 parentId) const {
    QList<qint64> ids;
    for (const zdb::Row& r :
         listAllRaw({QStringLiteral("parentid=? AND level=?")}, {parentId, 2},
                    {.whereEquals = false, .columns = {QStringLiteral("id")}, .orderText = QStringLiteral("sort,id")}))
        ids << r["id"].get<qint64>();
    return ids;
}

QList<Category> CategoryDao::getSubList(const QString& userId, qint64 parentId) const {
    return parseDB(listAllRaw({QStringLiteral("userid =? AND parentid=? AND level=?")}, {userId, parentId, 2},
                              {.whereEquals = false, .orderText = QStringLiteral("sort,id")}));
}

QList<Category> CategoryDao::getSubListOfParent(qint64 parentId) const {
    return parseDB(listAllRaw({QStringLiteral("parentid=? AND level=?")}, {parentId, 2},
                              {.whereEquals = false, .orderText = QStringLiteral("sort,id")}));
}

std::optional<Category> CategoryDao::findOfUser(qint64 id, const QString& userId) const {
    // Book -1 is excluded from the membership branch, so its rows match through their own userid
    // alone.
    const QList<Category> list =
        listAll({QStringLiteral("id=?"), QStringLiteral("(userid=? OR (bookid!=-1 AND bookid IN (SELECT bookid FROM "
                                                        "user_book2 WHERE userid=? OR memberid=?)))")},
                {id, userId, userId, userId}, {.limit = 1, .whereEquals = false});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

// The default is a row with editable 0 for the book and type; the result is none when no such row
// exists.
std::optional<Category> CategoryDao::findDefaultCategory(const QString& userId, qint64 bookId, int type) const {
    const QList<Category> list =
        bookId == -1 ? listAll({QStringLiteral("bookid"), QStringLiteral("userid"), QStringLiteral("editable"),
                                QStringLiteral("type")},
                               {bookId, userId, 0, type})
                     : listAll({QStringLiteral("bookid"), QStringLiteral("editable"), QStringLiteral("type")},
                               {bookId, 0, type});
    if (list.isEmpty()) return std::nullopt;
    return list.first();
}

void CategoryDao::saveNewList(const QString& userId, const QList<Category>& list, int type, bool deleteFirst) const {
    QList<zdb::Row> rows;
    for (const Category& c : list) {
        if (category_dao::hasId(c)) rows << c.toDbJson();
        if (c.isFirstLevel() && c.getSubListCount() > 0) {
            for (const Category& s : *c.subList) {
                if (category_dao::hasId(s)) rows << s.toDbJson();
            }
        }
    }
    zdb::Database& d = DBProvider::db().database();
    zdb::Transaction tx(d);
    // An empty list deletes nothing, even with deleteFirst. The book is taken from the first
    // category, a missing book id counting as -1, so the whole list must belong to one book.
    if (deleteFirst && !list.isEmpty()) {
        const qint64 bookId = list.first().bookId.value_or(-1);
        if (bookId == -1)
            deleteAll({QStringLiteral("userid=? AND bookid=? AND type=?")}, {userId, bookId, type}, false);
        else
            deleteAll({QStringLiteral("bookid=? AND type=?")}, {bookId, type}, false);
    }
    saveAllRows(rows);
    tx.commit();
}

bool CategoryDao::insertOrReplace(const Category& c) const {
    if (!category_dao::hasId(c)) return false;
    // The base class is named because a plain call would come back to this method and recurse.
    return BaseDao<Category>::insertOrReplace(c);
}

void CategoryDao::saveAll(const QList<Category>& list, const SaveOptions& options) const {
    QList<Category> kept;
    kept.reserve(list.size());
    for (const Category& c : list) {
        if (category_dao::hasId(c)) kept.append(c);
    }
    BaseDao<Category>::saveAll(kept, options);
}

QList<CategoryIcon> CategoryIconDao::getAll(const std::optional<QString>& text) const {
    // The table keeps the server's order in its ids.
    const QList<OrderByCol> byId{{QStringLiteral("id"), true}};
    if (!text || text->isEmpty()) return parseDB(listAllRaw({}, {}, {.orderCols = byId}));
    // The ESCAPE clause makes the backslash the escape character, so an escaped % or _ in the
    // pattern matches literally.
    return parseDB(listAllRaw({QStringLiteral("name like ? ESCAPE '\\'")}, {zdb::likeContains(*text)},
                              {.orderCols = byId, .whereEquals = false}));
}
