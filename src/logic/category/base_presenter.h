#pragma once

#include "database/category_dao.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The one road by which screens read a book's local category tree and write a new copy of it.
class BasePresenter {
public:
    static inline const char* const kSignedOutOwner = "u10001";

    virtual ~BasePresenter() = default;

    // Whose rows of the built-in book -1 are read and written: the signed-in user, else
    // "u10001".
    static QString ownerId();

    // The book's first-level categories of the type with their sub lists, by level, sort, id.
    // Empty when the table holds none or cannot be read.
    QList<Category> loadList(qint64 bookId, int type) const;
    // Writes a tree in one transaction; with clearFirst the rows of the list's book and type
    // (only the owner's for book -1) go first.
    void saveList(const QList<Category>& list, int type, bool clearFirst) const;

protected:
    CategoryDao _dao;
};
