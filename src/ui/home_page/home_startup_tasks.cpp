#include "ui/home_page/home_startup_tasks.h"

#include "ui/common/config_kit_notice_dialog.h"
#include "ui/common/upgrade_info_dialog.h"
#include "ui/common/upgrade_version_dialog.h"
#include "ui/home_page/home_startup_logic.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace home_startup_tasks_impl {

// Opens the dialogs over the home page; lives as long as the page.
class View : public QObject, public IHomeStartupView {
public:
    explicit View(QWidget* page) : QObject(page), _page(page), _logic(this) {}

    void run() { _logic._handleUpgradeLog(); }

    void openUpgradeInfo() override {
        if (_page) openUpgradeInfoSheet(_page);
    }
    void showNotice(const ConfigKitNotice& notice) override {
        if (_page) showConfigKitNoticeDialog(_page, notice);
    }
    void showVersion(const UpgradeVersionInfo& version) override {
        if (_page) showUpgradeVersionDialog(_page, version);
    }

private:
    QPointer<QWidget> _page;
    HomeStartupLogic _logic;
};

} // namespace home_startup_tasks_impl

namespace home_startup_tasks {

void schedule(QWidget* homePage) {
    if (!homePage) return;
    auto* view = new home_startup_tasks_impl::View(homePage);
    QTimer::singleShot(HomeStartupLogic::kDelayMs, view, [view] { view->run(); });
}

} // namespace home_startup_tasks
