#pragma once

#include "bean/category.h"

#include <QtCore/QList>
#include <functional>
#include <memory>
#include <optional>

class ChooseCategoryNotifier;
namespace QCoro {
template <typename T>
class Task;
}

// The parent whose sub-categories are open under its row, with its row and column.
struct OpenedCategoryNode {
    std::optional<Category> category;
    int row = -1;
    int column = -1;
};

// The local category tree of a book and type as the entry reads it: the signed-in user's rows,
// or those of the signed-out user "u10001".
QList<Category> entryCategoryList(qint64 bookId, int type);

// The category grid of the bill entry without its widgets: the first-level categories of the
// chosen book and one type, the opened parent and the choice (kept in chooseCategoryProvider).
class ChooseCategoryLogic {
public:
    struct Args {
        int type = 0;               // 0 spend (also reimbursable spend), 1 income
        qint64 initCategoryId = -1; // the edited or copied bill's category
        bool expandSubListDefault = true;
        // The choice, and whether the user tapped it (else the first show or a server answer made it).
        std::function<void(const std::optional<Category>&, bool tapped)> onSelected;
        std::function<QList<Category>(qint64 bookId, int type)> loadList = entryCategoryList;
        // The server's tree of the book ([spend, income]) and the day gate of the book and type;
        // the category presenter's by default.
        std::function<QCoro::Task<QList<QList<Category>>>(qint64 bookId, int type)> refresh;
        std::function<bool(qint64 bookId, int type)> needRefresh;
    };

    ChooseCategoryLogic(std::shared_ptr<ChooseCategoryNotifier> notifier, Args args);
    ~ChooseCategoryLogic();
    ChooseCategoryLogic(const ChooseCategoryLogic&) = delete;
    ChooseCategoryLogic& operator=(const ChooseCategoryLogic&) = delete;

    // First show, and again after the chosen book changed (the opened parent closes then). Then
    // asks the server, unawaited, when the list is empty or the book's day gate has expired.
    void initCategoryList(qint64 bookId);
    // The server's list of this type replaces the shown one when it is not empty and still of
    // the shown book; a failure keeps what is shown.
    QCoro::Task<void> updateCategoryList();
    // A server refresh is running.
    bool refreshing() const { return _refreshing > 0; }
    void onBookChanged(qint64 bookId);
    // A category event of this type: the local list again, the choice unchanged.
    void reloadLocal();
    // A list that arrived from the server (an empty one changes nothing). A category the user
    // tapped, or one set through the notifier, stays chosen while the new list still holds it.
    void onRefreshed(const QList<Category>& list);

    void onClickParent(const Category& parent, int row, int column);
    void onClickSub(const Category& sub);

    bool hasRead() const { return _read; }
    const QList<Category>& list() const { return _list; }
    const std::optional<OpenedCategoryNode>& node() const { return _node; }
    std::optional<Category> chosen() const;
    qint64 bookId() const { return _bookId; }
    // Whether a parent cell is selected, and the chosen sub-category it then shows.
    bool parentSelected(const Category& parent, std::optional<Category>* shownSub = nullptr) const;
    // Whether the option rows of a category offer Add Subcategory.
    static bool canAddSub(const Category& c) { return c.level.value_or(1) == 1 && c.parentId.value_or(-1) == -1; }

    struct Grid {
        int columns;
        double ratio;
    };
    static Grid gridFor(bool smallPhone, bool desktop, bool tablet, bool landscape, int width, int height);
    static int rowCount(int n, int columns) { return columns > 0 ? (n + columns - 1) / columns : 0; }

    // Tells the watchers that the grid must be drawn again.
    std::function<void()> onChanged;

private:
    void _setSelectedCategory(const QList<Category>& list);
    bool _holds(const QList<Category>& list, const std::optional<Category>& c) const;
    void _refreshList(QList<Category> list);
    void _changed();

    std::shared_ptr<ChooseCategoryNotifier> _notifier;
    Args _args;
    qint64 _bookId = -1;
    bool _read = false;
    bool _tapped = false;           // the user chose since the first show of this book
    std::optional<qint64> _ownPick; // the id of the category the grid chose by itself last
    QList<Category> _list;
    std::optional<OpenedCategoryNode> _node;
    int _refreshing = 0;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
