/*
 * Loads tag groups from the local tables and from the server, and gives the view the tags of one
 * status. A server load goes through fetch, store and shapeForStatus in that order, so the tables
 * receive the unfiltered answer and only the view's copy is narrowed. The loads are coroutines
 * that can outlast the presenter, hence the guarded pointer to it.
 */
#include "logic/tags/tag_manage_presenter.h"

#include "core/account_manager.h"
#include "core/local_writes.h"
#include "core/network/api/tag_api.h"
#include "database/tag_dao.h"
#include "ui/parts/tags/tag_refresh_provider.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <exception>
#include <qcoro/qcorotask.h>

TagManagePresenterImpl::TagManagePresenterImpl(int status, TagManageView* view, QObject* parent)
    : QObject(parent), _status(status), _view(view) {}

QList<TagGroup> TagManagePresenterImpl::loadFromCache() {
    QList<TagGroup> groups;
    try {
        groups = TagDao().listAllTags({.status = _status});
    } catch (const std::exception& e) {
        // The view is not called here, but the empty result makes loadAuto ask the server for
        // everything.
        qCWarning(lcUi) << "tags: local list cannot be read:" << e.what();
        return {};
    }
    if (_view) _view->onGetDataFromCache(groups);
    return groups;
}

QCoro::Task<std::optional<QList<TagGroup>>> TagManagePresenterImpl::loadFromAPI(bool force) {
    QPointer<TagManagePresenterImpl> self(this);
    // Copied before the wait, because the presenter may be gone when the answer arrives; the list
    // is then still stored and returned, and only the view call is dropped.
    const int status = _status;
    const qint64 lastTime = force ? 0 : KV::getUserInt(QString::fromLatin1(gates::tags.key)).value_or(0);
    std::optional<QList<TagGroup>> answer = co_await tag_list_loader::fetch(lastTime, false);
    if (!answer) co_return std::nullopt;
    // Without force an empty answer leaves the local rows alone; with force it is stored like
    // another list.
    if (!force && answer->isEmpty()) co_return std::nullopt;
    tag_list_loader::store(*answer);
    QList<TagGroup> shaped = shapeForStatus(std::move(*answer), status);
    if (self && self->_view) self->_view->onGetDataFromApi(shaped);
    co_return shaped;
}

QCoro::Task<void> TagManagePresenterImpl::loadAuto(bool force) {
    QPointer<TagManagePresenterImpl> self(this);
    if (force) {
        co_await loadFromAPI(true);
        co_return;
    }
    const bool empty = loadFromCache().isEmpty();
    // The view's callback inside loadFromCache may have destroyed the presenter.
    if (!self) co_return;
    co_await loadFromAPI(empty);
}

// For status 1, a group with an id whose tags are all archived stays with an empty list, while an
// ungrouped one with the same tags is dropped.
QList<TagGroup> TagManagePresenterImpl::shapeForStatus(QList<TagGroup> groups, int status) {
    QList<TagGroup> out;
    for (TagGroup& g : groups) {
        QList<Tag> kept;
        for (const Tag& t : g.tags.value_or(QList<Tag>()))
            if (t.status == status) kept << t;
        g.tags = kept;
        if (!g.id.isEmpty() || !kept.isEmpty()) out << g;
    }
    return out;
}

namespace tag_list_loader {

QCoro::Task<std::optional<QList<TagGroup>>> fetch(qint64 lastTime, bool silent) {
    const QString uid = AccountManager::instance().getLoginUserId();
    // A tag written here while the list was on its way may be missing from it; storing that list
    // would drop the tag. Ask again for the whole list, and never store one older than a write.
    const local_writes::Ask ask = [uid, lastTime, silent](int attempt) {
        // Only the first attempt may use the caller's time; a repeat passes 0 to get the whole
        // list.
        return TagAPI().listAll(uid, attempt == 1 ? lastTime : 0, silent);
    };
    const std::optional<APIResult> result = co_await local_writes::askUncrossed(tag_refresh::localWrites(), ask);
    if (!result || !result->isSuccess()) co_return std::nullopt;
    gateStamp(gates::tags);
    co_return result->dataAs<QList<TagGroup>>().value_or(QList<TagGroup>());
}

void store(const QList<TagGroup>& groups) {
    try {
        TagDao().saveAllTags(groups);
    } catch (const std::exception& e) {
        // A failed write is logged and not passed on, so loadFromAPI still shows the server's
        // list.
        qCWarning(lcDb) << "tags: the server list cannot be stored:" << e.what();
    }
}

} // namespace tag_list_loader
