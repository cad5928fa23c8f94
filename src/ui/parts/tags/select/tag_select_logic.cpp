/*
 * Keeps the chooser's state and announces its changes through changed(). A load has two stages:
 * the local tables fill the groups at once, then a detached coroutine may fetch the server's list,
 * store it and fill them again through onGetData. Ticks live in a list of their own, so reloading
 * the groups leaves the selection alone.
 */
#include "ui/parts/tags/select/tag_select_logic.h"

#include "database/tag_dao.h"
#include "logic/tags/tag_manage_presenter.h"
#include "ui/parts/tags/tag_ops_logic.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <exception>
#include <qcoro/qcorotask.h>

TagSelectLogic::TagSelectLogic(Options o, QObject* parent) : QObject(parent), _o(std::move(o)) {
    _selection = _o.initTags;
}

void TagSelectLogic::loadData(const std::optional<QString>& keyword) {
    try {
        onGetData(TagDao().listAllTags({.keyword = keyword, .status = statusToShow()}), keyword);
    } catch (const std::exception& e) {
        // A failed local read leaves the groups as they were and skips the server call too.
        qCWarning(lcUi) << "tag chooser: local list cannot be read:" << e.what();
        return;
    }
    // Must follow onGetData, because loadFromAPI looks at _groups to decide whether the gate
    // counts.
    detach(loadFromAPI(), QStringLiteral("tag chooser refresh"));
}

void TagSelectLogic::onGetData(QList<TagGroup> groups, const std::optional<QString>& keyword) {
    _groups = std::move(groups);
    _total = 0;
    _matched = 0;
    // Groups with 3 tags, no list and 2 tags give _total 5; _matched is then 5 under a keyword and
    // 0 without one.
    for (const TagGroup& g : _groups)
        _total += g.tags ? int(g.tags->size()) : 0;
    if (keyword && !keyword->isEmpty()) _matched = _total;
    emit changed();
}

QCoro::Task<void> TagSelectLogic::loadFromAPI() {
    if (!_groups.isEmpty() && !gateOpen(gates::tags)) co_return;
    QPointer<TagSelectLogic> self(this);
    _loading = true;
    emit changed();
    std::optional<QList<TagGroup>> answer = co_await tag_list_loader::fetch(0, true);
    // Stored before the check of self, so the answer is kept even when the chooser was closed
    // meanwhile.
    if (answer) tag_list_loader::store(*answer);
    if (!self) co_return;
    self->_loading = false;
    if (!answer) {
        emit self->changed();
        co_return;
    }
    // Read after the await, so a status switched during the fetch is the one filtered by.
    const int status = self->statusToShow();
    for (TagGroup& g : *answer) {
        QList<Tag> kept;
        for (const Tag& t : g.tags.value_or(QList<Tag>()))
            if (t.status == status) kept << t;
        g.tags = kept;
    }
    self->onGetData(std::move(*answer), std::nullopt);
}

void TagSelectLogic::setShownStatus(int status, const QString& keyword) {
    if (status == _shownStatus) return;
    _shownStatus = status;
    loadData(keyword);
}

void TagSelectLogic::toggle(const Tag& tag) {
    // Unticking and ticking again moves a tag to the end: A, B becomes B, then B, A.
    if (const qsizetype i = _selection.indexOf(tag); i >= 0)
        _selection.removeAt(i);
    else
        _selection.append(tag);
    emit changed();
    if (_o.writeSelection) _o.writeSelection(QList<Tag>(_selection));
    if (_o.onChange) _o.onChange(_selection);
}

QCoro::Task<bool> TagSelectLogic::quickAdd(QString name) {
    if (_submitting || name.trimmed().isEmpty()) co_return false;
    QPointer<TagSelectLogic> self(this);
    _submitting = true;
    emit changed();
    const bool ok = (co_await tag_ops::quickAdd(name)).has_value();
    if (!self) co_return ok;
    self->_submitting = false;
    emit self->changed();
    co_return ok;
}
