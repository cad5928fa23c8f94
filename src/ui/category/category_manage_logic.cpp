/*
 * Holds decisions and texts of the category screens apart from their widgets: the options a
 * category gets, whether it may be deleted or moved down a level, what the delete page says and
 * which book a manager shows. The functions keep no state; managedBook alone also consults the
 * current book, the session and the database.
 */
#include "ui/category/category_manage_logic.h"

#include "core/book_manager.h"
#include "database/book_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/log_categories.h"
#include "utils/session.h"

#include <QtCore/QDebug>

namespace category_manage_logic {

QList<Option> firstLevelOptions() {
    return {Option::edit, Option::sort, Option::remove, Option::toLevel2, Option::stat};
}

QList<Option> subOptions(int siblingCount) {
    QList<Option> out;
    // Sorting makes sense only with at least two siblings.
    if (siblingCount > 1) out << Option::sort;
    out << Option::edit << Option::remove << Option::toLevel1 << Option::moveToOtherParent << Option::stat;
    return out;
}

QString optionTitle(Option o) {
    switch (o) {
    case Option::edit: return S::of().common_edit();
    case Option::sort: return S::of().common_sort();
    case Option::remove: return S::of().common_delete();
    case Option::toLevel2: return S::of().category_move_to_level2();
    case Option::toLevel1: return S::of().category_move_to_level1();
    case Option::moveToOtherParent: return S::of().category_move_to_other_parent();
    case Option::stat: return S::of().category_option_stat();
    }
    return {};
}

DeleteStep beforeDelete(const Category& c) {
    // Tested before the editable flag, so a default category that still has sub-categories gets
    // the message about those.
    if (c.isFirstLevel() && c.parentId == -1 && c.getSubListCount() > 0) return DeleteStep::refuseHasSubs;
    // A category without the flag counts as editable.
    if (c.editable.value_or(1) == 1) return DeleteStep::confirm;
    return DeleteStep::refuseDefault;
}

bool canBecomeSub(const Category& c) { return c.getSubListCount() == 0; }

QString hasSubsDeleteToast() { return QStringLiteral("此分类下有二级分类，所以不能删除"); }
QString defaultDeleteToast() { return QStringLiteral("抱歉，这是默认分类，不能删除"); }
QString hasSubsLevelToast() { return QStringLiteral("此分类下有二级分类，所以不能直接变更为二级分类"); }

QString countLine(const DeletePlan& p) { return ComposedTexts::categoryDeleteCount(p.check.count, p.check.other); }

QString optionLine(const DeletePlan& p) {
    const int count = p.check.count;
    const int other = p.check.other;
    const bool moves = p.replacementName && p.otherBook;
    // With count 3 and other 2, a replacement in another book gives the text for both; with count
    // 0 and other 2, the one for other alone. The last return dereferences replacementName and
    // relies on the check just before it.
    if (count > 0 && other > 0 && moves) return ComposedTexts::categoryDeleteOptionBoth(p.categoryName);
    if (count <= 0 && other > 0 && moves) return S::of().category_delete_option_only_other_prefix();
    if (!p.replacementName) return ComposedTexts::categoryDeleteOptionOnlyMine(p.categoryName);
    return ComposedTexts::categoryDeleteOptionWithCategory(p.categoryName, *p.replacementName);
}

QStringList deleteLines(const DeletePlan& p) {
    const QString dash = QStringLiteral("- ");
    QStringList out{dash + countLine(p), dash + optionLine(p)};
    if (p.replacementName && p.otherBook) out << dash + S::of().category_delete_move_to_new_book();
    return out;
}

QString formTitle(bool editing, bool addingSub) {
    if (editing) return QStringLiteral("修改分类");
    if (addingSub) return QStringLiteral("添加二级分类");
    return QStringLiteral("添加一级分类");
}

QString limitName(const QString& name) {
    if (name.size() <= kNameMaxLength) return name;
    qsizetype end = kNameMaxLength;
    // If the 20th unit is the first half of a pair, the cut moves back to 19 units.
    if (name.at(end - 1).isHighSurrogate()) --end;
    return name.left(end);
}

QString sortTitle(const std::optional<Category>& parent) {
    if (!parent) return S::of().category_sort_level_1();
    return ComposedTexts::categorySortSubTitle(parent->name.value_or(QString()));
}

Book managedBook(qint64 bookId) {
    const Book& current = BookManager::instance().currentBook();
    if (bookId == current.bookid) return current;
    if (bookId == -1) return Book::newDefaultBook();
    try {
        if (std::optional<Book> b = BookDao().findByUserAndId(bookId, Session::userId())) return *b;
    } catch (const std::exception& e) {
        // A failed read is logged and then treated like a missing row.
        qCWarning(lcDb) << "book of the category manager not read:" << e.what();
    }
    Book b = Book::newDefaultBook();
    // Keeping the id lets later calls still address the book that was asked for.
    b.bookid = bookId;
    return b;
}

} // namespace category_manage_logic
