/*
 * Keeps a stack of pages and popups over one root page inside a single widget. push and pushPopup
 * build a Route and hand it to add, which shows it, settles the focus and tells the observers. The
 * closing calls all end in closeRoute, which takes the route off the stack, moves the focus back,
 * tells the observers and then resumes the coroutines waiting on the route. A popup's content sits
 * in a PopupRouteWidget, which paints the barrier, places the content and keeps Tab inside it. The
 * last route is on top, and nothing below the topmost page is shown.
 */
#include "ui/base/navigator.h"

#include <QtWidgets/QApplication>

#include "ui/base/accessibility.h"
#include "ui/base/kit_ui_host.h"
#include "ui/theme/animation_switch.h"
#include "ui/theme/app_theme.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLayout>
#include <algorithm>
#include <cmath>

namespace navigator_anim {
constexpr int kEndSlideMs = 220;
// The most a popup's content may be high in its form, kept on it for whoever checks its layout.
constexpr const char* kHeightLimit = "popupHeightLimit";
} // namespace navigator_anim

// The gap keeps a strip of barrier free in a narrow window; the outer max stops a window narrower
// than the gap from giving a negative width.
int PopupOptions::endWidth(int windowWidth) { return std::max(0, std::min(kEndWidth, windowWidth - kEndGap)); }

// A popup route: the barrier over the whole navigator and the content on it.
class PopupRouteWidget : public QWidget {
public:
    PopupRouteWidget(Navigator* nav, int id, QWidget* content, PopupOptions o)
        : QWidget(nav), _nav(nav), _id(id), _content(content), _o(std::move(o)) {
        setObjectName(QStringLiteral("popupRoute"));
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        // Assistive technology reads a dialog named by its title.
        kit::setAccessibleRole(this, QAccessible::Dialog);
        // The route widget becomes the content's parent, so deleting the route deletes the content
        // too.
        content->setParent(this);
        // Lets eventFilter see the content's layout requests, so a content that grows or shrinks
        // is placed again.
        content->installEventFilter(this);
        content->show();
        // A content that names where its typing goes (a field, the dialog's button) takes the
        // focus the route is given.
        if (content->focusProxy()) setFocusProxy(content);
        if (isEdge()) {
            // Slides in from the trailing edge: the share of its width still outside.
            _slide = new QVariantAnimation(this);
            _slide->setStartValue(1.0);
            _slide->setEndValue(0.0);
            _slide->setDuration(navigator_anim::kEndSlideMs);
            _slide->setEasingCurve(QEasingCurve::OutCubic);
            connect(_slide, &QVariantAnimation::valueChanged, this, [this] { place(); });
            kit::startAnimation(_slide);
        }
    }

    bool isEdge() const {
        return _o.placement == PopupOptions::Placement::End || _o.placement == PopupOptions::Placement::Start;
    }

    // Works out the content's geometry from the route's current size. It runs on every resize,
    // slide step and layout request, so it must give the same result when repeated.
    void place() {
        if (!_content) return;
        const QRect r = rect();
        if (isEdge()) {
            const int w = PopupOptions::endWidth(r.width());
            const double out = _slide ? _slide->currentValue().toDouble() : 0.0;
            // The slide's value is the share still outside: with w 300 in an 800 px window, a
            // value of 1 puts a right-edge content at x 800, just out of sight, and 0 puts it at x
            // 500.
            const int shift = int(std::lround(out * w));
            // At the right edge: the trailing edge, or the leading one right to left.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            // Right-to-left layout swaps the sides, so the comparison flips the answer: End is
            // right in left-to-right and left in right-to-left.
            const bool right = (_o.placement == PopupOptions::Placement::End) != rtl;
            const int x = right ? r.width() - w + shift : -shift;
            _content->setGeometry(x, 0, w, r.height());
            return;
        }
        if (_o.placement == PopupOptions::Placement::Bottom) {
            const int w = r.width();
            int h = _content->hasHeightForWidth() ? _content->heightForWidth(w) : _content->sizeHint().height();
            const int lo = int(r.height() * _o.minHeightFactor);
            const int hi = int(r.height() * _o.maxHeightFactor);
            // std::clamp needs its lower bound not above its upper one, so the minimum wins when
            // the factors cross. With factors 0.25 and 0.5 in an 800 px window, a 100 px content
            // becomes 200 px high and a 600 px one 400.
            h = std::clamp(h, lo, std::max(lo, hi));
            _content->setProperty(navigator_anim::kHeightLimit, std::max(lo, hi));
            _content->setGeometry(0, r.height() - h, w, h);
            return;
        }
        const QRect area = r.marginsRemoved(_o.insets);
        const QSize maxS = _content->maximumSize().boundedTo(area.size());
        const int maxW = std::max(0, maxS.width());
        // The content's own minimum gives way to the room available: a minimum of 400 in an area
        // 300 wide is cut to 300, which also keeps the clamp bounds in order.
        int w = std::clamp(_content->sizeHint().width(), std::min(_content->minimumWidth(), maxW), maxW);
        int h = _content->hasHeightForWidth() ? _content->heightForWidth(w) : _content->sizeHint().height();
        const int maxH = std::max(0, maxS.height());
        h = std::clamp(h, std::min(_content->minimumHeight(), maxH), maxH);
        _content->setProperty(navigator_anim::kHeightLimit, maxH);
        _content->setGeometry(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    }

protected:
    // Tab and Shift+Tab go round the controls of the content and never leave it for the page
    // behind.
    bool focusNextPrevChild(bool next) override {
        // A route being hidden (closing) hands the focus on as Qt does.
        if (!_content || !isVisible()) return QWidget::focusNextPrevChild(next);
        // The focus chain runs through the whole window, so only widgets inside the content are
        // collected. One with a focus proxy is skipped, because it would merely pass the focus to
        // another widget. The guard bounds the walk.
        QList<QWidget*> stops;
        QWidget* f = _content->nextInFocusChain();
        for (int guard = 0; f && f != _content && guard < 10000; f = f->nextInFocusChain(), ++guard) {
            if (!_content->isAncestorOf(f) || f->focusProxy()) continue;
            if ((f->focusPolicy() & Qt::TabFocus) && f->isEnabled() && f->isVisible()) stops << f;
        }
        if ((_content->focusPolicy() & Qt::TabFocus) && !_content->focusProxy()) stops.prepend(_content);
        // Reporting the key as handled keeps the focus here even when the content has nothing to
        // stop at.
        if (stops.isEmpty()) return true;
        QWidget* at = window()->focusWidget();
        const int i = stops.indexOf(at);
        const int n = int(stops.size());
        // Adding n - 1 steps back without going negative: with 3 stops, Shift+Tab on stop 0 gives
        // (0 + 2) % 3 = 2, the last. A focus outside the stops enters at the first or the last
        // one.
        const int to = i < 0 ? (next ? 0 : n - 1) : (i + (next ? 1 : n - 1)) % n;
        stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        // Placing waits for the event loop, so the content handles its own layout request first.
        // The timer is bound to this widget and is dropped if the route goes before it fires.
        if (o == _content && e->type() == QEvent::LayoutRequest) QTimer::singleShot(0, this, [this] { place(); });
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), _o.barrierColor);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // dismissRoute only schedules this widget's deletion, so the handler may still finish
        // after it.
        if (_content && !_content->geometry().contains(e->position().toPoint()) && _o.barrierDismissible)
            _nav->dismissRoute(_id);
        // Accepted wherever the press landed, so it does not travel on to the navigator behind the
        // barrier.
        e->accept();
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    Navigator* _nav;
    int _id;
    QPointer<QWidget> _content;
    PopupOptions _o;
    QVariantAnimation* _slide = nullptr;
};

// One entry of the stack. The widgets belong to their Qt parents and are held weakly here, so a
// page or content deleted elsewhere reads as null and must be checked before use.
struct Navigator::Route {
    RouteInfo info;
    QPointer<QWidget> widget; // the page, or the popup route widget
    QPointer<QWidget> content;
    // Shared with the awaiters handed out by closed(), so it outlives the route itself.
    std::shared_ptr<nav_detail::WaitState> wait = std::make_shared<nav_detail::WaitState>();
    bool escapeCloses = true;
    std::function<void()> onDismissed;
    QPointer<QWidget> opener; // had the focus when the route opened; gets it back at the close
};

// An observer lasts as long as its ctx object; notify drops the entry once ctx is gone.
struct Navigator::ObserverEntry {
    QPointer<QObject> ctx;
    Observer fn;
};

namespace navigator_impl {

// Settles a wait state once; later calls do nothing. The state is marked done and its waiters are
// moved out before the first resume, because a resumed coroutine may run code that comes back to
// this state.
void finish(const std::shared_ptr<nav_detail::WaitState>& w, std::optional<QVariant> result) {
    if (w->done) return;
    w->done = true;
    w->result = std::move(result);
    auto waiters = std::move(w->waiters);
    w->waiters.clear();
    for (auto h : waiters)
        h.resume();
}

// The first control inside `c` that Tab would reach, in the window's focus order.
QWidget* firstControlIn(QWidget* c) {
    QWidget* f = c->nextInFocusChain();
    for (int guard = 0; f && f != c && guard < 10000; f = f->nextInFocusChain(), ++guard) {
        // Visibility is asked relative to `c`, so a control also counts while the window itself is
        // not on screen yet.
        if (c->isAncestorOf(f) && (f->focusPolicy() & Qt::TabFocus) && f->isEnabled() && f->isVisibleTo(c)) return f;
    }
    return nullptr;
}

} // namespace navigator_impl

using namespace navigator_impl;

Navigator::Navigator(QWidget* rootPage, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
    setFocusPolicy(Qt::StrongFocus);
    if (rootPage) setRootPage(rootPage);
}

Navigator::~Navigator() {
    // Whoever still waits hears that its route closed without a value, once the window is gone.
    std::vector<std::shared_ptr<nav_detail::WaitState>> pending;
    // The wait states are copied out before the routes are cleared, since they are needed in the
    // delayed call below.
    for (auto& r : _routes)
        pending.push_back(r->wait);
    _routes.clear();
    if (!pending.empty()) {
        QTimer::singleShot(0, qApp, [pending] {
            for (const auto& w : pending)
                finish(w, std::nullopt);
        });
    }
}

// The nearest navigator among the widget and its ancestors wins; failing that, one found anywhere
// in the same window. The result may be null.
Navigator* Navigator::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* n = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return n;
    }
    if (!context) return nullptr;
    return context->window()->findChild<Navigator*>();
}

void Navigator::setRootPage(QWidget* page) {
    if (_root == page) return;
    if (_root) _root->deleteLater();
    _root = page;
    if (page) {
        page->setParent(this);
        page->setAutoFillBackground(true);
        page->setBackgroundRole(QPalette::Window);
        // Puts the new root beneath the routes that are already open.
        page->lower();
        page->show();
    }
    layoutRoutes();
    updateVisibility();
}

// Shared last step of push and pushPopup. The info is copied first, because `r` is moved into the
// stack and an observer may close the route, and so free it, before the id is returned.
int Navigator::add(std::unique_ptr<Route> r) {
    const RouteInfo info = r->info;
    // Read before the new widget is shown, as showing it and settling the focus below can change
    // the answer.
    r->opener = window()->focusWidget();
    _routes.push_back(std::move(r));
    QWidget* w = _routes.back()->widget;
    w->show();
    w->raise();
    layoutRoutes();
    updateVisibility();
    // A route whose content took the focus as it opened (a field, a first control) keeps it;
    // else its content takes it, so a dialog's keys go to the dialog, not to its backdrop.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused == w || !w->isAncestorOf(focused)) {
        QWidget* c = _routes.back()->content;
        if (c && (c->focusProxy() || (c->focusPolicy() & Qt::TabFocus)))
            c->setFocus();
        else if (QWidget* first = c ? firstControlIn(c) : nullptr)
            first->setFocus(Qt::TabFocusReason);
        else
            w->setFocus();
    }
    notify(RouteChange::Push, info);
    return info.id;
}

int Navigator::push(QWidget* page, const QString& name) {
    if (!page) return 0;
    auto r = std::make_unique<Route>();
    r->info = {_nextId++, name, false};
    page->setParent(this);
    page->setAutoFillBackground(true);
    page->setBackgroundRole(QPalette::Window);
    r->widget = page;
    r->content = page;
    return add(std::move(r));
}

int Navigator::pushPopup(QWidget* content, const PopupOptions& o) {
    if (!content) return 0;
    auto r = std::make_unique<Route>();
    r->info = {_nextId++, o.name, true};
    r->escapeCloses = o.escapeCloses;
    r->onDismissed = o.onDismissed;
    auto* w = new PopupRouteWidget(this, r->info.id, content, o);
    r->widget = w;
    r->content = content;
    const int id = add(std::move(r));
    // Comes after add, when the popup is already shown and has its focus.
    kit::announceDialog(w);
    return id;
}

// Closes the top route without running its onDismissed; only dismissRoute does that.
bool Navigator::pop(std::optional<QVariant> result) {
    if (_routes.empty()) return false;
    return closeRoute(_routes.back()->info.id, std::move(result));
}

// Closes a route anywhere in the stack, not just the top one. It returns false for an unknown or
// already closed id, so a second close is harmless.
bool Navigator::closeRoute(int id, std::optional<QVariant> result) {
    auto it = std::find_if(_routes.begin(), _routes.end(), [id](const auto& r) { return r->info.id == id; });
    if (it == _routes.end()) return false;
    const bool wasTop = std::next(it) == _routes.end();
    std::unique_ptr<Route> r = std::move(*it);
    // Off the stack before anything else happens, so that visibility, focus and observers all see
    // the state without it.
    _routes.erase(it);
    if (r->widget) {
        r->widget->hide();
        // Deletion is deferred because the close may come from an event handler of this very
        // widget, such as a press on the barrier.
        r->widget->deleteLater();
    }
    updateVisibility();
    QWidget* opener = r->opener;
    // The opener gets the focus back only when a popup on top closes and the opener can still take
    // it. This test relies on updateVisibility having run. Otherwise the focus goes to the route
    // now on top, then to the root page, then to the navigator.
    if (wasTop && r->info.isPopup && opener && opener->isVisible() && opener->isEnabled() &&
        opener->window() == window() && (!r->widget || !r->widget->isAncestorOf(opener)))
        opener->setFocus(Qt::PopupFocusReason);
    else if (!_routes.empty() && _routes.back()->widget)
        _routes.back()->widget->setFocus();
    else if (_root)
        _root->setFocus();
    else
        setFocus();
    notify(RouteChange::Pop, r->info);
    // Last, so that a resumed coroutine finds the route gone, the focus moved and the observers
    // told.
    finish(r->wait, std::move(result));
    return true;
}

bool Navigator::closeRouteOf(const QWidget* w, std::optional<QVariant> result) {
    const int id = routeOf(w);
    return id ? closeRoute(id, std::move(result)) : false;
}

// Closing on the user's behalf, by Escape or a press on the barrier. The callback is copied out
// first because closeRoute destroys the Route, and it runs only if the route really closed.
bool Navigator::dismissRoute(int id) {
    std::function<void()> after;
    for (const auto& r : _routes)
        if (r->info.id == id) after = r->onDismissed;
    if (!closeRoute(id)) return false;
    if (after) after();
    return true;
}

void Navigator::popToRoot() {
    // Tests the stack anew each round, so a route pushed by an observer or a resumed waiter
    // meanwhile is closed as well.
    while (!_routes.empty())
        pop();
}

RouteClosedAwaiter Navigator::closed(int id) const {
    for (const auto& r : _routes)
        if (r->info.id == id) return RouteClosedAwaiter(r->wait);
    // An id that is not open gets a state already marked done, so there is nothing left to wait
    // for.
    auto done = std::make_shared<nav_detail::WaitState>();
    done->done = true;
    return RouteClosedAwaiter(done);
}

bool Navigator::isOpen(int id) const {
    return std::any_of(_routes.begin(), _routes.end(), [id](const auto& r) { return r->info.id == id; });
}

// Walks up from `w` to the first ancestor that is a route's widget; 0 means none, as for a widget
// of the root page.
int Navigator::routeOf(const QWidget* w) const {
    for (; w && w != this; w = w->parentWidget()) {
        for (const auto& r : _routes)
            if (r->widget == w) return r->info.id;
    }
    return 0;
}

QWidget* Navigator::topContent() const {
    if (_routes.empty()) return _root;
    return _routes.back()->content;
}

std::optional<RouteInfo> Navigator::topRoute() const {
    if (_routes.empty()) return std::nullopt;
    return _routes.back()->info;
}

// A null ctx counts as a deleted one: the entry is dropped at the next change without being
// called.
void Navigator::addObserver(QObject* ctx, Observer o) {
    if (!o) return;
    _observers.push_back(std::make_unique<ObserverEntry>(ObserverEntry{ctx, std::move(o)}));
}

void Navigator::notify(RouteChange c, const RouteInfo& r) {
    std::optional<RouteInfo> below = topRoute();
    // After a push the new route is already on top, so the one below it is second from the end.
    // After a close the route is already gone, so the top itself is reported. Observers get null
    // when only the root page is left there.
    if (c == RouteChange::Push && _routes.size() >= 2) below = _routes[_routes.size() - 2]->info;
    if (c == RouteChange::Push && _routes.size() < 2) below.reset();
    std::erase_if(_observers, [](const auto& e) { return !e->ctx; });
    // Observers added during the calls wait for the next change. Indexes are used because such an
    // addition may move the vector's storage.
    const auto snapshot = _observers.size();
    for (size_t i = 0; i < snapshot && i < _observers.size(); ++i) {
        if (_observers[i]->ctx) _observers[i]->fn(c, r, below ? &*below : nullptr);
    }
}

void Navigator::layoutRoutes() {
    const QRect r = rect();
    if (_root) _root->setGeometry(r);
    // Hidden routes are sized too, so they fit at once when uncovered.
    for (auto& route : _routes)
        if (route->widget) route->widget->setGeometry(r);
}

void Navigator::updateVisibility() {
    // Everything under the topmost page is covered by it: hide it.
    int topPage = -1;
    for (int i = int(_routes.size()) - 1; i >= 0; --i) {
        if (!_routes[i]->info.isPopup) {
            topPage = i;
            break;
        }
    }
    if (_root) _root->setVisible(topPage < 0);
    // With page, popup, page, popup on the stack, topPage is 2: entries 0 and 1 are hidden, 2 and
    // 3 shown. With popups alone it stays -1, so all of them show over the root page.
    for (int i = 0; i < int(_routes.size()); ++i)
        if (_routes[i]->widget) _routes[i]->widget->setVisible(i >= topPage);
}

void Navigator::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutRoutes();
}

void Navigator::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !_routes.empty()) {
        // Escape is consumed while a route is open, even if that route refuses to close by it.
        // Pages keep the default and do close.
        if (_routes.back()->escapeCloses) dismissRoute(_routes.back()->info.id);
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}
