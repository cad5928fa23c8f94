/*
 * Reads icon rows from the local table, shows them as groups or as flat search results, and
 * refreshes them from the server. load, refresh and search all end in showList, which replaces the
 * lists, resets the picked index, raises the list version and rebuilds the view. The keyword
 * decides which list is filled and the other is left empty; shownIcons relies on that when it
 * falls back to the search results. pick and selectGroup then work on whatever is shown.
 */
#include "ui/widget/iconpicker/icon_list_page_logic.h"

#include "utils/time_gates.h"

#include <qcoro/qcorotask.h>

IconListPageLogic::IconListPageLogic(IconListPageView* view, Options o)
    : _view(view), _o(std::move(o)), _picked(_o.initialIcon) {}

IconListPageLogic::~IconListPageLogic() = default;

QList<CategoryIconGroup> IconListPageLogic::groupIcons(const QList<CategoryIcon>& rows) {
    QList<CategoryIconGroup> groups;
    std::optional<CategoryIconGroup> open;
    for (const CategoryIcon& row : rows) {
        if (row.groupname && !row.groupname->isEmpty()) {
            // A new header closes the group before it. Rows A (header), 1, 2, B (header) give A
            // with two icons and B with none.
            if (open) groups.append(std::move(*open));
            open = CategoryIconGroup{row, {}};
        } else if (open) {
            open->icons.append(row);
        }
    }
    if (open) groups.append(std::move(*open));
    return groups;
}

IconGridLayout IconListPageLogic::gridLayout(bool smallPhone, bool tablet, bool landscape) {
    if (smallPhone) return {3, 1.3, 34};
    if (tablet) return {5, landscape ? 1.5 : 1.0, 42};
    return {4, 1.2, 34};
}

IconGridLayout IconListPageLogic::formGridLayout(bool smallPhone, bool landscapeNotMobile, bool portraitTablet) {
    if (smallPhone) return {3, 1.3, 34, 4};
    if (landscapeNotMobile) return {6, 2.0, 42, 16};
    if (portraitTablet) return {4, 1.5, 42, 4};
    return {4, 0.85, 34, 4};
}

QCoro::Task<void> IconListPageLogic::load() {
    if (!_view->isShown()) co_return;
    const QList<CategoryIcon> local = _presenter.getAll({.keyword = _keyword});
    showList(local);
    // With a keyword an empty result may only mean that nothing matches, so the unfiltered table
    // is asked instead.
    const bool empty = _keyword ? _presenter.getAll().isEmpty() : local.isEmpty();
    if (empty || gateOpen(gates::categoryIcons)) co_await refresh();
}

QCoro::Task<void> IconListPageLogic::refresh() {
    // Kept in the coroutine frame, so it can still be tested if the logic is destroyed during the
    // await. No member may be touched after the await before that test.
    const std::weak_ptr<int> alive = _alive;
    const quint64 generation = ++_refreshGeneration;
    ++_running;
    // The call runs on a copy in the coroutine frame, which outlives the logic if need be.
    const CategoryIconPresenter presenter = _presenter;
    const QList<CategoryIcon> answer = co_await presenter.refresh();
    // Needs no member, so the time is written even when the logic is gone.
    gateStamp(gates::categoryIcons);
    if (alive.expired()) co_return;
    // Lowered before the generation test, or an overtaken refresh would leave refreshing() true
    // for good.
    --_running;
    if (generation != _refreshGeneration || !_view->isShown()) co_return;
    // The table now holds the answer, or after a failure still its earlier rows: either way the
    // rows to show are read back, through the keyword being typed.
    if (!answer.isEmpty() && !_keyword)
        showList(answer);
    else
        showList(_presenter.getAll({.keyword = _keyword}));
}

void IconListPageLogic::search(const std::optional<QString>& keyword) {
    _keyword = keyword && !keyword->isEmpty() ? keyword : std::nullopt;
    if (!_view->isShown()) return;
    showList(_presenter.getAll({.keyword = _keyword}));
}

void IconListPageLogic::showList(const QList<CategoryIcon>& list) {
    if (!_view->isShown()) return;
    _groups.clear();
    _searchResults.clear();
    _pickedIndex = -1;
    if (_keyword)
        _searchResults = list;
    else
        _groups = groupIcons(list);
    ++_listVersion;
    if (_o.onListShown) _o.onListShown();
    _view->rebuild();
}

void IconListPageLogic::setMultiple(bool on) {
    if (on == _multiple) return;
    _multiple = on;
    ++_listVersion; // the cells change their look
    _view->rebuild();
}

void IconListPageLogic::selectGroup(int index) {
    // Compared with the group on screen, not the kept index, which may lie past the end.
    if (index < 0 || index >= _groups.size() || index == shownGroupIndex()) return;
    _groupIndex = index;
    _pickedIndex = -1;
    ++_listVersion;
    _view->rebuild();
}

int IconListPageLogic::shownGroupIndex() const {
    if (_groups.isEmpty()) return -1;
    // A kept index of 5 with three groups shows group 2; the 5 itself is left as it is.
    return std::clamp(_groupIndex, 0, int(_groups.size()) - 1);
}

const QList<CategoryIcon>& IconListPageLogic::shownIcons() const {
    const int g = shownGroupIndex();
    return g >= 0 ? _groups[g].icons : _searchResults;
}

bool IconListPageLogic::pick(int index) {
    const QList<CategoryIcon>& icons = shownIcons();
    if (index < 0 || index >= icons.size()) return false;
    if (_multiple) {
        if (_o.onToggle) _o.onToggle(icons[index]);
        _view->rebuild();
        return true;
    }
    const QString icon = icons[index].icon.value_or(QString());
    // Compared by icon text, so another cell with the same icon counts as already picked.
    if (_picked && *_picked == icon) return false;
    _picked = icon;
    _pickedIndex = index;
    if (_o.onPick) _o.onPick(icon);
    _view->rebuild();
    return true;
}
