#pragma once

#include "bean/api_results.h"
#include "bean/category.h"
#include "logic/category/base_presenter.h"

#include <QtCore/QList>
#include <optional>
#include <utility>

namespace QCoro {
template <typename T>
class Task;
}
struct APIResult;
class LocalWrites;

// The server operations on a book's category tree; every answer is written to the local table
// and announced on the event bus.
class ManagePresenter : public BasePresenter {
public:
    // Asks the server for the book's tree of the type (-1: both) and replaces the local rows of
    // each type that came back non-empty, sending "category.update" for each such type, so lists
    // read before read again. [spend, income]; two empty lists on a failure, and when every answer
    // crossed a local write of categories (asked again up to three times).
    QCoro::Task<QList<QList<Category>>> refresh(qint64 bookId, int type) const;
    // Both trees of the book, when either stamp is missing or stale.
    static QCoro::Task<void> refreshBookIfDue(qint64 bookId);
    // Both trees of the book, whatever the stamps say.
    static QCoro::Task<void> refreshBook(qint64 bookId);
    // True when the per-user stamp of the book and type is missing or older than a day.
    static bool needRefresh(qint64 bookId, int type);
    // The refresh rule of a tab: forced, a shared book (two or more members), or a stale stamp.
    static bool refreshDue(bool forced, int memberCount, qint64 bookId, int type);
    // The sub-categories of a first-level category, by sort then id.
    QList<Category> loadSubList(qint64 parentId) const;

    // Adds (cateId -1) or edits a category; true when the answer was written locally. Sends
    // "category.update" with the answer's type.
    QCoro::Task<bool> submit(std::optional<qint64> bookId, qint64 parentId, qint64 cateId, const QString& name,
                             const std::optional<QString>& icon, int type) const;
    struct MultipleResult {
        bool stored = false;
        std::optional<QList<CategoryIcon>> repeats; // the icons whose category existed already
    };
    // Adds one category per icon that is not a group header. Sends "category.reorder".
    QCoro::Task<MultipleResult> submitMultiple(std::optional<qint64> bookId, qint64 parentId,
                                               const QList<CategoryIcon>& icons, int type) const;

    // How many bills use the category: none when the server refused. count is at least the
    // number of local bills of this user (or of nobody) not marked deleted, so an unpushed bill
    // is never left without its category.
    QCoro::Task<std::optional<DeleteCategoryCheckResult>> deleteCheck(qint64 cateId) const;
    // Deletes the category on the server (newCateId takes its bills when above 0), then its
    // row and the move of the local bills in one transaction. True when the server deleted it;
    // a value other than 1 toasts the failure. newBookId: the replacement lies in another book,
    // where the server has moved the caller's bills; the local ones of the caller (or of nobody)
    // follow, so no bill points at a category of another book. Without it, the stored
    // replacement's book is taken.
    QCoro::Task<bool> deleteCategory(qint64 cateId, qint64 newCateId,
                                     std::optional<qint64> newBookId = std::nullopt) const;
    // The local part of a deletion: the row, and the bills moved to the replacement (and its
    // book), in one transaction.
    void removeLocally(qint64 cateId, qint64 newCateId, std::optional<qint64> newBookId) const;
    // Local count of the bills the deletion check adds to the server's.
    qint64 localBillCount(qint64 cateId) const;

    // Gives each category its position as sort value, sends the new order and writes the list
    // (replacing the book's rows of the type when first-level categories were sorted).
    QCoro::Task<bool> reOrder(QList<Category>& list, int type, bool firstLevel) const;

    // Makes the category a sub-category of newParentId, or first-level with -1; moves a
    // sub-category to another parent. The answer is written and "category.update" sent; none
    // when refused.
    QCoro::Task<std::optional<Category>> changeLevel(qint64 cateId, qint64 newParentId) const;
    QCoro::Task<std::optional<Category>> moveSubCategory(qint64 cateId, qint64 newParentId) const;

    // Counts this presenter's local writes of categories.
    static const LocalWrites& localWrites();

private:
    // Writes the moved category of an answer and announces it; none when refused.
    std::optional<Category> storeMoved(const APIResult& result) const;
};
