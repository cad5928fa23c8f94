/*
 * Turns a drag or a wheel gesture on a scroll area into a reload. watchTree puts an event filter
 * on the child's whole tree and collects the viewports; eventFilter turns their mouse and wheel
 * events into a distance that setPull stores and shows on the bubble. When the gesture ends,
 * release compares that distance with kPullExtent and may start showRefresh, which keeps
 * _refreshing set while the action runs. As long as that flag is set, the filter leaves the
 * viewports' events alone and the bubble rests at a fixed place.
 */
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"

#include "ui/theme/app_theme.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <exception>

namespace zv_refresh_indicator_impl {

constexpr int kBubbleSize = 40;
constexpr int kRestTop = 16; // where the bubble rests while the reload runs
constexpr double kStroke = 2.5;

} // namespace zv_refresh_indicator_impl

using namespace zv_refresh_indicator_impl;

// The round face of the indicator: an arc that grows with the pull and spins while refreshing.
class ZVRefreshIndicator::Bubble : public QWidget {
public:
    explicit Bubble(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("refreshIndicatorBubble"));
        setFixedSize(kBubbleSize, kBubbleSize);
        // The bubble lies above the list, so presses and wheel events must fall through to the
        // viewport.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setProgress(double p) {
        _progress = std::clamp(p, 0.0, 1.0);
        update();
    }
    void setSpinning(bool on) {
        // The timer id doubles as the spinning flag; testing it keeps a second call from starting
        // another timer and losing the first id.
        if (on && !_timer) _timer = startTimer(50);
        if (!on && _timer) {
            killTimer(_timer);
            _timer = 0;
        }
        update();
    }
    bool spinning() const { return _timer != 0; }

protected:
    void timerEvent(QTimerEvent*) override {
        // 24 degrees every 50 ms makes a full turn in 15 steps, about 750 ms.
        _angle = (_angle + 24) % 360;
        update();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = AppTheme::current();
        p.setPen(QPen(t.dividerColor, 0.5));
        p.setBrush(t.cardColor);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const QRectF arc = QRectF(rect()).adjusted(11, 11, -11, -11);
        p.setPen(QPen(ZVRefreshIndicator::indicatorColor(), kStroke, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const double span = spinning() ? 270.0 : 300.0 * _progress;
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 puts the arc at the top, and the negative span runs it clockwise: half a pull gives
        // 150 degrees, passed as -2400.
        p.drawArc(arc, int((90 - _angle) * 16), int(-span * 16));
    }

private:
    double _progress = 0;
    int _angle = 0;
    int _timer = 0;
};

ZVRefreshIndicator::ZVRefreshIndicator(Options o, QWidget* parent)
    : QWidget(parent), _enabled(o.enabled), _onRefresh(std::move(o.onRefresh)) {
    setObjectName(QStringLiteral("refreshIndicator"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (o.child) l->addWidget(o.child);
    _child = o.child;
    _bubble = new Bubble(this);
    _wheelEnd = new QTimer(this);
    _wheelEnd->setSingleShot(true);
    _wheelEnd->setInterval(250);
    connect(_wheelEnd, &QTimer::timeout, this, [this] {
        // Disabling the pull clears _wheelActive without stopping the timer, so a late timeout
        // must not release anything.
        if (!_wheelActive) return;
        _wheelActive = false;
        release();
    });
    if (_child) watchTree(_child);
    AppTheme::watch(this, [this] { _bubble->update(); });
}

ZVRefreshIndicator::~ZVRefreshIndicator() = default;

void ZVRefreshIndicator::watchTree(QWidget* root) {
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // A tree may be walked more than once. Installing the same filter again does not make it
        // run twice, and the isViewport test below keeps each viewport in the list once.
        w->installEventFilter(this); // for ChildPolished: areas that arrive later
        auto* area = qobject_cast<QAbstractScrollArea*>(w);
        if (area && !isViewport(area->viewport())) {
            _viewports << area->viewport();
            area->viewport()->installEventFilter(this);
        }
    }
}

bool ZVRefreshIndicator::isViewport(const QObject* o) const {
    // The entries are QPointers: a destroyed viewport leaves a null entry that matches no living
    // object.
    for (const auto& v : _viewports)
        if (v == o) return true;
    return false;
}

bool ZVRefreshIndicator::innermostAt(QWidget* viewport, QPointF pos) const {
    // Climbs from the deepest child under the pointer. An event that an inner area ignores travels
    // on to the outer viewport and is filtered there too; without this test one wheel step could
    // be added to the pull twice.
    for (QWidget* w = viewport->childAt(pos.toPoint()); w && w != viewport; w = w->parentWidget())
        if (isViewport(w)) return false;
    return true;
}

// Disabling drops a pull under way but not a running reload: setPull leaves the bubble's look
// alone while _refreshing is set.
void ZVRefreshIndicator::setPullEnabled(bool enabled) {
    _enabled = enabled;
    if (!enabled) {
        _dragging = false;
        _wheelActive = false;
        setPull(0);
    }
}

void ZVRefreshIndicator::setOnRefresh(Action onRefresh) { _onRefresh = std::move(onRefresh); }

QColor ZVRefreshIndicator::indicatorColor() {
    const ColorScheme& s = AppTheme::current().scheme;
    return s.primary.rgba() == 0xFFFFFFFFu ? s.secondary : s.primary;
}

bool ZVRefreshIndicator::atTop(const QObject* viewport) const {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(viewport ? viewport->parent() : nullptr);
    if (!area) return false;
    // This area and every one around it up to the list.
    for (const QObject* o = area; o; o = o->parent()) {
        if (const auto* a = qobject_cast<const QAbstractScrollArea*>(o)) {
            const QScrollBar* bar = a->verticalScrollBar();
            if (bar->value() > bar->minimum()) return false;
        }
        if (o == _child) break;
    }
    return true;
}

bool ZVRefreshIndicator::eventFilter(QObject* watched, QEvent* e) {
    // A child is whole once polished: then its scroll areas are watched too.
    if (e->type() == QEvent::ChildPolished) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child())) watchTree(w);
        return QWidget::eventFilter(watched, e);
    }
    if (!_enabled || _refreshing || !isViewport(watched)) return QWidget::eventFilter(watched, e);
    auto* vp = static_cast<QWidget*>(watched);
    const bool pointer = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel;
    // The cast holds because both event types counted as pointer derive from QSinglePointEvent;
    // other events must not reach it.
    if (pointer && !innermostAt(vp, static_cast<QSinglePointEvent*>(e)->position()))
        return QWidget::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && atTop(watched)) {
            _dragging = true;
            // Global coordinates keep the distance right whatever happens to the viewport's own
            // position.
            _dragStart = me->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!_dragging) break;
        auto* me = static_cast<QMouseEvent*>(e);
        const int dy = me->globalPosition().toPoint().y() - _dragStart.y();
        setPull(atTop(watched) ? std::max(0, dy) : 0);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (_dragging) {
            _dragging = false;
            release();
        }
        break;
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        const Qt::ScrollPhase phase = we->phase();
        if (phase == Qt::ScrollMomentum) break; // the coasting after a trackpad lift never pulls
        if (phase == Qt::ScrollEnd) {
            _wheelEnd->stop();
            if (_wheelActive) {
                _wheelActive = false;
                release();
            }
            break;
        }
        if (phase == Qt::ScrollBegin || !_wheelActive) {
            // Only a gesture that starts at the top pulls: running into the top while
            // scrolling up is no request to reload.
            _wheelActive = true;
            _wheelFromTop = atTop(watched);
            setPull(0);
        }
        // Each plain wheel event restarts the 250 ms wait, so the gesture ends that long after the
        // last one.
        if (phase == Qt::NoScrollPhase) _wheelEnd->start(); // a plain wheel ends with a pause
        // Without pixel deltas, a usual wheel notch of 120 counts as 40, so two notches reach the
        // 80 that arm a reload.
        const double dy = !we->pixelDelta().isNull() ? we->pixelDelta().y() : we->angleDelta().y() / 3.0;
        if (!_wheelFromTop || !atTop(watched)) break;
        if (dy > 0) {
            setPull(_pull + dy);
        } else if (dy < 0 && _pull > 0) {
            setPull(std::max(0.0, _pull + dy));
            return true; // taking the pull back, not scrolling the list
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void ZVRefreshIndicator::setPull(double d) {
    _pull = d;
    if (!_refreshing) {
        _bubble->setProgress(d / kPullExtent);
        _bubble->setVisible(d > 0);
        if (d > 0) _bubble->raise();
    }
    placeBubble();
}

void ZVRefreshIndicator::release() {
    // Must be read before setPull(0) clears the distance. A pull of exactly kPullExtent counts.
    const bool armed = _pull >= kPullExtent;
    setPull(0);
    if (armed && _enabled && !_refreshing) detach(showRefresh(), "pull to refresh");
}

QCoro::Task<void> ZVRefreshIndicator::showRefresh() {
    // Whether pulling is enabled is not asked here, so a direct call still reloads while pulling
    // is off.
    if (_refreshing || !_onRefresh) co_return;
    // The indicator may be destroyed while the action is suspended; the QPointer tells whether the
    // busy state can still be taken back. Both catch blocks let the code get that far after a
    // failure too.
    QPointer<ZVRefreshIndicator> self(this);
    Action action = _onRefresh; // lives in this frame for the whole reload
    setRefreshing(true);
    try {
        co_await action();
    } catch (const std::exception& ex) {
        qCWarning(lcUi, "ZVRefreshIndicator: the reload failed: %s", ex.what());
    } catch (...) {
        qCWarning(lcUi, "ZVRefreshIndicator: the reload failed");
    }
    if (self) self->setRefreshing(false);
}

void ZVRefreshIndicator::setRefreshing(bool v) {
    if (_refreshing == v) return;
    _refreshing = v;
    _bubble->setSpinning(v);
    _bubble->setProgress(v ? 1 : 0);
    _bubble->setVisible(v);
    if (v) _bubble->raise();
    placeBubble();
    // Sent last, so listeners find the flag and the bubble already in their new state.
    emit refreshingChanged(v);
}

void ZVRefreshIndicator::placeBubble() {
    // The bubble starts just above the edge and comes down with the pull: distance 0 gives -40, 40
    // gives -12 and 80 gives 16, which equals kRestTop, so it does not jump when the reload
    // starts. Beyond 1.5 times the extent it stops at 44.
    const int y = _refreshing
                      ? kRestTop
                      : int(std::min(_pull, kPullExtent * 1.5) / kPullExtent * (kRestTop + kBubbleSize)) - kBubbleSize;
    _bubble->move((width() - kBubbleSize) / 2, y);
}

void ZVRefreshIndicator::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeBubble();
}
