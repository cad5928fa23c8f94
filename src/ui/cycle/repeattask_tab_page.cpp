/*
 * Puts two lists behind one switch in the bar, index 0 for installments and 1 for recurring tasks.
 * setCurrentPage keeps _current, the switch and the stack on the same index. The refresh button is
 * set busy by refreshShownPage and released by the callback that the lists were given. The
 * callbacks made here hold a QPointer, so one that fires after the page is gone does nothing.
 */
#include "ui/cycle/repeattask_tab_page.h"

#include "apphopsa/log_event_handler.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/crash/detach.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

RepeatTaskTabPage::RepeatTaskTabPage(int initialPage, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("repeatTaskTabPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Anything but 1 opens the installments; with the check in setCurrentPage this keeps _current
    // at 0 or 1.
    _current = initialPage == 1 ? 1 : 0;
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<RepeatTaskTabPage> self(this);
    _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
        if (self) self->refreshShownPage();
    }});
    _refresh->setObjectName(QStringLiteral("repeatTaskRefresh"));
    QWidget* help =
        ZVAppBar::buildSimpleBarAction(this,
                                       [self] {
                                           if (self) self->openGuide();
                                       },
                                       {.icon = QStringLiteral("help_outline"), .tooltips = s.common_help()});
    help->setObjectName(QStringLiteral("repeatTaskHelp"));
    _switch = new SlidingSegmentedControl({new CupertinoSegItem({.text = s.installment_list_title()}),
                                           new CupertinoSegItem({.text = s.repeattask_list_title()})},
                                          _current, [self](int i) {
                                              if (self) self->setCurrentPage(i);
                                          });
    _switch->setObjectName(QStringLiteral("repeatTaskSwitch"));
    _switch->setAccessibleName(_current == 0 ? s.installment_list_title() : s.repeattask_list_title());
    _bar = new ZVAppBar({.titleWidget = _switch,
                         .actions = {_refresh, help},
                         .withDivider = true,
                         .centerTitle = true,
                         .tapScrollToTop = true});
    col->addWidget(_bar);
    _stack = new QStackedWidget;
    // Shared by both lists: a delivery from either one ends the button's busy state.
    const auto delivered = [self] {
        if (self) self->_refresh->updateRefreshState(false);
    };
    _installments = new InstallmentListPage(delivered);
    // The order of the two addWidget calls fixes the stack's indices, which must agree with
    // _current and with the order of the switch's items.
    _stack->addWidget(_installments);
    _tasks = new RepeatTaskListPage({.onDelivered = delivered});
    _stack->addWidget(_tasks);
    _stack->setCurrentIndex(_current);
    col->addWidget(_stack, 1);
}

// Both lists start, not just the one shown, so a later switch only has to turn the stack.
void RepeatTaskTabPage::onStart() {
    _installments->start();
    _tasks->start();
    setFocus();
}

void RepeatTaskTabPage::setCurrentPage(int page) {
    if (page != 0 && page != 1) return;
    // Calls come from the switch and from code, so the switch is moved only when it shows the
    // other page. Should it report that move back here, the nested call makes the change and the
    // outer one stops at the next test.
    if (_switch->selected() != page) _switch->setSelected(page);
    if (page == _current) return;
    _current = page;
    _stack->setCurrentIndex(page);
    const S& s = S::of();
    _switch->setAccessibleName(page == 0 ? s.installment_list_title() : s.repeattask_list_title());
}

void RepeatTaskTabPage::refreshShownPage() {
    // Busy comes before the refresh starts; a list that delivered at once would otherwise be
    // released first and then marked busy.
    _refresh->updateRefreshState(true);
    if (_current == 0)
        _installments->startRefresh();
    else
        _tasks->startRefresh();
}

void RepeatTaskTabPage::openGuide() {
    // Read once, so the logged event and the guide that opens belong to the same list.
    const bool tasks = _current == 1;
    log_event_handler::logEvent(tasks ? QStringLiteral("open_guide_repeattask") : QStringLiteral("open_guide_install"));
    detach(GotoHandler::instance().openGoto(this, tasks ? ApiConfigs::getRepeatTaskGuideUrl()
                                                        : ApiConfigs::getInstallmentGuideUrl()),
           QStringLiteral("cycle guide"));
}
