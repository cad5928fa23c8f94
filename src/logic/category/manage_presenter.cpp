/*
 * Carries out category changes on the server first and copies a successful answer into the local
 * table, then tells the rest of the program through events and the shortcuts port. Local writes
 * are counted as they happen, and a tree fetched across one of them is asked for again rather than
 * stored over it. A local failure is logged and does not undo the server's change. Reads of sub
 * lists and bill counts answer with an empty list or 0 when the table fails.
 */
#include "logic/category/manage_presenter.h"

#include "core/bills/ledger.h"
#include "core/global/configs.h"
#include "core/local_writes.h"
#include "core/network/api/category_api.h"
#include "core/network/api_result.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/events.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/time_gates.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

#include <algorithm>

namespace manage_presenter {

// The categories gate of one book and type.
QString gateSuffix(qint64 bookId, int type) { return QStringLiteral("%1_%2").arg(bookId).arg(type); }

// One count for all presenters, so a write through one instance is noticed by a refresh running in
// another.
LocalWrites& writes() {
    static LocalWrites w;
    return w;
}

// Writes one answered category; false (logged) when the table refused it.
bool storeCategory(const CategoryDao& dao, const std::optional<Category>& c) {
    if (!c) return false;
    // Counted before the attempt, so a failed insert also makes a running refresh ask again.
    writes().count();
    try {
        return dao.insertOrReplace(*c);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "category could not be stored:" << e.what();
        return false;
    }
}

} // namespace manage_presenter

QCoro::Task<QList<QList<Category>>> ManagePresenter::refresh(qint64 bookId, int type) const {
    // The tree replaces the stored rows: one asked for before a local write would undo it.
    const QString uid = Session::userId();
    const local_writes::Ask ask = [uid, bookId, type](int) { return CategoryAPI().list(uid, bookId, type); };
    const std::optional<APIResult> result = co_await local_writes::askUncrossed(manage_presenter::writes(), ask);
    // Two empty lists stand for failure; the gate stays unstamped and no event goes out.
    if (!result || !result->isSuccess()) co_return QList<QList<Category>>{{}, {}};
    QList<Category> spend;
    QList<Category> income;
    // Entries of a type other than 0 or 1 are left out of both trees.
    for (const Category& c : result->dataAs<QList<Category>>().value_or(QList<Category>())) {
        if (c.type == 0)
            spend.append(c);
        else if (c.type == 1)
            income.append(c);
    }
    bool stored = false;
    try {
        // An empty tree is skipped, not written, so the stored rows of that type stay.
        if (!spend.isEmpty()) saveList(spend, 0, true);
        if (!income.isEmpty()) saveList(income, 1, true);
        stored = true;
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "refreshed categories could not be stored:" << e.what();
    }
    if (type == -1) {
        gateStamp(gates::categories, manage_presenter::gateSuffix(bookId, 0));
        gateStamp(gates::categories, manage_presenter::gateSuffix(bookId, 1));
    } else {
        gateStamp(gates::categories, manage_presenter::gateSuffix(bookId, type));
    }
    ports::shortcutsBookChanged();
    // Bills read before the tree arrived show no category until their lists read again.
    if (stored && !spend.isEmpty()) send(events::categoryUpdate, 0);
    if (stored && !income.isEmpty()) send(events::categoryUpdate, 1);
    co_return QList<QList<Category>>{spend, income};
}

QCoro::Task<void> ManagePresenter::refreshBookIfDue(qint64 bookId) {
    if (needRefresh(bookId, 0) || needRefresh(bookId, 1)) co_await refreshBook(bookId);
}

QCoro::Task<void> ManagePresenter::refreshBook(qint64 bookId) {
    // The presenter lives in this coroutine's frame, so it lasts until the awaited member call is
    // done.
    const ManagePresenter p;
    co_await p.refresh(bookId, -1);
}

bool ManagePresenter::needRefresh(qint64 bookId, int type) {
    return gateOpen(gates::categories, manage_presenter::gateSuffix(bookId, type));
}

// With more than one member the tree is due at each call, whatever the gate says.
bool ManagePresenter::refreshDue(bool forced, int memberCount, qint64 bookId, int type) {
    return forced || memberCount > 1 || needRefresh(bookId, type);
}

QList<Category> ManagePresenter::loadSubList(qint64 parentId) const {
    try {
        // Rows of a shared book carry the owner's id, so only book -1 reads by owner.
        const std::optional<Category> parent = _dao.findById(parentId);
        // A parent without a book id counts as belonging to book -1, and so does one that is not
        // found.
        if (parent && parent->bookId.value_or(-1) != -1) return _dao.getSubListOfParent(parentId);
        return _dao.getSubList(ownerId(), parentId);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "sub-categories could not be read:" << e.what();
        return {};
    }
}

// name and icon are references, which a coroutine does not copy into its frame; nothing after the
// await may read them unless the caller keeps them alive.
QCoro::Task<bool> ManagePresenter::submit(std::optional<qint64> bookId, qint64 parentId, qint64 cateId,
                                          const QString& name, const std::optional<QString>& icon, int type) const {
    const APIResult result =
        co_await CategoryAPI().submit(Session::userId(), bookId, parentId, cateId, name, icon, type);
    if (!result.isSuccess()) co_return false;
    const std::optional<Category> c = result.dataAs<Category>();
    const bool stored = manage_presenter::storeCategory(_dao, c);
    if (c) send(events::categoryUpdate, c->type);
    ports::shortcutsBookChanged();
    co_return stored;
}

QCoro::Task<ManagePresenter::MultipleResult> ManagePresenter::submitMultiple(std::optional<qint64> bookId,
                                                                             qint64 parentId,
                                                                             const QList<CategoryIcon>& icons,
                                                                             int type) const {
    const APIResult result = co_await CategoryAPI().submitMultiple(Session::userId(), bookId, parentId, icons, type);
    if (!result.isSuccess()) co_return MultipleResult{};
    MultipleResult out;
    if (const auto list = result.dataAs<QList<Category>>()) {
        manage_presenter::writes().count();
        try {
            _dao.saveAll(*list);
            out.stored = true;
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "new categories could not be stored:" << e.what();
        }
    }
    send(events::categoryReorder, type);
    // repeats is assigned only when the answer holds an array of that name; entries that cannot be
    // parsed are passed over.
    if (result.json && result.json->is_object()) {
        const auto it = result.json->find("repeats");
        if (it != result.json->end() && it->is_array()) {
            QList<CategoryIcon> repeats;
            for (const auto& item : *it) {
                if (auto icon = CategoryIcon::fromJson(item)) repeats.append(*icon);
            }
            out.repeats = repeats;
        }
    }
    ports::shortcutsBookChanged();
    co_return out;
}

qint64 ManagePresenter::localBillCount(qint64 cateId) const {
    try {
        return BillDao().countLiveOfCategory(Session::userId(), cateId);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "bills of a category could not be counted:" << e.what();
        return 0;
    }
}

QCoro::Task<std::optional<DeleteCategoryCheckResult>> ManagePresenter::deleteCheck(qint64 cateId) const {
    const APIResult result = co_await CategoryAPI().deleteCheck(Session::userId(), cateId);
    if (!result.isSuccess()) co_return std::nullopt;
    DeleteCategoryCheckResult check = result.dataAs<DeleteCategoryCheckResult>().value_or(DeleteCategoryCheckResult{});
    // The larger count wins, so bills known on one side alone are not missed: 3 from the server
    // and 5 here give 5. A failed local count is 0 and leaves the server's number.
    check.count = int(std::max<qint64>(check.count, localBillCount(cateId)));
    co_return check;
}

QCoro::Task<bool> ManagePresenter::deleteCategory(qint64 cateId, qint64 newCateId,
                                                  std::optional<qint64> newBookId) const {
    const APIResult result = co_await CategoryAPI().deleteCategory(Session::userId(), cateId, newCateId);
    if (!result.isSuccess()) co_return false;
    // The request can succeed and still not delete: an answer other than 1 shows the toast and
    // leaves the local rows alone.
    if (result.dataAs<qint64>().value_or(0) != 1) {
        functions::toast(S::of().common_error_failed());
        co_return false;
    }
    // The server has already deleted the category, so a local failure is logged and the result
    // stays true.
    try {
        removeLocally(cateId, newCateId, newBookId);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "a deleted category's bills could not be moved:" << e.what();
    }
    ports::shortcutsBookChanged();
    co_return true;
}

void ManagePresenter::removeLocally(qint64 cateId, qint64 newCateId, std::optional<qint64> newBookId) const {
    // Counted first, so a tree requested before the deletion is not stored over it and does not
    // bring the category back.
    manage_presenter::writes().count();
    // The replacement's own book when the caller names none: every bill it takes belongs there.
    if (!newBookId && newCateId > 0) {
        if (const std::optional<Category> replacement = _dao.findById(newCateId)) newBookId = replacement->bookId;
    }
    // A category moves no account: the bills change in the store alone, and the lists reload.
    ledger::Write()
        .also([&] { _dao.remove(cateId); })
        .replaceCategory(Session::userId(), cateId, newCateId, newBookId)
        .refreshLists()
        .push(false)
        .commit();
}

// list is used again after the await, so the caller must keep it alive until the task ends. Its
// sort values are rewritten before the request and stay so if the server refuses: three categories
// get 0, 1 and 2 in their present order.
QCoro::Task<bool> ManagePresenter::reOrder(QList<Category>& list, int type, bool firstLevel) const {
    QList<qint64> ids;
    for (qsizetype i = 0; i < list.size(); ++i) {
        list[i].sort = int(i);
        ids << list[i].id.value_or(-1);
    }
    const APIResult result = co_await CategoryAPI().reorder(Session::userId(), ids);
    if (!result.isSuccess()) co_return false;
    manage_presenter::writes().count();
    try {
        // A first-level list is the whole tree of its type, so the old rows can be cleared first.
        // A sub list is one part of it; clearing there would remove the other categories.
        if (firstLevel)
            saveList(list, type, true);
        else
            _dao.saveAll(list);
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "the new order could not be stored:" << e.what();
    }
    send(events::categoryReorder, type);
    ports::shortcutsBookChanged();
    co_return true;
}

QCoro::Task<std::optional<Category>> ManagePresenter::changeLevel(qint64 cateId, qint64 newParentId) const {
    co_return storeMoved(co_await CategoryAPI().changeLevel(Session::userId(), cateId, newParentId));
}

QCoro::Task<std::optional<Category>> ManagePresenter::moveSubCategory(qint64 cateId, qint64 newParentId) const {
    co_return storeMoved(co_await CategoryAPI().moveSubCategory(Session::userId(), cateId, newParentId));
}

// Shared end of both moves. None also comes back when the server moved the category but the table
// refused the row, and no event is sent then.
std::optional<Category> ManagePresenter::storeMoved(const APIResult& result) const {
    if (!result.isSuccess()) return std::nullopt;
    const std::optional<Category> c = result.dataAs<Category>();
    if (!manage_presenter::storeCategory(_dao, c)) return std::nullopt;
    // c holds a value here, as storeCategory answers false for none.
    send(events::categoryUpdate, c->type);
    return c;
}
