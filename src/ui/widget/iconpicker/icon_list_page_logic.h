#pragma once

#include "bean/category.h"
#include "ui/widget/category/category_icon_presenter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// A header row of the library and the icons after it, up to the next header.
struct CategoryIconGroup {
    CategoryIcon header;
    QList<CategoryIcon> icons;
    QString title() const { return header.groupname.value_or(QString()); }
};

// Columns, cell aspect ratio (width to height) and icon size of the icon grid, and the grid's
// shares of the width against the group column's one.
struct IconGridLayout {
    int columns = 4;
    double ratio = 1.2;
    int iconSize = 34;
    int shares = 4;
    bool operator==(const IconGridLayout&) const = default;
};

// What the icon list logic needs of its view.
class IconListPageView {
public:
    virtual ~IconListPageView() = default;
    // False once the view is closing or gone: late results are dropped.
    virtual bool isShown() const = 0;
    virtual void rebuild() = 0;
};

// The icon library of the icon picker: the local rows shown in groups (or as search results),
// refreshed from the server when the table is empty or the two-hour gate has expired, and the
// picked icon.
class IconListPageLogic {
public:
    // The icon picker's grid, or the category form's (its own table, and several icons at once).
    enum class Grid { picker, form };
    struct Options {
        std::optional<QString> initialIcon;
        std::function<void(const QString&)> onPick;
        Grid grid = Grid::picker;
        // Multiple mode: a tap hands the icon to onToggle instead of picking it, and the grid
        // draws the icons isSelected names as selected. onListShown hears each new list.
        std::function<void(const CategoryIcon&)> onToggle;
        std::function<bool(const CategoryIcon&)> isSelected;
        std::function<void()> onListShown;
    };
    IconListPageLogic(IconListPageView* view, Options o);
    ~IconListPageLogic();
    IconListPageLogic(const IconListPageLogic&) = delete;
    IconListPageLogic& operator=(const IconListPageLogic&) = delete;

    // Walks the rows in order: a row with a group name opens a group; rows before the first
    // header belong to none and are dropped.
    static QList<CategoryIconGroup> groupIcons(const QList<CategoryIcon>& rows);
    static IconGridLayout gridLayout(bool smallPhone, bool tablet, bool landscape);
    // The category form's grid: small phone, landscape and not mobile, portrait tablet, other.
    static IconGridLayout formGridLayout(bool smallPhone, bool landscapeNotMobile, bool portraitTablet);

    // Run once after the first frame: shows the local rows, then refreshes when there are none
    // or the gate has expired.
    QCoro::Task<void> load();
    // Asks the server (also the pull of the grid). The gate time is written whatever the answer;
    // a failed call keeps the local rows on screen. A refresh overtaken by a later one, or
    // ending after the view has gone, shows nothing.
    QCoro::Task<void> refresh();
    // An empty or absent keyword shows the groups again.
    void search(const std::optional<QString>& keyword);
    void selectGroup(int index);
    // Taps the cell at index of shownIcons(); false when it is already the picked icon. In
    // multiple mode the icon goes to onToggle instead (true).
    bool pick(int index);
    void setMultiple(bool on);
    bool isSelected(const CategoryIcon& icon) const { return _multiple && _o.isSelected && _o.isSelected(icon); }
    const Options& options() const { return _o; }

    const QList<CategoryIconGroup>& groups() const { return _groups; }
    // The index as kept (it survives reloads and searches).
    int groupIndex() const { return _groupIndex; }
    // The group on screen: the kept index, or the last group when fewer are left; -1 for none.
    int shownGroupIndex() const;
    // The icons of the shown group, or the search results when there are no groups.
    const QList<CategoryIcon>& shownIcons() const;
    const std::optional<QString>& pickedIcon() const { return _picked; }
    int pickedIndex() const { return _pickedIndex; }
    bool refreshing() const { return _running > 0; }
    // Grows whenever the groups or the shown icons change (not on a pick).
    quint64 listVersion() const { return _listVersion; }

private:
    void showList(const QList<CategoryIcon>& list);

    IconListPageView* _view;
    Options _o;
    CategoryIconPresenter _presenter;
    QList<CategoryIconGroup> _groups;
    QList<CategoryIcon> _searchResults;
    int _groupIndex = 0;
    std::optional<QString> _picked;
    int _pickedIndex = -1;
    std::optional<QString> _keyword;
    quint64 _refreshGeneration = 0;
    quint64 _listVersion = 0;
    int _running = 0;
    bool _multiple = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};
