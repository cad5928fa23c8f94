/*
 * Gives category screens the owner's id and access to the local category tree. Reading turns a
 * failure into an empty list with a log line, while saveList lets exceptions through to its
 * caller.
 */
#include "logic/category/base_presenter.h"

#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QDebug>

QString BasePresenter::ownerId() {
    const QString id = Session::userId();
    return id.isEmpty() ? QString::fromLatin1(kSignedOutOwner) : id;
}

QList<Category> BasePresenter::loadList(qint64 bookId, int type) const {
    try {
        return _dao.getListByType(ownerId(), bookId, type);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "categories could not be read:" << e.what();
        return {};
    }
}

void BasePresenter::saveList(const QList<Category>& list, int type, bool clearFirst) const {
    _dao.saveNewList(ownerId(), list, type, clearFirst);
}
