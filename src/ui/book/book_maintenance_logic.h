#pragma once

#include "bean/book.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The whole-book operations of the sort, copy, clear, migrate and delete screens: each a server
// call followed by the local clean-up and the events.
namespace book_maintenance {

enum class SaveOrder { Saved, Refused, NotStored };
// Sends the order; on success stores "sort" 0, 1, 2 ... and refreshes the shown-books grid.
// NotStored: the server took it but the local write failed (logged; the page keeps Save).
QCoro::Task<SaveOrder> saveOrder(const QList<Book>& books);

// A new book copied from this one, stored locally; none on a refusal.
QCoro::Task<std::optional<Book>> copyBook(qint64 bookId);

// From the start of the first day to the last second of the last one, in seconds.
struct DayRange {
    qint64 start = 0;
    qint64 end = 0;
};
DayRange dayRange(const QDate& first, const QDate& last);
// The toast of a date that would put the start after the end, none when it may be taken.
std::optional<QString> startDateError(const QDate& picked, const std::optional<QDate>& end);
std::optional<QString> endDateError(const QDate& picked, const std::optional<QDate>& start);
// Clears the days on the server, then the same bills locally; logs it as "ClearBook".
QCoro::Task<bool> clearBook(const std::optional<Book>& book, const QDate& first, const QDate& last);

// The start toast of the migration page, none when both books are chosen.
std::optional<QString> migrateError(const std::optional<Book>& source, const std::optional<Book>& target);
// Pushes the waiting bills first, then moves the source's bills on the server; after that
// deletes locally only the source's bills the server holds, refreshes the target's categories
// and starts a sync. Bills that still wait stay for that sync.
QCoro::Task<bool> migrateBook(const Book& source, const Book& target);

// Deletes the book on the server, then its row; the book manager falls back first when it was
// current and tells the screens.
QCoro::Task<bool> deleteBook(const Book& book);

} // namespace book_maintenance
