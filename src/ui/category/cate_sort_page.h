#pragma once

#include "bean/category.h"
#include "ui/base/base_state.h"
#include "ui/category/manage_presenter.h"

#include <QCoroTask>
#include <optional>

class ReorderableListView;
class ZVAppBar;
class QVBoxLayout;

// One row of the sort page: the icon, the name and the drag handle on the card colour.
class CategorySortWidget : public QWidget {
    Q_OBJECT
public:
    explicit CategorySortWidget(const Category& c, QWidget* parent = nullptr);
};

// Sorts the first-level categories of a book and type, or one parent's sub-categories, by drag.
class CateSortPage : public BasePage {
    Q_OBJECT
public:
    struct Options {
        qint64 bookId = -1;
        int type = 0;
        std::optional<Category> parent;
        bool asSheet = false;
    };
    explicit CateSortPage(Options o, QWidget* parent = nullptr);
    // A sheet with a close button on windows 1100 or more wide, else a pushed page.
    static void start(const QWidget* context, qint64 bookId, int type, const std::optional<Category>& parent);
    static bool opensAsSheet(int windowWidth);

    bool loaded() const { return _loaded; }
    bool changed() const { return _changed; }
    bool saving() const { return _saving; }
    const QList<Category>& list() const { return _list; }
    ReorderableListView* listView() const { return _view; }
    ZVAppBar* appBar() const { return _bar; }
    // Takes the order a drag ends with (ids as text).
    void onReorder(const QStringList& order);
    QCoro::Task<void> saveOrders();

protected:
    void onStart() override;

private:
    void load();
    void updateActions();
    void styleRows();
    Options _o;
    ManagePresenter _presenter;
    QList<Category> _list;
    bool _loaded = false;
    bool _saving = false;
    bool _changed = false;
    QVBoxLayout* _col = nullptr;
    ZVAppBar* _bar = nullptr;
    QWidget* _placeholder = nullptr;
    ReorderableListView* _view = nullptr;
};
