#pragma once

#include "bean/repeat_task.h"
#include "ui/theme/text_format.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtWidgets/QStyledItemDelegate>
#include <functional>
#include <optional>

class QPainter;

// The card of one repeat task as painted: icon, title, remark and badge; the amount with its fee
// or coupon and the execution count; the rule with its end and the next run, and the button that
// opens the task's bills.
namespace repeat_task_card {

struct Text {
    QRect rect;
    QString text;
    TextFormat format;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    std::optional<QColor> color; // a colour of its own (the amount's parts)
    std::optional<QColor> pill;  // a status badge in this colour
    bool wrap = false;
};

struct Layout {
    int height = 0;
    QRect icon;
    QList<Text> texts; // top to bottom, left to right
    QRect divider;
    QRect menu; // the bills button
};

Layout layoutOf(const RepeatTask& task, int width);

struct Look {
    bool focused = false;
    bool hovered = false;
    bool pressed = false;
    bool menuHovered = false;
};
// The icon picture comes from the image cache; repaint (when given) runs once it arrived.
void paint(QPainter& p, const QRect& rect, const RepeatTask& task, const Layout& l, const Look& look,
           const QObject* receiver, const std::function<void()>& repaint);

// The texts of the card in reading order, and the bills button, for screen readers.
QString spokenText(const Layout& l);

} // namespace repeat_task_card

// The tasks of the list, one row each.
class RepeatTaskListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setTasks(const QList<RepeatTask>& tasks);
    const RepeatTask* at(int row) const { return row >= 0 && row < _tasks.size() ? &_tasks[row] : nullptr; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_tasks.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<RepeatTask> _tasks;
};

// Paints RepeatTaskListModel rows as task cards; a release on a card's bills button runs onMenu
// with the row instead of the card's own tap.
class RepeatTaskItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RepeatTaskItemDelegate(std::function<void(int row)> onMenu, QObject* parent = nullptr);
    // Where the rows are painted: repainted when an icon picture arrived.
    void setView(QWidget* view) { _view = view; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QPointer<QWidget> _view;
    std::function<void(int row)> _onMenu;
};
