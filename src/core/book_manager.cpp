/*
 * Holds the current book in memory and its id in the user's key-value store. init and
 * switch2Default take the book from _getDefaultBook, which reads the stored id, looks the book up
 * through the installed BookLookup and checks that it may be used. switchBook is the one path that
 * stores a new id and announces it; hideBook and deleteBook go through it when they hit the
 * current book.
 */
#include "core/book_manager.h"

#include "bean/book.h"
#include "core/account_manager.h"
#include "utils/core_ports.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QVariantList>

namespace book_manager_impl {

// Without an installed lookup this reads as "no such book", which sends _getDefaultBook to its
// fallback.
std::optional<Book> lookUp(qint64 bookId, const QString& userId) {
    BookLookup* lookup = ports::find<BookLookup>();
    if (!lookup) return std::nullopt;
    return lookup->findByUserAndId(bookId, userId);
}

} // namespace book_manager_impl

using namespace book_manager_impl;

BookManager& BookManager::instance() {
    static BookManager m;
    return m;
}

// Starts with a default book so that _currentBook is never null; the getters dereference it
// unchecked.
BookManager::BookManager() : _currentBook(std::make_unique<Book>(Book::newDefaultBook())) {}

void BookManager::setBookLookup(BookLookup* lookup) { ports::install<BookLookup>(lookup); }

namespace book_manager_impl {

class ManagerCurrentBook final : public ports::CurrentBook {
public:
    // Asks the manager on each call and keeps no id of its own, so it follows every switch.
    qint64 currentBookId() const override { return BookManager::instance().getCurrentBookId(); }
};

} // namespace book_manager_impl

using namespace book_manager_impl;

ports::CurrentBook& BookManager::currentBookService() {
    static book_manager_impl::ManagerCurrentBook service;
    return service;
}

qint64 BookManager::getCurrentBookId() const { return _currentBook->bookid; }

void BookManager::init() {
    if (!AccountManager::instance().isLogin()) {
        _currentBook = std::make_unique<Book>(Book::newDefaultBook());
        return;
    }
    _currentBook = std::make_unique<Book>(_getDefaultBook());
}

// An id that was never stored becomes -1. A lookup that throws is logged and ends in the default
// book, so starting up does not fail on it.
Book BookManager::_getDefaultBook() {
    const QString userId = AccountManager::instance().getLoginUserId();
    const qint64 bookId = KV::getUserInt(kCurrentBookKey, {.def = -1}).value_or(-1);
    try {
        std::optional<Book> found = lookUp(bookId, userId);
        // A hidden book is never chosen: hiding the current book must move away from it.
        if (found && found->canUser(userId) && found->isVisible()) return std::move(*found);
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "current book cannot be read, using the default book:" << e.what();
    }
    return Book::newDefaultBook();
}

// The new book and its stored id are set before the event goes out, so listeners that ask for the
// current book already get the new one.
bool BookManager::switchBook(const Book& book, bool showToast) {
    if (!AccountManager::instance().isLogin()) return false;
    if (book.bookid == _currentBook->bookid) return false;
    _currentBook = std::make_unique<Book>(book);
    KV::saveUserInt(kCurrentBookKey, book.bookid);
    send(events::bookSwitch);
    ports::shortcutsBookSwitched();
    // The same fixed text in every language.
    if (showToast) functions::toast(QStringLiteral("账本切换完毕"));
    return true;
}

// Does nothing when the chosen book has the current id, since switchBook refuses it. That is why
// hiding or deleting must be stored first: otherwise the stored id would lead straight back to the
// same book.
void BookManager::switch2Default() { switchBook(_getDefaultBook(), false); }

bool BookManager::updateCurrentBook(const Book& book) {
    if (!AccountManager::instance().isLogin() || book.bookid != _currentBook->bookid) return false;
    _currentBook = std::make_unique<Book>(book);
    return true;
}

bool BookManager::hideBook(qint64 bookId) {
    if (!AccountManager::instance().isLogin()) return false;
    if (bookId == _currentBook->bookid) switch2Default();
    return true;
}

// Moves off the book before the deletion is announced, so listeners no longer find it as the
// current one.
bool BookManager::deleteBook(qint64 bookId) {
    if (!AccountManager::instance().isLogin()) return false;
    if (bookId == _currentBook->bookid) switch2Default();
    ports::syncDeleteBook(bookId);
    send(events::bookDelete, {bookId});
    send(events::bookRefreshLocal, {});
    return true;
}

void BookManager::resetForTest() { _currentBook = std::make_unique<Book>(Book::newDefaultBook()); }
