/*
 * Shows the account's sign-in records and lets the user delete those of other devices. onStart()
 * has the presenter load, and its records() node drives both the AsyncView and rebuildRows(). A
 * tap on delete goes to the presenter's askDelete(), which comes back to confirmDelete() here;
 * only the confirmed callback starts the removal. The page never edits the list itself: a change
 * in the node replaces the rows.
 */
#include "ui/account/loginrecord/login_record_manage.h"

#include "core/crash/crash_catcher.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_alert.h"
#include "ui/widget/button/zv_button_secondary.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace login_record_manage_impl {

// For the current sign-in, onDelete is dropped and the button gets an empty action, so this device
// cannot be removed from its own row.
ZVPushButtonBase* actionButton(const LoginRecord& record, std::function<void()> onDelete) {
    const S& s = S::of();
    if (record.isCurrentLogin()) {
        ZVPushButtonBase* b = ZVSecondaryButton::small(s.login_record_current(), [] {});
        b->setObjectName(QStringLiteral("current"));
        return b;
    }
    ZVPushButtonBase* b = ZVAlertButton::small(s.common_delete(), std::move(onDelete));
    b->setObjectName(QStringLiteral("delete"));
    // The delete buttons share one visible text, so the record's name is added: for a device named
    // Tablet, a screen reader gets the delete word followed by Tablet.
    b->setAccessibleName(s.common_delete() + QStringLiteral(" ") + record.name);
    return b;
}

} // namespace login_record_manage_impl

// The record is not kept; only the current flag is stored, for showsCurrent().
LoginRecordItemWidget::LoginRecordItemWidget(const LoginRecord& record, std::function<void()> onDelete, QWidget* parent)
    : ZVListTile({.title = record.name,
                  .subTitle = date_utils::time2DateTimeNoSecond(record.time),
                  .trailing = login_record_manage_impl::actionButton(record, std::move(onDelete)),
                  .shape = buildOptionBg(metrics::radius::m)},
                 parent),
      _current(record.isCurrentLogin()) {
    setObjectName(QStringLiteral("loginRecordItem"));
    setAccessibleDescription(date_utils::time2DateTimeNoSecond(record.time));
}

// The page is passed twice: as the view the presenter calls back, and as the QObject parent that
// deletes it.
LoginRecordManagePage::LoginRecordManagePage(QWidget* parent)
    : BasePage(parent), _presenter(new LoginRecordManagePresenter(this, this)) {
    setObjectName(QStringLiteral("loginRecordManagePage"));
    account_widgets::paintCanvas(this);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* help = ZVAppBar::buildSimpleBarAction(
        this, [this] { showHelp(); }, {.icon = QStringLiteral("help_outline"), .tooltips = s.common_shuoming()});
    help->setObjectName(QStringLiteral("loginRecordHelp"));
    col->addWidget(app_theme::buildAppBar(s.login_record_manage(),
                                          {.actions = {help}, .leading = account_widgets::closeAction(this)}));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(ZVAppBar::kPrimaryScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes body follow the viewport's width; otherwise it would keep its own size and the rows
    // would not fill the page.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    _list = new QVBoxLayout(body);
    _list->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    _list->setSpacing(metrics::space::m);
    // This stretch must stay the last item: rows are inserted before it, which holds a short list
    // at the top.
    _list->addStretch(1);
    scroll->setWidget(body);

    // The retry callback is stored in another object, so it checks that the page still exists.
    QPointer<LoginRecordManagePage> self(this);
    _load = new AsyncView(scroll, {.onRetry = [self] {
                              if (self) self->onStart();
                          }});
    _load->bind<QList<LoginRecord>>(_presenter->records(), [](const QList<LoginRecord>& l) { return l.isEmpty(); });
    // With this as the context object, Qt drops the connection when the page is destroyed.
    connect(&_presenter->records(), &StateNode::changed, this, [this] { rebuildRows(); });
    col->addWidget(_load, 1);
}

void LoginRecordManagePage::start(QWidget* context) {
    if (Responsive::isMobile(context)) {
        gotoPage(context, new LoginRecordManagePage);
        return;
    }
    openSheet(context, [] { return new LoginRecordManagePage; }, {.showAsDialog = true});
}

std::optional<BaseState::Handlers> LoginRecordManagePage::initEventBus() {
    // The records belong to the account: signing out closes the page.
    QPointer<LoginRecordManagePage> self(this);
    return Handlers().on(events::accountChange, [self](bool signedIn) {
        if (self && !signedIn) account_widgets::closePage(self);
    });
}

// Nothing waits for the task here; the outcome reaches the page through records(). Retry takes
// this same path.
void LoginRecordManagePage::onStart() { detach(_presenter->load(), QStringLiteral("load sign-in records")); }

// Replaces the whole set of rows. deleteLater() leaves the old ones in the layout until the event
// loop runs, so new rows are inserted from index 0, ahead of them: with three old and two new
// rows, the new take 0 and 1, the old move to 2 to 4, and the stretch stays last.
void LoginRecordManagePage::rebuildRows() {
    for (LoginRecordItemWidget* r : _rows)
        r->deleteLater();
    _rows.clear();
    const QList<LoginRecord>* records = _presenter->shown();
    // Without a list the page is left with no rows, since the old ones were dropped above.
    if (!records) return;
    int at = 0;
    QPointer<LoginRecordManagePresenter> presenter(_presenter);
    for (const LoginRecord& record : *records) {
        // The lambda holds its own copy of the record, because the list behind the reference can
        // change before the tap.
        auto* row = new LoginRecordItemWidget(record, [presenter, record] {
            if (presenter) presenter->askDelete(record);
        });
        _list->insertWidget(at++, row);
        _rows << row;
    }
}

// The question is worded the same for any record, so the record is unused; the callback already
// carries it.
void LoginRecordManagePage::confirmDelete(const LoginRecord&, std::function<void()> confirmed) {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(
               this, s.common_delete(), s.login_record_delete_confirm_msg(),
               {.confirmCallback = std::move(confirmed), .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("confirm sign-in record removal"));
}

void LoginRecordManagePage::showHelp() {
    openSheet(this, [] {
        const S& s = S::of();
        TileTipsListSheet::Options o;
        o.title = s.common_shuoming();
        o.items = {{s.login_record_tips_delete(), s.login_record_tips_delete_hint(), std::nullopt},
                   {s.login_record_tips_reset(), s.login_record_tips_reset_hint(), std::nullopt},
                   {s.login_record_tips_repeat(), s.login_record_tips_repeat_hint(), std::nullopt}};
        return new TileTipsListSheet(o);
    });
}
