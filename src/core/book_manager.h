#pragma once

#include <QtCore/QString>
#include <memory>
#include <optional>

#include "utils/core_ports.h"

class Book;

// The one holder of the current book. Picks it at start-up and after every sign-in or
// sign-out, switches it, and falls back to a new default book (id -1) when the current one is
// deleted or hidden. Announces "book.switch", "book.delete" and "book_refresh_local".
class BookManager {
public:
    static inline const char* const kCurrentBookKey = "key_current_bookid";

    static BookManager& instance();

    // Signed out: a new default book; signed in: _getDefaultBook().
    void init();
    // Never absent: a default book until init() runs.
    const Book& currentBook() const { return *_currentBook; }
    qint64 getCurrentBookId() const;

    // False, changing nothing, when nobody is signed in or the book is the current one.
    bool switchBook(const Book& book, bool showToast = true);
    void switch2Default();
    // Replaces the current book by a fresher copy of it (signed in, same id); no event.
    bool updateCurrentBook(const Book& book);
    // The caller has already stored the book as hidden.
    bool hideBook(qint64 bookId);
    // The caller has already deleted the book's row.
    bool deleteBook(qint64 bookId);

    // The stored book of this user when the database holds it, the user may use it and it is
    // shown; otherwise a new default book.
    Book _getDefaultBook();

    // Installs where books are looked up (the service BookLookup; the database's in the
    // program). With none (nullptr) no stored book is found and the default book stands in.
    static void setBookLookup(BookLookup* lookup);
    // The current book as a service (installed by installServices()).
    static ports::CurrentBook& currentBookService();

    void resetForTest();

private:
    BookManager();

    std::unique_ptr<Book> _currentBook;
};

inline BookManager& bookManager() { return BookManager::instance(); }
