/*
 * Runs the start-up logic after a delay and turns its requests into dialogs that follow one
 * another. The view hands each request to the queue as an opener; the queue runs it at once when
 * no dialog is open, else holds it until the navigator reports that the open route was popped. The
 * view is a child of the page, so the timer, queue and logic end with it.
 */
#include "ui/home_page/home_startup_tasks.h"

#include "ui/base/navigator.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/parts/notice/config_kit_notice_dialog.h"
#include "ui/parts/notice/upgrade_info_dialog.h"
#include "ui/parts/notice/upgrade_version_dialog.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace home_startup_tasks_impl {

// Opens the dialogs over the home page, one at a time; lives as long as the page.
class View : public QObject, public IHomeStartupView {
public:
    explicit View(QWidget* page) : QObject(page), _page(page), _queue(page), _logic(this) {}

    void run() { _logic._handleUpgradeLog(); }

    void openUpgradeInfo() override {
        // The opener may run much later, so it holds a guarded pointer; with the page gone it
        // gives 0 and the queue moves on.
        _queue.add([page = _page] { return page ? openUpgradeInfoSheet(page) : 0; });
    }
    void showNotice(const ConfigKitNotice& notice) override {
        _queue.add([page = _page, notice] { return page ? showConfigKitNoticeDialog(page, notice) : 0; });
    }
    void showVersion(const UpgradeVersionInfo& version) override {
        _queue.add([page = _page, version] { return page ? showUpgradeVersionDialog(page, version) : 0; });
    }

private:
    QPointer<QWidget> _page;
    home_startup_tasks::DialogQueue _queue;
    HomeStartupLogic _logic;
};

} // namespace home_startup_tasks_impl

namespace home_startup_tasks {

DialogQueue::DialogQueue(QWidget* page) : _page(page) {}

void DialogQueue::add(std::function<int()> open) {
    _waiting.push_back(std::move(open));
    if (!_open) openNext();
}

void DialogQueue::openNext() {
    _open = 0;
    Navigator* nav = _page ? Navigator::of(_page) : nullptr;
    while (!_open && !_waiting.empty()) {
        // Openers that give 0 are passed over: if the waiting ones would give 0, 7 and 9, the
        // first two are taken, _open becomes 7, and the third waits for route 7 to be popped.
        const std::function<int()> open = std::move(_waiting.front());
        _waiting.pop_front();
        _open = open();
    }
    // One observer serves the whole life of the queue, since it compares with the current _open; a
    // second would advance the queue twice.
    if (!_open || !nav || _watching) return;
    _watching = true;
    nav->addObserver(this, [this](RouteChange change, const RouteInfo& route, const RouteInfo*) {
        if (change == RouteChange::Pop && route.id == _open) QTimer::singleShot(0, this, [this] { openNext(); });
    });
}

void schedule(QWidget* homePage) {
    if (!homePage) return;
    auto* view = new home_startup_tasks_impl::View(homePage);
    // With the view as the timer's context, a page destroyed within the delay cancels the run.
    QTimer::singleShot(HomeStartupLogic::kDelayMs, view, [view] { view->run(); });
}

} // namespace home_startup_tasks
