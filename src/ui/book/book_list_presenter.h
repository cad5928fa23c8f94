#pragma once

#include "bean/book.h"

#include <QtCore/QList>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The signed-in user's book list: fetched from the server and stored locally.
class BookListPresenterImpl {
public:
    // Asks for the books of that visibility (1 visible, 0 hidden); on success replaces the local
    // ones and gives them sorted; none on failure.
    QCoro::Task<std::optional<QList<Book>>> loadFromAPI(int visible);
    // Replaces the local books the user owns or is a member of (only those of the visibility
    // unless it is -1) with these and their members, in one transaction, and stamps the refresh
    // time of the list when it is not empty.
    static void saveNewBookList(const QList<Book>& books, int visible);
};
