#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

class QWidget;

// The sort choice of a list: a header (title and subtitle) over the sort entries; the current
// entry is marked with its direction. A tap on an entry closes the menu and reports its code.
namespace sort_menu {

struct Entry {
    int code;
    QString label;
};

struct Options {
    QString title;
    QString subtitle;
    QList<Entry> entries;
    int currentCode = 0;
    bool ascending = false;
    std::function<void(int code)> onPick;
};

// The label of an entry as the menu shows it: the current one with its direction's arrow.
QString shownLabel(const Entry& e, int currentCode, bool ascending);

int open(const QWidget* context, const Options& o);

} // namespace sort_menu
