#pragma once

#include "bean/book.h"

#include <QtCore/QSize>

// The book grid's rules without its widgets: columns, card shape and what a tap does.
namespace book_grid {

inline constexpr const char* kColumnsKey = "book_list_cols";

// One book or none: 1; tablet widths: 4 in landscape, else 1; desktop: 1; phones: the stored
// choice (1 or 2).
int columns(QSize window, int bookCount, int storedColumns);
// The stored phone choice, 1 unless 2 was chosen.
int storedColumns();
void storeColumns(int columns);
// Width to height of a card.
double ratio(QSize window, int columns);

enum class Tap { Switch, Current, Hidden };
// A hidden book cannot be chosen and the current one does nothing, unless any book may be.
Tap tapOf(const Book& book, qint64 currentBookId, bool anyBook);

// Our help page about books ("User Guide", the hidden-books placeholder).
QString guideUrl();

} // namespace book_grid
