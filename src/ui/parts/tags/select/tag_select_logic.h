#pragma once

#include "bean/tag.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The tag chooser of bill forms without its widgets: the selection in the order chosen, the
// shown groups of one status, the search counters and the hourly server refresh.
class TagSelectLogic : public QObject {
    Q_OBJECT
public:
    struct Options {
        QList<Tag> initTags;
        bool showStatus = false;
        // Receives a copy of the selection after every tick (the bill entry's chosen tags).
        std::function<void(const QList<Tag>&)> writeSelection;
        std::function<void(const QList<Tag>&)> onChange;
    };
    explicit TagSelectLogic(Options o, QObject* parent = nullptr);

    const QList<Tag>& selection() const { return _selection; }
    const QList<TagGroup>& groups() const { return _groups; }
    bool isSelected(const Tag& t) const { return _selection.contains(t); }
    int matched() const { return _matched; }
    bool loading() const { return _loading; }
    int statusToShow() const { return _o.showStatus ? _shownStatus : 1; }
    // A tag can be added from the search only when nothing shown matches and Normal is shown.
    bool canAdd() const { return _matched == 0 && _shownStatus == 1; }
    bool hasAnyTag() const { return _total > 0; }

    // Reads the local groups (names containing the keyword), shows them, then asks the server
    // when nothing shows or the hourly gate is open.
    void loadData(const std::optional<QString>& keyword);
    QCoro::Task<void> loadFromAPI();
    void setShownStatus(int status, const QString& keyword);
    // Ticks or unticks, then hands the selection on.
    void toggle(const Tag& tag);
    // Adds a tag of that name without group and colour; the field is then cleared by the caller.
    QCoro::Task<bool> quickAdd(QString name);
    bool submitting() const { return _submitting; }

signals:
    void changed();

private:
    void onGetData(QList<TagGroup> groups, const std::optional<QString>& keyword);

    Options _o;
    QList<Tag> _selection;
    QList<TagGroup> _groups;
    int _total = 0;
    int _matched = 0;
    bool _loading = false;
    bool _submitting = false;
    int _shownStatus = 1;
};
