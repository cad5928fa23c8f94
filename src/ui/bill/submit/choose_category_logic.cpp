/*
 * Holds the state behind a two-level category grid: the list, the opened parent and, through the
 * shared notifier, the choice. initCategoryList shows the local rows and picks a category at once,
 * then starts a server refresh whose answer goes through onRefreshed. Whether that answer may also
 * move the choice depends on _tapped and _ownPick, which tell a choice of the grid from one made
 * by the user or elsewhere. New lists and taps end in onChanged, the signal to redraw.
 */
#include "ui/bill/submit/choose_category_logic.h"

#include "core/account_manager.h"
#include "database/category_dao.h"
#include "logic/category/manage_presenter.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <qcoro/qcorotask.h>

QList<Category> entryCategoryList(qint64 bookId, int type) {
    QString uid = AccountManager::instance().getLoginUserId();
    if (uid.isEmpty()) uid = QStringLiteral("u10001");
    try {
        return CategoryDao().getListByType(uid, bookId, type);
    } catch (const std::exception& e) {
        // A failed read looks like an empty list to the caller. For the grid that is a reason to
        // ask the server, whatever the day gate says.
        qCWarning(lcDb) << "categories not read:" << e.what();
        return {};
    }
}

ChooseCategoryLogic::ChooseCategoryLogic(std::shared_ptr<ChooseCategoryNotifier> notifier, Args args)
    : _notifier(std::move(notifier)), _args(std::move(args)) {
    // updateCategoryList calls both functions without testing them, so the ones the caller left
    // out are filled in here.
    if (!_args.refresh)
        _args.refresh = [](qint64 bookId, int type) -> QCoro::Task<QList<QList<Category>>> {
            const ManagePresenter presenter; // lives in the task's frame until the answer is stored
            co_return co_await presenter.refresh(bookId, type);
        };
    if (!_args.needRefresh) _args.needRefresh = &ManagePresenter::needRefresh;
}

ChooseCategoryLogic::~ChooseCategoryLogic() = default;

std::optional<Category> ChooseCategoryLogic::chosen() const { return _notifier->get(_bookId, _args.type); }

void ChooseCategoryLogic::_changed() {
    if (onChanged) onChanged();
}

void ChooseCategoryLogic::initCategoryList(qint64 bookId) {
    _bookId = bookId;
    _tapped = false;
    QList<Category> list = _args.loadList ? _args.loadList(bookId, _args.type) : QList<Category>{};
    // The pick comes before _refreshList so that the redraw already shows the choice and the
    // opened parent. The list must be stored before updateCategoryList runs, since that tests
    // whether it is empty.
    _setSelectedCategory(list);
    _read = true;
    _refreshList(std::move(list));
    detach(updateCategoryList(), QStringLiteral("category grid refresh"));
}

QCoro::Task<void> ChooseCategoryLogic::updateCategoryList() {
    if (!_list.isEmpty() && !_args.needRefresh(_bookId, _args.type)) co_return;
    // The grid can be destroyed while the answer is awaited. _alive dies with it, so no member may
    // be touched after the co_await until this pointer has been tested.
    const std::weak_ptr<int> alive = _alive;
    const qint64 bookId = _bookId;
    const int type = _args.type;
    ++_refreshing;
    const QList<QList<Category>> answer = co_await _args.refresh(bookId, type);
    if (alive.expired()) co_return;
    --_refreshing;
    if (bookId != _bookId) co_return; // the book changed meanwhile: its own refresh answers
    // The answer holds one list per type. If it is too short for this type, an empty list is
    // passed on and onRefreshed ignores it.
    const int at = type == 1 ? 1 : 0;
    onRefreshed(at < answer.size() ? answer[at] : QList<Category>{});
}

void ChooseCategoryLogic::onBookChanged(qint64 bookId) {
    // An empty node, not an absent one: _setSelectedCategory opens the first parent by default
    // only while _node is unset, so after a change of book it stays closed.
    _node = OpenedCategoryNode{};
    initCategoryList(bookId);
}

void ChooseCategoryLogic::reloadLocal() {
    _refreshList(_args.loadList ? _args.loadList(_bookId, _args.type) : QList<Category>{});
}

void ChooseCategoryLogic::onRefreshed(const QList<Category>& list) {
    if (list.isEmpty()) return;
    // A choice this grid did not make itself (set through the notifier) counts like a tap.
    const std::optional<Category> c = chosen();
    const bool chosenElsewhere = c && c->id != _ownPick;
    // If the grid picked 7 and the notifier now holds 9, then 9 stays as long as the new list has
    // it at either level. The grid's own untapped pick is made again from the new list.
    if (!((_tapped || chosenElsewhere) && _holds(list, c))) _setSelectedCategory(list);
    _refreshList(list);
}

bool ChooseCategoryLogic::_holds(const QList<Category>& list, const std::optional<Category>& c) const {
    if (!c) return false;
    for (const Category& p : list) {
        if (p.id == c->id) return true;
        for (const Category& s : p.subList.value_or(QList<Category>{}))
            if (s.id == c->id) return true;
    }
    return false;
}

void ChooseCategoryLogic::_setSelectedCategory(const QList<Category>& list) {
    std::optional<Category> pick;
    // Without an initial category the first one is picked, and its node is row 0, column 0 because
    // it fills the first cell. With one, first-level categories are searched before
    // sub-categories; if neither holds the id, the choice is cleared and onSelected gets no
    // category.
    if (_args.initCategoryId < 1) {
        if (!list.isEmpty()) {
            pick = list.first();
            if (_args.expandSubListDefault && !_node && pick->getSubListCount() > 0)
                _node = OpenedCategoryNode{pick, 0, 0};
        }
    } else {
        for (const Category& c : list)
            if (c.id == _args.initCategoryId) pick = c;
        for (int i = 0; !pick && i < list.size(); ++i)
            for (const Category& s : list[i].subList.value_or(QList<Category>{}))
                if (!pick && s.id == _args.initCategoryId) pick = s;
    }
    _ownPick = pick ? pick->id : std::nullopt;
    _notifier->select(pick);
    if (_args.onSelected) _args.onSelected(pick, false);
}

void ChooseCategoryLogic::_refreshList(QList<Category> list) {
    _list = std::move(list);
    // The node keeps its own copy of the parent, so it is replaced from the new list; otherwise
    // the open panel would go on showing the old sub-categories.
    if (_node && _node->category) {
        for (const Category& c : _list)
            if (c.id == _node->category->id) _node->category = c;
    }
    _changed();
}

bool ChooseCategoryLogic::parentSelected(const Category& parent, std::optional<Category>* shownSub) const {
    const std::optional<Category> c = chosen();
    if (shownSub) shownSub->reset();
    if (!c) return false;
    if (c->isFirstLevel() && c->id == parent.id) return true;
    // Two absent ids compare equal, so the test for a parent id above 0 must come first to keep a
    // category without a parent from matching.
    if (c->parentId.value_or(-1) > 0 && c->parentId == parent.id) {
        if (shownSub) *shownSub = c;
        return true;
    }
    return false;
}

void ChooseCategoryLogic::onClickParent(const Category& parent, int row, int column) {
    _tapped = true;
    // A tap on the parent that is already open closes it and makes the parent itself the choice,
    // even if one of its sub-categories was chosen.
    if (_node && _node->category && _node->category->id == parent.id) {
        _node = OpenedCategoryNode{};
        _notifier->select(parent);
        _changed();
        return;
    }
    if (parent.getSubListCount() > 0)
        _node = OpenedCategoryNode{parent, row, column};
    else if (_node)
        _node = OpenedCategoryNode{};
    const std::optional<Category> c = chosen();
    // Opening the parent of the chosen sub-category leaves that sub-category chosen in the
    // notifier.
    if (!(c && c->parentId.value_or(-1) > 0 && c->parentId == parent.id)) _notifier->select(parent);
    _changed();
    if (_args.onSelected) _args.onSelected(parent, true);
}

void ChooseCategoryLogic::onClickSub(const Category& sub) {
    _tapped = true;
    _notifier->select(sub);
    _changed();
    if (_args.onSelected) _args.onSelected(sub, true);
}

ChooseCategoryLogic::Grid ChooseCategoryLogic::gridFor(bool smallPhone, bool desktop, bool tablet, bool landscape,
                                                       int width, int height) {
    if (smallPhone) return {5, 0.9};
    // The height test prevents a division by zero. A window of 1600 by 1000 has 1.6 and gets 2.0;
    // one of 1200 by 1000 has 1.2 and gets 1.0.
    if (desktop) return {8, height > 0 && double(width) / height >= 1.3 ? 2.0 : 1.0};
    if (tablet) return {6, landscape ? 2.2 : 1.2};
    return {5, landscape ? 2.0 : 1.0};
}
