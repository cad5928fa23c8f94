#pragma once

#include <QtCore/QList>

// One batch of waiting records: the changed ones (status 2) and the deleted ones (status 0), each
// in the order the table gave them.
template <class T>
struct SyncSet {
    QList<T> changed;
    QList<T> deleted;

    bool isEmpty() const { return changed.isEmpty() && deleted.isEmpty(); }
    int size() const { return int(changed.size() + deleted.size()); }
};
