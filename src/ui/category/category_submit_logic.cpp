/*
 * Holds the state of the category form and turns it into a save. Taps and typed names change the
 * name, icon or selection; check() then judges that state locally, and submit() sends it through
 * the presenter and maps the reply to an Outcome. submit() does not call check() itself, so
 * callers run check() first and handle needName, needIcons or askFirst.
 */
#include "ui/category/category_submit_logic.h"

#include "ui/category/category_manage_logic.h"
#include "utils/kv.h"

#include <qcoro/qcorotask.h>

namespace category_submit_logic {

bool sameIcon(const CategoryIcon& a, const CategoryIcon& b) {
    return a.icon == b.icon && a.name == b.name && a.groupname == b.groupname;
}

} // namespace category_submit_logic

CategorySubmitLogic::CategorySubmitLogic(Options o) : _o(std::move(o)) {
    if (_o.category) {
        _name = category_manage_logic::limitName(_o.category->name.value_or(QString()));
        _icon = _o.category->icon;
    }
}

QString CategorySubmitLogic::title() const { return category_manage_logic::formTitle(editing(), addingSub()); }

void CategorySubmitLogic::setName(const QString& name) { _name = category_manage_logic::limitName(name); }

bool CategorySubmitLogic::isSelected(const CategoryIcon& icon) const {
    for (const CategoryIcon& s : _selected) {
        if (category_submit_logic::sameIcon(s, icon)) return true;
    }
    return false;
}

bool CategorySubmitLogic::tap(const CategoryIcon& icon) {
    if (_multiple) {
        // Removal returns at once, so the loop never goes on with shifted indexes; tapping A, B, A
        // leaves only B.
        for (qsizetype i = 0; i < _selected.size(); ++i) {
            if (category_submit_logic::sameIcon(_selected[i], icon)) {
                _selected.removeAt(i);
                return true;
            }
        }
        _selected.append(icon);
        return true;
    }
    // Judged by the icon itself, so the same position in another group still counts as new.
    if (_icon && icon.icon == _icon) return false;
    _icon = icon.icon;
    // An icon without a name empties the name here, and check() then reports needName until one is
    // typed.
    if (!editing()) setName(icon.name.value_or(QString()));
    return true;
}

bool CategorySubmitLogic::setMultiple(bool on, bool bySwitch) {
    _multiple = on;
    _selected.clear();
    return on && bySwitch && !tipsSeen();
}

bool CategorySubmitLogic::tipsSeen() {
    return KV::getUserBool(QString::fromLatin1(category_manage_logic::kMultiTipsShownKey), {.def = false});
}

void CategorySubmitLogic::markTipsSeen() {
    KV::saveUserBool(QString::fromLatin1(category_manage_logic::kMultiTipsShownKey), true);
}

std::optional<CategorySubmitLogic::Outcome> CategorySubmitLogic::check() const {
    if (_multiple) {
        if (_selected.isEmpty()) return Outcome::needIcons;
        // The limit is inclusive: exactly kAskFromCount icons already ask.
        if (_selected.size() >= category_manage_logic::kAskFromCount) return Outcome::askFirst;
        return std::nullopt;
    }
    if (_name.trimmed().isEmpty()) return Outcome::needName;
    return std::nullopt;
}

// Members are used after the co_await, so this object must outlive the task. A refusal keeps the
// name, icon and selection for another try.
QCoro::Task<CategorySubmitLogic::Outcome> CategorySubmitLogic::submit() {
    const qint64 parentId = _o.parent ? _o.parent->id.value_or(-1) : -1;
    if (_multiple) {
        _repeats.clear();
        const auto result = co_await _presenter.submitMultiple(_o.bookId, parentId, _selected, _o.type);
        if (!result.stored) co_return Outcome::refused;
        if (result.repeats && !result.repeats->isEmpty()) {
            _repeats = *result.repeats;
            // Repeats are reported only for a stored reply, so the selection is dropped; another
            // save then gives needIcons from check() instead of sending the same icons again.
            _selected.clear();
            co_return Outcome::repeats;
        }
        co_return Outcome::saved;
    }
    // An edit uses the category's own book, not the one in the options; an id of -1 is sent when
    // adding.
    const std::optional<qint64> bookId = editing() ? _o.category->bookId : _o.bookId;
    const qint64 cateId = editing() ? _o.category->id.value_or(-1) : -1;
    const bool ok = co_await _presenter.submit(bookId, parentId, cateId, _name.trimmed(), _icon, _o.type);
    co_return ok ? Outcome::saved : Outcome::refused;
}
