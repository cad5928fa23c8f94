#pragma once

#include "ui/base/base_state.h"
#include "ui/widget/iconpicker/icon_list_page_logic.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QListView;
class ZVRefreshIndicator;

// The icons on screen, in grid order.
class IconGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IconRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;
    void setIcons(const QList<CategoryIcon>& icons);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CategoryIcon> _icons;
};

// Paints one grid cell as the unselected category cell.
class IconGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // selected tells whether the cell of a row is drawn selected (multiple mode).
    IconGridDelegate(QListView* view, std::function<bool(int row)> selected);
    void setLayout(const IconGridLayout& layout) { _layout = layout; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* _view;
    std::function<bool(int)> _selected;
    IconGridLayout _layout;
};

// The group titles of the library.
class IconGroupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit IconGroupDelegate(QObject* parent, std::function<int()> shownGroup);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<int()> _shownGroup;
};

// The icon library: the group column, a thin divider and the icon grid, which pulls down to
// refresh. Loads after its first frame; a tap, Enter or Space on a cell picks its icon.
class IconListPage : public BasePage, public IconListPageView {
    Q_OBJECT
public:
    IconListPage(std::optional<QString> initialIcon, std::function<void(const QString&)> onPick,
                 QWidget* parent = nullptr);
    explicit IconListPage(IconListPageLogic::Options o, QWidget* parent = nullptr);
    ~IconListPage() override;

    IconListPageLogic& logic() { return *_logic; }
    // IconListPageState.search
    void search(const std::optional<QString>& keyword) { _logic->search(keyword); }
    QListView* grid() const { return _grid; }
    QListView* groupColumn() const { return _groupList; }
    IconGridLayout gridLayout() const;

    bool isShown() const override { return !_closing; }
    void rebuild() override;

protected:
    void onStart() override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void relayoutGrid();
    QHBoxLayout* _row = nullptr;

    std::unique_ptr<IconListPageLogic> _logic;
    QWidget* _groupBox = nullptr;
    QListView* _groupList = nullptr;
    QWidget* _divider = nullptr;
    QListView* _grid = nullptr;
    ZVRefreshIndicator* _refresh = nullptr;
    IconGridModel* _gridModel = nullptr;
    IconGridModel* _groupModel = nullptr;
    IconGridDelegate* _gridDelegate = nullptr;
    std::optional<quint64> _shownVersion;
    bool _closing = false;
};
