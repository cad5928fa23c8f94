/*
 * Turns plain values, such as window size, book count, stored choice and tapped book, into the
 * column count, card ratio and tap result that the book list page lays out and acts on.
 */
#include "ui/book/book_grid_logic.h"

#include "utils/app_config.h"
#include "utils/kv.h"

namespace book_grid_logic {
// The window widths of Responsive, which the core cannot include.
constexpr int kDesktopMin = 1100;
constexpr int kTabletMin = 500;
} // namespace book_grid_logic

namespace book_grid {

using book_grid_logic::kDesktopMin;
using book_grid_logic::kTabletMin;

int columns(QSize window, int bookCount, int stored) {
    if (bookCount <= 1) return 1;
    const int w = window.width();
    if (w >= kDesktopMin) return 1;
    // 800 by 600 gives 4 columns, 600 by 800 gives 1; the stored choice is ignored for both.
    if (w >= kTabletMin) return window.width() > window.height() ? 4 : 1;
    return stored == 2 ? 2 : 1;
}

int storedColumns() { return KV::getUserInt(QString::fromLatin1(kColumnsKey), {.def = 1}).value_or(1) == 2 ? 2 : 1; }

void storeColumns(int c) { KV::saveUserInt(QString::fromLatin1(kColumnsKey), c == 2 ? 2 : 1); }

double ratio(QSize window, int c) { return Book::getBookRatio(window.width() > window.height(), c); }

QString guideUrl() { return AppConfig::string("links.docs_host") + QStringLiteral("/book.html"); }

Tap tapOf(const Book& book, qint64 currentBookId, bool anyBook) {
    if (anyBook) return Tap::Switch;
    // Tested before the current book, so a hidden current book still gives Hidden.
    if (!book.isVisible()) return Tap::Hidden;
    if (book.bookid == currentBookId) return Tap::Current;
    return Tap::Switch;
}

} // namespace book_grid
