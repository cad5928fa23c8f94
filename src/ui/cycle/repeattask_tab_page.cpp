#include "ui/cycle/repeattask_tab_page.h"

#include "core/api_configs.h"
#include "core/crash/detach.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

RepeatTaskTabPage::RepeatTaskTabPage(int initialPage, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("repeatTaskTabPage"));
    setFocusPolicy(Qt::StrongFocus);
    // One page until recurring tasks come.
    static_cast<void>(initialPage);
    _current = 0;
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
    _bar = new ZVAppBar({.title = s.installment_list_title(),
                         .actions = {_refresh, help},
                         .withDivider = true,
                         .centerTitle = true,
                         .tapScrollToTop = true});
    col->addWidget(_bar);
    _stack = new QStackedWidget;
    _installments = new InstallmentListPage([self] {
        if (self) self->_refresh->updateRefreshState(false);
    });
    _stack->addWidget(_installments);
    _stack->setCurrentIndex(_current);
    col->addWidget(_stack, 1);
}

void RepeatTaskTabPage::onStart() {
    if (_installments) _installments->start();
    setFocus();
}

void RepeatTaskTabPage::refreshShownPage() {
    _refresh->updateRefreshState(true);
    _installments->startRefresh();
}

void RepeatTaskTabPage::openGuide() {
    detach(GotoHandler::instance().openGoto(this, ApiConfigs::getInstallmentGuideUrl()),
           QStringLiteral("installment guide"));
}
