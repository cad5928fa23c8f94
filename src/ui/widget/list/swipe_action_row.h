#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>

class QVariantAnimation;

// One action behind a swipeable row.
struct SwipeAction {
    enum class Tone { Edit, Destructive };
    QString text;
    Tone tone = Tone::Edit;
    std::function<void()> onTap;
};

// The colour of an action's button.
QColor swipeActionColor(SwipeAction::Tone tone);
// The actions as a context menu at globalPos (a menu that no row owns: a list may rebuild its rows
// while it is open). Before the chosen action runs, beforeRun (a row closing).
void execSwipeActionMenu(const QList<SwipeAction>& actions, const QPoint& globalPos,
                         const std::function<void()>& beforeRun = {});

// A row whose actions show when it is dragged to the left (mouse, touch or a touchpad's
// sideways scroll). The actions take the given share of the row's width; a tap on one closes
// the row and runs it. The context menu (right click, menu key) offers the same actions for
// keyboard use. A drag shorter than a few pixels stays a tap of the content.
class SwipeActionRow : public QWidget {
    Q_OBJECT
public:
    SwipeActionRow(QWidget* content, QList<SwipeAction> actions, double widthRatio, QWidget* parent = nullptr);

    QWidget* content() const { return _content; }
    QList<QAbstractButton*> actionButtons() const { return _buttons; }
    double widthRatio() const { return _ratio; }
    // How far the content is moved left, 0 closed, actionsWidth() open.
    double offset() const { return _offset; }
    int actionsWidth() const;
    bool isOpen() const { return _offset > 0; }
    void open(bool animated = true);
    void close(bool animated = true);
    // Runs the action as its button would.
    void trigger(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void setOffset(double offset);
    void settle();
    void animateTo(double target, bool animated);
    void watch(QWidget* w);
    void place();

    QWidget* _content;
    QList<SwipeAction> _actions;
    QList<QAbstractButton*> _buttons;
    double _ratio;
    double _offset = 0;
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressPos;
    double _pressOffset = 0;
    QVariantAnimation* _anim = nullptr;
};
