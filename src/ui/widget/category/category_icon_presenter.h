#pragma once

#include "bean/category.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The category-icon library: the local table "category_icon" and its refresh from the server.
class CategoryIconPresenter {
public:
    struct GetAllOptions {
        std::optional<QString> keyword;
    };
    // The local rows in the server's order; with a non-empty keyword only those whose name
    // contains it (ASCII letters in either case; % and _ in the keyword match themselves).
    QList<CategoryIcon> getAll(const GetAllOptions& o = {}) const;
    // Asks the server for the library; on success replaces the local rows with the answer in
    // one transaction and gives it. Any failure gives an empty list and leaves the table alone.
    QCoro::Task<QList<CategoryIcon>> refresh() const;
};
