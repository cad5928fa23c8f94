#pragma once

#include "bean/book.h"
#include "bean/category.h"
#include "logic/category/manage_presenter.h"
#include "ui/base/base_state.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QVariantAnimation;
class ScrollHideViewWrapper;
class SlidingSegmentedControl;
class ZVRefreshAppBarButton;
class ZVRefreshIndicator;

namespace category_item {
// A manager card: the row (icon with badge, name, "more", open arrow) and, when open, the
// sub-category grid.
struct ManageCardActions {
    std::function<void()> onTap;                    // opens or closes the card
    std::function<void(const Category&)> onOptions; // the category's or a sub-category's options
    std::function<void(const Category&)> onAddSub;  // "Add Subcategory"
};
QWidget* buildCategoryItemForManage(const QWidget* context, const Category& c, bool open,
                                    const ManageCardActions& actions);
QWidget* buildCategorySubList(const QWidget* context, const Category& c, const ManageCardActions& actions);
} // namespace category_item

// One tab of the manager: the first-level categories of one type as cards.
class CateManageSinglePage : public BasePage {
    Q_OBJECT
public:
    struct Options {
        int type = 0;
        Book book;
        std::function<void(bool)> onLoading; // a refresh starts (true) or ends (false)
        std::function<void(bool)> onScroll;  // whether the add button should show
    };
    explicit CateManageSinglePage(Options o, QWidget* parent = nullptr);

    bool loaded() const { return _loaded; }
    const QList<Category>& tree() const { return _tree; }
    const QSet<qint64>& openIds() const { return _open; }
    // The card of a first-level category; null when not shown.
    QWidget* cardOf(qint64 id) const;
    // How often the tab read its local tree.
    int loadCount() const { return _loadCount; }

    QCoro::Task<void> forceRefresh();
    // Reads the local tree again and redraws (the events' reload).
    void reload() { loadData(false); }
    void toggleCard(qint64 id);
    // The options of a category as the dialog lists them (for its name as title).
    void showOptions(const Category& c);
    void onDelete(const Category& c);
    void onChangeLevel(const Category& c);
    void onMoveSub(const Category& c);
    ScrollHideViewWrapper* scrollWatcher() const { return _scrollHide; }

protected:
    std::optional<Handlers> initEventBus() override;
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void loadData(bool refreshAfter);
    QCoro::Task<void> onRefresh(bool forced);
    void rebuild();
    void runOption(const Category& c, int option);
    QCoro::Task<void> doDeleteCheck(Category c);
    QCoro::Task<void> doDelete(Category c);
    QCoro::Task<void> doChangeLevel(Category c, qint64 parentId, bool move);
    // The chooser of a new parent (first-level categories of c's book and type).
    void openParentChooser(const Category& c, const QString& title, const QList<qint64>& excluded, bool move);
    std::optional<Category> parentOf(const Category& sub) const;

    Options _o;
    ManagePresenter _presenter;
    QList<Category> _tree;
    bool _loaded = false;
    int _loadCount = 0;
    QSet<qint64> _open;
    QVBoxLayout* _root = nullptr;
    QWidget* _placeholder = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _cards = nullptr;
    QWidget* _empty = nullptr;
    ZVRefreshIndicator* _refresh = nullptr;
    ScrollHideViewWrapper* _scrollHide = nullptr;
};

// The category manager of one book: a spend and an income tab, the refresh and help actions and
// the add button.
class CategoryManagePage : public BasePage {
    Q_OBJECT
public:
    CategoryManagePage(Book book, int initType, QWidget* parent = nullptr);
    static void start(const QWidget* context, const Book& book, int type = 0);

    int shownTab() const { return _tab; }
    CateManageSinglePage* tab(int index) const { return index == 0 ? _spend : _income; }
    SlidingSegmentedControl* segments() const { return _segments; }
    ZVRefreshAppBarButton* refreshButton() const;
    QWidget* addButton() const { return _add; }
    bool addButtonShown() const { return _addShown; }
    void showTab(int index);
    void showGuide();

protected:
    void onStart() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placePages();
    void placeAddButton();
    void setAddShown(bool shown);
    Book _book;
    int _initType;
    int _tab = 0;
    bool _idle = true;
    bool _addShown = true;
    double _pagePos = 0;   // 0 the spend tab, 1 the income tab
    double _addOffset = 0; // 0 shown, 1 slid out
    SlidingSegmentedControl* _segments = nullptr;
    QPointer<ZVRefreshAppBarButton> _refreshButton;
    QWidget* _pages = nullptr;
    CateManageSinglePage* _spend = nullptr;
    CateManageSinglePage* _income = nullptr;
    QWidget* _add = nullptr;
    QVariantAnimation* _slide = nullptr;
    QVariantAnimation* _addSlide = nullptr;
};
