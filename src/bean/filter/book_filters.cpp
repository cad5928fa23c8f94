/*
 * Keeps the picked books and members as lists and takes the bookid or member id as identity, so
 * copies that differ in other fields count as the same pick. The editing methods emit changed
 * after the list is updated, which lets a connected slot read the new state. getValue joins the
 * ids with commas in list order and gives an empty string when nothing is picked.
 */
#include "bean/filter/book_filters.h"

#include <QtCore/QStringList>

BookFilter::BookFilter(const std::optional<Book>& book, QObject* parent) : QObject(parent) {
    // Filled without a signal, as no listener can be connected during construction.
    if (book) books.append(*book);
}

bool BookFilter::addBook(const std::optional<Book>& book) {
    // A refused book returns false and emits nothing, so listeners do no needless work.
    if (!book || contains(book->bookid)) return false;
    books.append(*book);
    Q_EMIT changed();
    return true;
}

bool BookFilter::singleSelect(const Book& book) {
    if (contains(book.bookid)) return false;
    books = {book};
    Q_EMIT changed();
    return true;
}

void BookFilter::toggle(const Book& book) {
    bool removed = false;
    for (qsizetype i = 0; i < books.size(); ++i) {
        if (books[i].bookid == book.bookid) {
            books.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed) books.append(book);
    Q_EMIT changed();
}

void BookFilter::addAll(const QList<Book>& list) {
    // Replaces the selection instead of extending it, and takes the list as given, without
    // checking for repeated ids.
    books = list;
    Q_EMIT changed();
}

void BookFilter::copy(const BookFilter& other, FilterNotifyOptions opts) {
    books = other.books;
    // With notify off listeners hear nothing, so the caller has to update whatever depends on the
    // selection.
    if (opts.notify) Q_EMIT changed();
}

bool BookFilter::contains(qint64 bookId) const {
    for (const Book& b : books)
        if (b.bookid == bookId) return true;
    return false;
}

std::optional<Book> BookFilter::first() const {
    if (books.isEmpty()) return std::nullopt;
    return books.first();
}

QSet<qint64> BookFilter::ids() const {
    QSet<qint64> out;
    for (const Book& b : books)
        out.insert(b.bookid);
    return out;
}

std::optional<BookConfig> BookFilter::getBookConfig() const {
    if (books.isEmpty() || !books.first().config) return std::nullopt;
    const std::optional<QString> rule = books.first().config->range;
    for (qsizetype i = 1; i < books.size(); ++i) {
        // A book without a config counts as having no range, so it matches a first book whose
        // config leaves the range unset. Only the range is compared; the other settings returned
        // are those of the first book.
        const std::optional<QString> other = books[i].config ? books[i].config->range : std::nullopt;
        if (other != rule) return std::nullopt;
    }
    return books.first().config;
}

QString BookFilter::getValue() const {
    QStringList parts;
    for (const Book& b : books)
        parts << QString::number(b.bookid);
    return parts.join(QLatin1Char(','));
}

BookMemberFilter::BookMemberFilter(const std::optional<BookMember>& member, QObject* parent) : QObject(parent) {
    if (member) members.append(*member);
}

void BookMemberFilter::addMember(const std::optional<BookMember>& member) {
    if (!member) return;
    // Emits even when the member was already present, unlike addBook.
    if (!contains(member->id)) members.append(*member);
    Q_EMIT changed();
}

void BookMemberFilter::toggle(const BookMember& member) {
    bool removed = false;
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (members[i].id == member.id) {
            members.removeAt(i);
            removed = true;
            break;
        }
    }
    if (!removed) members.append(member);
    Q_EMIT changed();
}

void BookMemberFilter::copy(const BookMemberFilter* other, FilterNotifyOptions opts) {
    if (!other) return;
    members = other->members;
    if (opts.notify) Q_EMIT changed();
}

bool BookMemberFilter::contains(const QString& memberId) const {
    for (const BookMember& m : members)
        if (m.id == memberId) return true;
    return false;
}

QSet<QString> BookMemberFilter::asSet() const {
    QSet<QString> out;
    for (const BookMember& m : members)
        out.insert(m.id);
    return out;
}

QString BookMemberFilter::getValue() const {
    QStringList parts;
    for (const BookMember& m : members)
        parts << m.id;
    return parts.join(QLatin1Char(','));
}
