#pragma once

#include "bean/category.h"
#include "logic/category/manage_presenter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The category form without widgets: what it adds or edits, the name, the chosen icon and the
// icons selected in multiple mode, and the outcome of a save.
class CategorySubmitLogic {
public:
    struct Options {
        std::optional<qint64> bookId;
        int type = 0;
        std::optional<Category> category; // editing
        std::optional<Category> parent;   // adding a sub-category
    };
    explicit CategorySubmitLogic(Options o);

    bool editing() const { return _o.category.has_value(); }
    bool addingSub() const { return !editing() && _o.parent.has_value(); }
    QString title() const;
    const Options& options() const { return _o; }

    QString name() const { return _name; }
    // Keeps at most 20 characters, never half a surrogate pair.
    void setName(const QString& name);
    const std::optional<QString>& chosenIcon() const { return _icon; }
    bool multiple() const { return _multiple; }
    const QList<CategoryIcon>& selected() const { return _selected; }
    bool isSelected(const CategoryIcon& icon) const;

    // A tap on a library icon. Single mode: the icon is chosen; when adding, the name takes the
    // icon's name. A repeat tap on the chosen icon changes nothing (a typed name stays). Multiple
    // mode: the icon joins or leaves the selection. True when something changed.
    bool tap(const CategoryIcon& icon);
    // Switches the mode; the selection is cleared, the name and the chosen icon kept. True when
    // the multiple-mode tips should show first (turned on by the switch, not yet seen by the user).
    bool setMultiple(bool on, bool bySwitch);
    static bool tipsSeen();
    static void markTipsSeen();
    // A library refresh clears the selection.
    void clearSelection() { _selected.clear(); }

    enum class Outcome { needName, needIcons, askFirst, saved, refused, repeats };
    // What a save would do before any request: a missing name or icons, or the question before
    // adding many at once; none when it can go ahead.
    std::optional<Outcome> check() const;
    // Sends the form; saved (or repeats with repeats() filled) or refused.
    QCoro::Task<Outcome> submit();
    const QList<CategoryIcon>& repeats() const { return _repeats; }

private:
    Options _o;
    QString _name;
    std::optional<QString> _icon;
    bool _multiple = false;
    QList<CategoryIcon> _selected;
    QList<CategoryIcon> _repeats;
    ManagePresenter _presenter;
};
