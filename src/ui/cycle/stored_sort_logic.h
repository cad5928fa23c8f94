#pragma once

#include "bean/filter/value_filters.h"

#include <QtCore/QString>
#include <span>

// The sort choice of a list page, kept per user as "code,1|0" and mapped to a column by a fixed table.
namespace stored_sort {

struct Column {
    int code;
    const char* column;
};

// The column of a code; the table's first column for any code outside it.
QString columnOf(std::span<const Column> columns, int code);
// The stored choice; the default choice when none, unreadable or of a code outside the table.
SortFilter stored(const QString& key, std::span<const Column> columns);
void store(const QString& key, const SortFilter& sort);

} // namespace stored_sort
