#pragma once

#include "ui/widget/list/swipe_action_row.h"

#include <QtCore/QObject>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointF>
#include <QtCore/QRect>
#include <QtCore/QVariant>
#include <functional>

class QAbstractItemView;
class QPainter;
class QVariantAnimation;

// Swipe actions for the painted rows of an item view, as SwipeActionRow gives them to a widget
// row: a sideways drag (mouse, touch or a touchpad's sideways scroll) moves a row left over its
// action buttons, a click on one closes the row and runs it, a tap elsewhere closes it. One row is
// open at a time. The delegate paints a row moved by offset() and the buttons by paintActions();
// rows are told apart by the value of keyRole, so the delegate may be handed the indexes of
// another model over the same rows. openMenu() offers the same actions as a context menu.
class ItemSwipeController : public QObject {
    Q_OBJECT
public:
    struct Options {
        // A row's actions (an index of the view's model); none: the row does not slide.
        std::function<QList<SwipeAction>(const QModelIndex&)> actions;
        // The share of the row's width the actions take.
        std::function<double(const QModelIndex&)> widthRatio;
        // The row's box in the viewport; the view's visualRect when absent.
        std::function<QRect(const QModelIndex&)> rowRect;
        int keyRole = Qt::UserRole;
    };

    ItemSwipeController(QAbstractItemView* view, Options o);

    // How far the row is moved left: 0 closed, its actions' width open.
    double offset(const QModelIndex& index) const;
    // A row is open; none once the open row has left the model (a rebuild closes it).
    bool isOpen() const { return _offset > 0 && _index.isValid(); }
    QVariant openKey() const { return isOpen() ? _key : QVariant(); }
    // Opens or closes a row of the view's model.
    void open(const QModelIndex& index, bool animated = true);
    void close(bool animated = true);
    // Runs the open row's action as its button would.
    void trigger(int action);
    // The open row's action buttons, in the viewport; empty for a closed row.
    QList<QRect> actionRects() const;
    QList<SwipeAction> openActions() const { return _actions; }

    // Paints the buttons uncovered at the right of rect, the row's box as the delegate paints it.
    void paintActions(QPainter& p, const QRect& rect, const QModelIndex& index) const;
    // The row's actions as a context menu at globalPos; the row closes before one runs.
    void openMenu(const QModelIndex& index, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QRect boxOf(const QModelIndex& index) const;
    QModelIndex openIndex() const;
    int actionsWidth() const;
    void take(const QModelIndex& index);
    void setOffset(double offset);
    void animateTo(double target, bool animated);
    void settle();
    int actionAt(const QPoint& pos) const;

    QAbstractItemView* _view;
    Options _o;
    QVariant _key;
    QPersistentModelIndex _index;
    QList<SwipeAction> _actions;
    double _ratio = 0;
    double _offset = 0;
    QModelIndex _pressIndex;
    QPointF _pressPos;
    double _pressOffset = 0;
    int _pressAction = -1;
    bool _pressed = false;
    bool _dragging = false;
    bool _forwarding = false;
    QVariantAnimation* _anim = nullptr;
};
