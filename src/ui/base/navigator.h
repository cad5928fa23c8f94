#pragma once

#include <QtCore/QMargins>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a route observer learns of a route.
struct RouteInfo {
    int id = 0;
    QString name;
    bool isPopup = false;
};

enum class RouteChange { Push, Pop };

struct PopupOptions {
    // End: a drawer, full height at the trailing edge, sliding in from it; Start: the same at
    // the leading edge (the left, the right in a right-to-left layout).
    enum class Placement { Center, Bottom, End, Start };
    QString name;
    Placement placement = Placement::Center;
    bool barrierDismissible = true; // a tap on the dimmed barrier closes it
    bool escapeCloses = true;       // Escape closes it
    QColor barrierColor = QColor(0, 0, 0, 0x8A);
    QMargins insets; // room kept free around a centred popup
    // Bottom popups: the content's height as a share of the window's, between these bounds.
    double minHeightFactor = 0;
    double maxHeightFactor = 9.0 / 16.0;
    std::function<void()> onDismissed; // after a close by the barrier or Escape

    // End and Start popups: this wide, or the window's width less the gap when that is smaller.
    static constexpr int kEndWidth = 304;
    static constexpr int kEndGap = 56;
    static int endWidth(int windowWidth);
};

namespace nav_detail {
struct WaitState {
    bool done = false;
    std::optional<QVariant> result;
    std::vector<std::coroutine_handle<>> waiters;
};
} // namespace nav_detail

// Awaiting it gives the value the route was closed with (nothing when closed without one).
class RouteClosedAwaiter {
public:
    explicit RouteClosedAwaiter(std::shared_ptr<nav_detail::WaitState> s) : _s(std::move(s)) {}
    bool await_ready() const noexcept { return _s->done; }
    void await_suspend(std::coroutine_handle<> h) { _s->waiters.push_back(h); }
    std::optional<QVariant> await_resume() const { return _s->result; }

private:
    std::shared_ptr<nav_detail::WaitState> _s;
};

// One per window: a stack of full-size pages and popup routes (a dimmed barrier with content).
// Escape closes the top route (never the root page).
class Navigator : public QWidget {
    Q_OBJECT
public:
    using Observer = std::function<void(RouteChange, const RouteInfo& route, const RouteInfo* below)>;

    explicit Navigator(QWidget* rootPage = nullptr, QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator of the context's window (the nearest one above the context first).
    static Navigator* of(const QWidget* context);

    void setRootPage(QWidget* page);
    QWidget* rootPage() const;

    int push(QWidget* page, const QString& name = {});
    int pushPopup(QWidget* content, const PopupOptions& o = {});

    // Closes the top route (not the root page) with an optional value.
    bool pop(std::optional<QVariant> result = std::nullopt);
    // Closes the route with that id; false when it is gone already.
    bool closeRoute(int id, std::optional<QVariant> result = std::nullopt);
    // Closes the route that holds the widget.
    bool closeRouteOf(const QWidget* w, std::optional<QVariant> result = std::nullopt);
    // Closes the route as the user dismisses it (barrier, Escape): then tells its onDismissed.
    bool dismissRoute(int id);
    // Closes every route above the root page.
    void popToRoot();

    RouteClosedAwaiter closed(int id) const;
    bool isOpen(int id) const;
    int routeOf(const QWidget* w) const;
    int depth() const { return int(_routes.size()); } // routes above the root page
    QWidget* topContent() const;
    std::optional<RouteInfo> topRoute() const;
    QList<RouteInfo> routes() const;

    // Observers are dropped when ctx goes.
    void addObserver(QObject* ctx, Observer o);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Route;
    void layoutRoutes();
    void updateVisibility();
    void notify(RouteChange c, const RouteInfo& r);
    int add(std::unique_ptr<Route> r);

    QWidget* _root = nullptr;
    std::vector<std::unique_ptr<Route>> _routes;
    struct ObserverEntry;
    std::vector<std::unique_ptr<ObserverEntry>> _observers;
    int _nextId = 1;
    friend class PopupRouteWidget;
};
