/*
 * Builds the profile page and turns its taps into dialogs, new pages or calls to AccountInfoLogic.
 * A placeholder shows until onStart()'s timer or a direct call reaches setReadyNow(), which opens
 * the gate for rebuild(). From then on the logic asks for a redraw through IAccountInfoView, and
 * the whole body is made anew from AccountManager's current user and the logic's unsaved state.
 * Dialogs and requests run detached, so callbacks that need the page check a QPointer to it.
 */
#include "ui/account/account_info_page.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "generated/s.h"
#include "ui/account/delete_account_pages.h"
#include "ui/account/loginrecord/login_record_manage.h"
#include "ui/account/register_pages.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/common/lazy_load_empty_page.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/arrow_indicator_right_widget.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace account_info_page_impl {

// The callers fill this with designated initialisers, which C++ requires in declaration order, so
// moving a field breaks them.
struct InfoRowOptions {
    QString title;
    QString value;
    std::function<void()> onTap; // none: a plain row without chevron
    bool busy = false;           // a spinner in place of the value
    bool danger = false;         // the title in the error colour
};

// One row of a profile group: title, value in the hint colour and, when it acts, a chevron.
ZVTapRow* infoRow(const InfoRowOptions& o) {
    // Whether onTap holds a function decides both if the row acts and if it has a chevron, so the
    // two cannot disagree.
    ListTileWithLongTrailing::Options t{.title = o.title, .trailingText = o.value, .onTap = o.onTap};
    t.titleFormat = o.danger ? textformat::body.in(TextColor::Error) : textformat::body;
    t.trailingFormat = textformat::caption;
    t.chevron = bool(o.onTap);
    if (o.busy) {
        t.trailingWidgets = {new ActivityIndicator(metrics::size::spinner)};
        // The arrow joins the spinner under the same condition as the chevron above: only for a
        // row that acts.
        if (o.onTap) t.trailingWidgets << new ArrowIndicatorRightWidget({.isRight = true});
    }
    auto* row = new ListTileWithLongTrailing(t);
    row->setObjectName(QStringLiteral("accountInfoRow"));
    if (!o.value.isEmpty()) row->setAccessibleDescription(o.value);
    return row;
}

// Rows one divider apart on a card rounded at the group's ends.
QWidget* group(const QList<ZVTapRow*>& rows) {
    auto* g = new QWidget;
    auto* l = new QVBoxLayout(g);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::size::divider);
    for (int i = 0; i < rows.size(); ++i) {
        // A single row is first and last at once (i is 0 and size - 1 is 0), so it is rounded at
        // both ends; rows in between pass false twice.
        rows[i]->setCorners(rowpaint::groupCorners(i == 0, i == rows.size() - 1, metrics::radius::m));
        l->addWidget(rows[i]);
    }
    return g;
}

} // namespace account_info_page_impl

// The logic is created as a child of the page and gets the page as its view, so the view pointer
// stays good for the logic's whole life.
AccountInfoPage::AccountInfoPage(WeChatAuthPlugin* plugin, QWidget* parent)
    : BasePage(parent), _logic(new AccountInfoLogic(this, this)), _plugin(plugin) {
    setObjectName(QStringLiteral("accountInfoPage"));
    account_widgets::paintCanvas(this);
    QPointer<AccountInfoPage> self(this);
    // Makes a new button on each call, because a widget has one parent and both the placeholder
    // and the page need their own. The outer lambda runs only in this constructor; the click
    // handler, which runs later, goes through the guarded pointer.
    auto closeAction = [this, self] {
        return ZVAppBar::buildSimpleBarAction(this,
                                              [self] {
                                                  if (self) self->close();
                                              },
                                              {.icon = QStringLiteral("close"), .tooltips = S::of().common_close()});
    };
    // Until ready only the empty page with its close button shows: no action of the page is live.
    _frame = new QStackedLayout(this);
    _placeholder = new LazyLoadEmptyPage({.title = S::of().account_info_title(), .leading = closeAction()});
    _frame->addWidget(_placeholder);
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* del = ZVAppBar::buildSimpleBarAction(this, [this] { _deleteAccount(); },
                                               {.title = S::of().cancel_account_title_simply()});
    del->setObjectName(QStringLiteral("accountDelete"));
    col->addWidget(app_theme::buildAppBar(S::of().account_info_title(), {.actions = {del}, .leading = closeAction()}));
    auto* holder = new QWidget;
    _stack = new QStackedLayout(holder);
    col->addWidget(holder, 1);
    // Added after the placeholder and therefore index 1, the number rebuild() switches to. Another
    // widget inserted before it would shift that index.
    _frame->addWidget(page);
    _frame->setCurrentWidget(_placeholder);
}

// The logic is a child object and is deleted by the base destructor after this body, so it can
// still be used here.
AccountInfoPage::~AccountInfoPage() {
    // No helper exists when the page closes before it is ready or when the user's platform is
    // WeChat.
    if (_weChat) _weChat->dispose();
    // The last avatar chosen is saved once, now; the request outlives the page.
    if (_logic->pendingAvatar()) {
        // The task starts running at this call and copies the avatar before it first waits, so the
        // logic may be destroyed right afterwards.
        detach(_logic->closing(), QStringLiteral("avatar save"));
    }
}

namespace account_info_page_impl {
// One value shared by all pages of the process; while it is empty, onStart() falls back to
// kReadyMs.
std::optional<int>& readyDelay() {
    static std::optional<int> ms;
    return ms;
}
} // namespace account_info_page_impl

void AccountInfoPage::setReadyDelayForTest(std::optional<int> ms) { account_info_page_impl::readyDelay() = ms; }

void AccountInfoPage::onStart() {
    // Listening starts before the wait, so a sign-out during it already closes the page, while a
    // redraw asked for in that time is dropped by rebuild() and made good by setReadyNow().
    _logic->start();
    QPointer<AccountInfoPage> self(this);
    // The delay is read here once, so a later setReadyDelayForTest() does not alter a timer
    // already running.
    QTimer::singleShot(account_info_page_impl::readyDelay().value_or(kReadyMs), this, [self] {
        if (self) self->setReadyNow();
    });
}

// Takes effect once: after a direct call, the timer's own call finds _ready set and returns.
void AccountInfoPage::setReadyNow() {
    if (_ready) return;
    _ready = true;
    const User* user = AccountManager::instance().user();
    // A user whose platform is WeChat has no WeChat row in bindRows(), so no helper is needed to
    // bind one.
    if (user && user->platform.value_or(0) != User::WeChat && !_weChat) {
        _weChat = new WeChatAuthHelper(_plugin, this);
        QPointer<AccountInfoPage> self(this);
        // The authorisation code comes back here, some time after _onBindClicked() started the
        // sign-in, and goes straight to the binding request.
        _weChat->init([self](const QString& code, bool web) {
            if (self) detach(self->_logic->_doBindWeiXin(code, web), QStringLiteral("WeChat binding"));
        });
    }
    // Must follow _ready = true, since rebuild() does nothing before that.
    rebuild();
}

void AccountInfoPage::rebuild() {
    // Also the precondition of buildBody(), which dereferences the current user without a check of
    // its own.
    if (!_ready || !AccountManager::instance().isLogin()) return;
    QWidget* old = _body;
    // The new body is made current before the old one leaves the stack, so the page never shows an
    // empty area in between.
    _body = buildBody();
    _stack->addWidget(_body);
    _stack->setCurrentWidget(_body);
    _frame->setCurrentIndex(1);
    if (old) {
        _stack->removeWidget(old);
        // Deletion waits for the event loop, so a handler still running in one of the old rows can
        // finish.
        old->deleteLater();
    }
}

// Reads all state afresh and keeps none, so any change is shown by calling rebuild(). The row
// handlers may capture this, because the rows are descendants of the page and go with it.
QWidget* AccountInfoPage::buildBody() {
    using account_info_page_impl::infoRow;
    const S& s = S::of();
    // A copy, so the rows do not depend on the manager's object staying in place while they are
    // built.
    User user = *AccountManager::instance().user();
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::l);
    QPointer<AccountInfoPage> self(this);
    // A picture chosen but not yet saved wins over the stored one; otherwise a rebuild, for
    // example after a binding, would bring the old picture back. The slot may yield no widget, and
    // then the column simply starts with the first group.
    if (QWidget* avatar = AvatarSlot::make({.avatar = _logic->pendingAvatar() ? _logic->pendingAvatar() : user.avatar,
                                            .showActions = true,
                                            .foldable = true,
                                            .confirmRandom = true},
                                           [self](const QString& url) {
                                               if (self) self->_logic->setPendingAvatar(url);
                                           }))
        col->addWidget(avatar, 0, Qt::AlignHCenter);
    col->addWidget(account_info_page_impl::group(
        {infoRow({.title = s.nickname(), .value = _logic->shownName(), .onTap = [this] { _editName(); }}),
         infoRow({.title = s.register_date(), .value = date_utils::time2Date(user.time.value_or(0))}),
         infoRow({.title = s.register_new_account(), .value = user.getAccount()})}));
    QList<ZVTapRow*> binds;
    for (const AccountBind& b : AccountInfoLogic::bindRows(user)) {
        // The handler runs long after the loop, so it captures the number and not the loop's
        // reference.
        const int type = b.type;
        binds << infoRow({.title = b.title,
                          .value = b.value.value_or(s.bind_not()),
                          .onTap = [this, type] { _onBindClicked(type); },
                          .busy = _logic->inProgress(type)});
    }
    if (!binds.isEmpty()) col->addWidget(account_info_page_impl::group(binds));
    col->addWidget(account_info_page_impl::group(
        {infoRow({.title = s.login_record_manage(), .onTap = [this] { LoginRecordManagePage::start(this); }}),
         infoRow({.title = s.logout(), .onTap = [this] { _logoutAsked(); }, .danger = true})}));
    col->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

// Closes the route that holds this page, and does nothing when the page is not inside a navigator.
void AccountInfoPage::close() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void AccountInfoPage::showAlreadyBound(const QString& message) {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(this, s.common_tips(), message,
                                           {.confirmText = s.common_i_see(), .withCancel = false}),
           QStringLiteral("dialog"));
}

// The dialog opens with the name on screen, which may be one the server has not answered yet.
// Checking the text is left to _onSetName().
void AccountInfoPage::_editName() {
    const S& s = S::of();
    QPointer<AccountInfoPage> self(this);
    openTextFieldAlertDialog(this, s.nickname(), _logic->shownName(), s.nickname_input_hint(),
                             [self](const QString& text) {
                                 if (self) detach(self->_logic->_onSetName(text), QStringLiteral("nickname change"));
                             });
}

// The user is read again at the tap, since the account may have changed after the row was built. A
// method that is not bound starts its binding, and a bound one asks before unbinding, unless it is
// the user's own platform. With platform 2 and WeChat bound, a tap on type 7 leads through the
// dialog to unBindAccount(7).
void AccountInfoPage::_onBindClicked(int type) {
    const S& s = S::of();
    const User* user = AccountManager::instance().user();
    if (!user) return;
    QPointer<AccountInfoPage> self(this);
    // Shared by the three unbinding dialogs and run only on confirmation, by which time the page
    // may have closed.
    auto unbindOnConfirm = [self, type] {
        if (self) detach(self->_logic->unBindAccount(type), QStringLiteral("unbinding"));
    };
    const QColor error = AppTheme::current().scheme.error;
    switch (type) {
    case User::Phone:
        // Explain offers a single button and no callback, so nothing can be unbound from it.
        switch (_logic->phoneAction()) {
        case AccountInfoLogic::PhoneAction::Explain:
            detach(platform_utils::showDialogReact(this, s.unbind_phone(), s.unbind_phone_not_other_bind(),
                                                   {.confirmText = s.common_i_see(), .withCancel = false}),
                   QStringLiteral("dialog"));
            break;
        case AccountInfoLogic::PhoneAction::ConfirmUnbind:
            detach(platform_utils::showDialogReact(this, s.unbind_phone(), s.unbind_phone_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
            break;
        case AccountInfoLogic::PhoneAction::None: break;
        }
        break;
    case User::WeChat:
        if (!user->weixinid || user->weixinid->isEmpty()) {
            // A false answer is reported at once as not supported; the result of a sign-in that
            // did start arrives in the callback set by setReadyNow().
            if (_weChat && !_weChat->startAuth())
                Toast::show(this, s.not_support() + QStringLiteral(": ") + s.platform_wechat());
        } else if (user->platform.value_or(0) != User::WeChat) {
            detach(platform_utils::showDialogReact(this, s.common_tips(), s.unbind_weixin_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
        }
        break;
    case User::Email:
        if (!user->email) {
            // E-mail is not bound in place: the verification page takes over in its BindEmail
            // mode.
            gotoPage(this, new RegisterVerifyPage(RegisterVerifyLogic::BindEmail));
        } else if (user->platform.value_or(0) != User::Email) {
            detach(platform_utils::showDialogReact(this, s.unbind_email(), s.unbind_email_msg(),
                                                   {.confirmCallback = unbindOnConfirm, .themeColor = error}),
                   QStringLiteral("dialog"));
        }
        break;
    default: Toast::show(this, s.not_support());
    }
}

// The confirm callback captures nothing and calls a static method, so the sign-out goes ahead even
// when this page has closed in the meantime.
void AccountInfoPage::_logoutAsked() {
    const S& s = S::of();
    detach(platform_utils::showDialogReact(
               this, s.logout(), s.logout_confirm_msg(),
               {.confirmCallback = [] { detach(AccountInfoLogic::_logout(), QStringLiteral("sign-out")); },
                .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("dialog"));
}

// Confirming only opens the first step of the deletion pages; no request is sent from here. The
// page is needed as the starting point of that navigation, hence the check.
void AccountInfoPage::_deleteAccount() {
    const S& s = S::of();
    QPointer<AccountInfoPage> self(this);
    detach(platform_utils::showDialogReact(this, s.cancel_account_title(), s.cancel_account_hint(),
                                           {.confirmCallback =
                                                [self] {
                                                    if (self) gotoPage(self, new DeleteAccoutnStep1);
                                                },
                                            .confirmText = s.cancel_account_view_risk(),
                                            .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("dialog"));
}
