#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "bean/tag.h"

#include <QtCore/QList>
#include <functional>

class QWidget;

// Pieces of other screens that the bill entry shows, filled by installScreenParts() as each
// screen lands. An empty slot hides the control that would open it.
struct BillEntryParts {
    // The book picker (visible books, single choice); reports the picked book.
    std::function<void(QWidget* context, const Book& current, std::function<void(const Book&)> onPick)> chooseBook;
    // The tag chooser in a dialog; reports the chosen tags.
    std::function<void(QWidget* context, const QList<Tag>& chosen, std::function<void(const QList<Tag>&)> onDone)>
        chooseTags;
    // The category manager of a book on its spend (0) or income (1) tab.
    std::function<void(QWidget* context, qint64 bookId, int tab)> manageCategories;
    // The statistics page of one category.
    std::function<void(QWidget* context, const Category& category)> categoryStats;
    // The category form adding a sub-category under a parent.
    std::function<void(QWidget* context, const Category& parent)> addSubCategory;

    static BillEntryParts& instance();
};
