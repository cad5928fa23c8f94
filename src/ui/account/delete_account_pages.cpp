/*
 * Leads the user from the risks of deleting the account to a proof of ownership and starts the
 * deletion. DeleteAccoutnStep1 picks the proof page from the user's platform and puts it in its
 * own place. DeleteAccountByPwd unlocks its button from the typed text, while DeleteAccountByAuth
 * starts an outside authorisation and waits for its callback to bring the token. The requests
 * themselves are made in delete_account; the pages handle input, the loading state and closing.
 * All three pages get their bar and scrolling body from frame.
 */
#include "ui/account/delete_account_pages.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "generated/s.h"
#include "ui/account/delete_account_logic.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "ui/account/weibo_auth_helper_logic.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/account/account_widgets.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/app_theme_builders.h"
#include "ui/widget/responsive/width_response_frame.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace delete_account_pages_impl {

// The page's main button in the error colours of the theme shown, also after a theme switch.
ProcessButton* dangerButton(const QString& text, std::function<void()> onTap) {
    return new ProcessButton(text, std::move(onTap), {.alert = true});
}

// Gives the page its canvas, app bar and scrolling body, and returns the layout inside that body.
// Callers add their content there and finish with a stretch, which keeps the cards at the top when
// the page is taller than they are.
QVBoxLayout* frame(BasePage* page, const QString& title) {
    account_widgets::paintCanvas(page);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(app_theme::buildAppBar(title, {.leading = account_widgets::closeAction(page)}));
    auto* body = new QWidget;
    auto* inner = new QVBoxLayout(body);
    inner->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    inner->setSpacing(metrics::space::l);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The viewport would otherwise fill itself with its own background and hide the canvas painted
    // on the page.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    return inner;
}

} // namespace delete_account_pages_impl

DeleteAccoutnStep1::DeleteAccoutnStep1(QWidget* parent) : BasePage(parent) {
    using namespace delete_account_pages_impl;
    setObjectName(QStringLiteral("deleteAccountStep1"));
    const S& s = S::of();
    QVBoxLayout* col = frame(this, s.cancel_account_risk());
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::m);
    l->addWidget(themedLabel(s.cancel_account_risk_hint(), textformat::body.bold()));
    const QList<QPair<QString, QString>> risks = {{s.cancel_account_risk_1_title(), s.cancel_account_risk_1_hint()},
                                                  {s.cancel_account_risk_3_title(), s.cancel_account_risk_3_hint()},
                                                  {s.cancel_account_risk_4_title(), s.cancel_account_risk_4_hint()}};
    for (const auto& r : risks) {
        l->addWidget(themedLabel(r.first, textformat::body.bold()));
        l->addWidget(themedLabel(r.second, textformat::caption));
    }
    col->addWidget(account_widgets::card(content));
    col->addWidget(delete_account_pages_impl::dangerButton(s.cancel_account_risk_next(), [this] { next(); }));
    col->addStretch(1);
}

void DeleteAccoutnStep1::next() {
    const User* user = AccountManager::instance().user();
    // Without a signed-in user there is nothing to delete, and without a navigator nowhere to go;
    // in both cases the tap does nothing and no page is created.
    if (!user) return;
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    // A missing platform counts as 0, which is not a password platform, so it leads to the
    // authorisation page. Platform 2 gives the password page, platform 3 the authorisation page.
    QWidget* page = delete_account::usesPassword(user->platform.value_or(0))
                        ? static_cast<QWidget*>(new DeleteAccountByPwd)
                        : new DeleteAccountByAuth;
    // Closing first makes the proof page replace the risks instead of lying on top of them. The
    // navigator and the new page are held in locals, so nothing is read from this page after its
    // route is closed.
    nav->closeRouteOf(this);
    nav->push(page);
}

DeleteAccountByPwd::DeleteAccountByPwd(QWidget* parent) : BasePage(parent) {
    using namespace delete_account_pages_impl;
    setObjectName(QStringLiteral("deleteAccountByPwd"));
    const S& s = S::of();
    QVBoxLayout* col = frame(this, s.cancel_account_title());
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::l);
    _password = new account_widgets::AccountField(
        {.label = s.input_password(), .hint = s.cancel_account_by_password(), .obscured = true});
    connect(_password->edit(), &QLineEdit::textChanged, this, [this](const QString& t) { _verify(t); });
    l->addWidget(_password);
    _button = delete_account_pages_impl::dangerButton(s.cancel_account_confirm(), [this] { _gotoDelete(); });
    // Matches the initial _enabled of false. _verify acts on changes alone, so a button that
    // started enabled would stay so until the text first became long enough and then too short.
    _button->setEnabled(false);
    l->addWidget(_button);
    col->addWidget(account_widgets::card(content));
    col->addStretch(1);
}

void DeleteAccountByPwd::_verify(const QString& text) {
    const bool enabled = delete_account::passwordEnabled(text);
    // Runs on each edit but touches the button only when the answer flips, for example when the
    // fourth character is typed or removed.
    if (enabled == _enabled) return;
    _enabled = enabled;
    _button->setEnabled(enabled);
}

void DeleteAccountByPwd::_gotoDelete() {
    // Repeats the rule of the button, so that a call from elsewhere cannot send a password that is
    // too short.
    if (!_enabled) return;
    _button->setLoading(true);
    QPointer<DeleteAccountByPwd> self(this);
    auto run = [self](QString password) -> QCoro::Task<void> {
        const bool done = co_await delete_account::deleteByPassword(password);
        if (!self) co_return;
        if (done)
            account_widgets::closePage(self);
        else
            self->_button->setLoading(false);
    };
    detach(run(_password->text()), QStringLiteral("account deletion"));
}

DeleteAccountByAuth::DeleteAccountByAuth(WeChatAuthPlugin* plugin, QWidget* parent) : BasePage(parent) {
    using namespace delete_account_pages_impl;
    setObjectName(QStringLiteral("deleteAccountByAuth"));
    const S& s = S::of();
    QVBoxLayout* col = frame(this, s.cancel_account_title());
    const User* user = AccountManager::instance().user();
    // Without a user the page keeps just its app bar: no helper, no text and no button are made.
    if (!user) return;
    QPointer<DeleteAccountByAuth> self(this);
    _weibo = new WeiboAuthHelper(this);
    _weibo->listen([self](const WeiboAuthResponse& r) {
        // The page is checked before onWeiboAnswer is called, so an answer that arrives after the
        // page is gone sends no deletion.
        if (self) self->_deleteBy(delete_account::onWeiboAnswer(r));
    });
    // The WeChat helper exists only for a WeChat account. _weChat is null for the others, which is
    // why the destructor and _gotoDelete test it.
    if (user->platform.value_or(0) == User::WeChat) {
        _weChat = new WeChatAuthHelper(plugin, this);
        _weChat->init(
            [self](const QString& code, bool web) {
                // WeChat gives a code and no user id here, so the id goes out empty and the code
                // takes the place of the access token. Weibo sends both a user id and a token.
                if (self) self->_deleteBy(delete_account::deleteThird(User::WeChat, QString(), code, web));
            },
            [] {
                const S& s = S::of();
                functions::toast(s.platform_wechat() + QStringLiteral(" ") + s.auth_cancel_suffix());
            });
    }
    const QString account = user->getAccount();
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(metrics::space::l);
    // The account is named twice, between the three pieces of the translated text, so a
    // translation has to read well with it in both places.
    l->addWidget(themedLabel(QStringList{s.cancel_account_auth_tips_1(), account, s.cancel_account_auth_tips_2(),
                                         account, s.cancel_account_auth_tips_3()}
                                 .join(QLatin1Char(' ')),
                             textformat::caption));
    _button = delete_account_pages_impl::dangerButton(s.cancel_account_auth_confirm(), [this] { _gotoDelete(); });
    l->addWidget(_button);
    col->addWidget(account_widgets::card(content));
    col->addStretch(1);
}

DeleteAccountByAuth::~DeleteAccountByAuth() {
    if (_weChat) _weChat->dispose();
}

// Shows the progress of a deletion that is already under way: a QCoro task starts running when it
// is created, so the request may have gone out before this method is entered. An answer that
// failed or was cancelled comes here as a finished task, and the button is released again at once.
void DeleteAccountByAuth::_deleteBy(QCoro::Task<bool> deletion) {
    QPointer<DeleteAccountByAuth> self(this);
    // The page pointer and the task are parameters, not captures, because parameters are kept in
    // the coroutine's own frame. That frame outlives this lambda, which is gone as soon as
    // _deleteBy returns.
    auto run = [](QPointer<DeleteAccountByAuth> self, QCoro::Task<bool> deletion) -> QCoro::Task<void> {
        if (self) self->_button->setLoading(true);
        const bool done = co_await std::move(deletion);
        // The page may have been closed during the request. The deletion runs to its end
        // regardless; only the button and the closing are skipped.
        if (!self) co_return;
        if (done)
            account_widgets::closePage(self);
        else
            self->_button->setLoading(false);
    };
    detach(run(self, std::move(deletion)), QStringLiteral("account deletion"));
}

void DeleteAccountByAuth::_gotoDelete() {
    const User* user = AccountManager::instance().user();
    if (!user) return;
    const int platform = user->platform.value_or(0);
    if (platform == User::WeChat) {
        // True means that the authorisation has started, and the deletion then follows from the
        // callback given to init in the constructor. False means it could not start, and the user
        // is told so.
        if (_weChat && !_weChat->startAuth()) delete_account::toastUnsupported(User::WeChat);
        return;
    }
    if (platform == User::Weibo) {
        if (!_weibo->startAuth()) delete_account::toastUnsupported(User::Weibo);
        return;
    }
    // The remaining platforms cannot prove ownership on this page. QQ (5) and Apple ID (10) get
    // their notice, and nothing is sent.
    delete_account::toastUnsupported(platform);
}
