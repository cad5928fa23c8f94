/*
 * Makes the installment and repeat-task pages reachable by name, link or callback, so that callers
 * need not know the page classes. install() does the registering and has to run before those
 * entries are used.
 */
#include "ui/cycle/cycle_screens.h"

#include "core/goto_handler.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/home_routes.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/submit/installment_submit_page.h"
#include "ui/cycle/repeattask_tab_page.h"

#include <QtCore/QUrlQuery>
#include <QtWidgets/QWidget>

namespace cycle_screens {

void install() {
    home_routes::registerPage(QStringLiteral("install_repeat"),
                              [](const home_routes::PageArgs&) -> QWidget* { return new RepeatTaskTabPage(0); });
    home_routes::registerOpener(QStringLiteral("installment_add"),
                                [](QWidget* context) { gotoPage(context, new InstallmentSubmitPage); });
    billDoors().repeatTasks = [](const QWidget* context, int tab) {
        // Tab values other than 1 fall back to 0, so 2 or -1 opens tab 0.
        gotoPage(context, new RepeatTaskTabPage(tab == 1 ? 1 : 0));
    };
    GotoHandler::instance().registerTarget(QStringLiteral("open_repeat"), [](QObject* context, const QUrlQuery&) {
        const QWidget* w = linkContext(context);
        // Without a widget to navigate from, the link reports false and opens nothing.
        if (!w) return false;
        gotoPage(w, new RepeatTaskTabPage(0));
        return true;
    });
}

} // namespace cycle_screens
