#pragma once

#include "bean/category.h"
#include "database/base_dao.h"

struct CategoryListOptions {
    bool expandSubCategory = false;
};

class CategoryDao : public BaseDao<Category> {
public:
    CategoryDao() : BaseDao<Category>(QStringLiteral("category")) {}
    std::optional<Category> parseFromDB(const zdb::Row& row) const override;

    using ListOptions = CategoryListOptions;
    // The book's categories of one type (every type when none) as a two-level tree, or flat.
    QList<Category> getListByType(const QString& userId, qint64 bookId, std::optional<int> type,
                                  const ListOptions& options = {}) const;
    QList<qint64> getSubListIds(qint64 parentId) const;
    // The user's sub-categories of one parent, by sort then id.
    QList<Category> getSubList(const QString& userId, qint64 parentId) const;
    // Every sub-category of one parent, whoever's row it is (rows of a shared book carry the
    // owner's id), by sort then id.
    QList<Category> getSubListOfParent(qint64 parentId) const;
    // The category of this id when it is the user's own row or one of a shared book the user is a
    // member of; none otherwise.
    std::optional<Category> findOfUser(qint64 id, const QString& userId) const;
    std::optional<Category> findDefaultCategory(const QString& userId, qint64 bookId, int type) const;
    // Stores a whole tree; with deleteFirst the book's categories of that type are replaced in the
    // same transaction.
    void saveNewList(const QString& userId, const QList<Category>& list, int type, bool deleteFirst) const;

    // Writes refuse a category without an id (a NULL key would insert a row nobody can find
    // again) and log it; the others are written.
    bool insertOrReplace(const Category& c) const;
    bool update(const Category& c) const { return insertOrReplace(c); }
    void saveAll(const QList<Category>& list, const SaveOptions& options = {}) const;
};

class CategoryIconDao : public BaseDao<CategoryIcon> {
public:
    CategoryIconDao() : BaseDao<CategoryIcon>(QStringLiteral("category_icon")) {}
    std::optional<CategoryIcon> parseFromDB(const zdb::Row& row) const override { return CategoryIcon::fromJson(row); }
    QList<CategoryIcon> getAll(const std::optional<QString>& text) const;
};
