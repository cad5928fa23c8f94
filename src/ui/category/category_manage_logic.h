#pragma once

#include "bean/api_results.h"
#include "bean/book.h"
#include "bean/category.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

// Rules of the category manager, its delete page, form and sort page, without widgets.
namespace category_manage_logic {

enum class Option { edit, sort, remove, toLevel2, toLevel1, moveToOtherParent, stat };
// The options of a first-level category, in order.
QList<Option> firstLevelOptions();
// The options of a sub-category whose parent has siblingCount sub-categories (itself included).
QList<Option> subOptions(int siblingCount);
QString optionTitle(Option o);

// What "Delete" does with a category: refuse with a toast, or ask and go on to the check.
enum class DeleteStep { refuseHasSubs, confirm, refuseDefault };
DeleteStep beforeDelete(const Category& c);
// What "Change to level 2" does: refuse with a toast, or choose the new parent.
bool canBecomeSub(const Category& c);
QString hasSubsDeleteToast();
QString defaultDeleteToast();
QString hasSubsLevelToast();

// The delete page's lines.
struct DeletePlan {
    DeleteCategoryCheckResult check;
    QString categoryName;
    std::optional<QString> replacementName; // none until one is chosen
    bool otherBook = false;                 // the replacement lies in another book
};
QString countLine(const DeletePlan& p);
QString optionLine(const DeletePlan& p);
// The page's lines as shown, each after "- ".
QStringList deleteLines(const DeletePlan& p);

// The form's title: editing, adding a sub-category, adding a first-level one.
QString formTitle(bool editing, bool addingSub);
inline constexpr int kNameMaxLength = 20;
// The name cut to at most kNameMaxLength characters, never inside a surrogate pair.
QString limitName(const QString& name);
// Several icons are added without a question below this count.
inline constexpr int kAskFromCount = 8;
inline constexpr const char* kMultiTipsShownKey = "category_multi_showv2";

// The sort page's title: first-level categories, or the parent's sub-categories.
QString sortTitle(const std::optional<Category>& parent);

// The book a manager opened by id shows: the current book, the default book for -1, else the
// stored book of the signed-in user; a book the table lacks keeps its id under the default name.
Book managedBook(qint64 bookId);

} // namespace category_manage_logic
