#pragma once

#include <QCoroTask>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>

class QAbstractScrollArea;
class QTimer;

// Pull-to-refresh around a scrollable list: pulling the list down past its top (a drag, or a
// trackpad scroll that starts at the top) runs onRefresh; the indicator spins until it completes.
// Scroll areas nested in the list at any depth (also ones added later) pull as well, when they
// and every scroll area around them up to the list are at their top.
class ZVRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<void>()>;
    struct Options {
        QAbstractScrollArea* child = nullptr; // taken over by the indicator
        bool enabled = true;                  // false: pulling does nothing
        Action onRefresh;
    };

    // How far the list must be pulled before letting go starts a reload.
    static constexpr int kPullExtent = 80;

    explicit ZVRefreshIndicator(Options o, QWidget* parent = nullptr);
    ~ZVRefreshIndicator() override;

    QAbstractScrollArea* child() const { return _child; }
    bool pullEnabled() const { return _enabled; }
    void setPullEnabled(bool enabled);
    void setOnRefresh(Action onRefresh);

    bool refreshing() const { return _refreshing; }
    // The distance of the pull under way; 0 when none.
    double pullDistance() const { return _pull; }
    // Shows the indicator and runs the reload as a pull would; completes when the reload has.
    // Does nothing while a reload runs.
    QCoro::Task<void> showRefresh();

    // The secondary colour when the primary colour is plain white, else the primary colour.
    static QColor indicatorColor();

signals:
    void refreshingChanged(bool refreshing);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void watchTree(QWidget* root);
    bool isViewport(const QObject* o) const;
    // Whether this viewport is the innermost watched one under the pointer.
    bool innermostAt(QWidget* viewport, QPointF pos) const;
    bool atTop(const QObject* viewport) const;
    void setPull(double d);
    void release();
    void setRefreshing(bool v);
    void placeBubble();

    QAbstractScrollArea* _child = nullptr;
    QList<QPointer<QWidget>> _viewports;
    bool _enabled = true;
    Action _onRefresh;
    bool _refreshing = false;
    double _pull = 0;
    // Mouse or touch drag from the top.
    bool _dragging = false;
    QPoint _dragStart;
    // Wheel gesture (trackpad): whether it began at the top; ended by its end phase or a pause.
    bool _wheelActive = false;
    bool _wheelFromTop = false;
    QTimer* _wheelEnd = nullptr;
    class Bubble;
    Bubble* _bubble = nullptr;
};
