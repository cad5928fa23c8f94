#pragma once

#include "bean/asset.h"
#include "bean/book.h"
#include "bean/category.h"
#include "bean/currency_values.h"
#include "bean/tag.h"

#include <QtCore/QList>
#include <functional>
#include <optional>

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

    // The conversion dialog of a bill type and account; reports the confirmed values.
    std::function<void(QWidget* context, int billType, const std::optional<Asset>& account,
                       const CurrencyValues& values, std::function<void(const CurrencyValues&)> onConfirm)>
        convertCurrency;
    // The picker of the user's chosen currencies; reports the picked code.
    std::function<void(QWidget* context, std::function<void(const QString& code)> onPick)> chooseCurrency;

    static BillEntryParts& instance();

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("chooseBook", bool(chooseBook));
        f("chooseTags", bool(chooseTags));
        f("manageCategories", bool(manageCategories));
        f("categoryStats", bool(categoryStats));
        f("addSubCategory", bool(addSubCategory));
        f("convertCurrency", bool(convertCurrency));
        f("chooseCurrency", bool(chooseCurrency));
    }
};
