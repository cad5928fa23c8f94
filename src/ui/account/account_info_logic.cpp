/*
 * Carries out the profile page's account changes and tells the view when to redraw or close. What
 * the server accepts goes into AccountManager, while the typed name, the pending avatar and the
 * login types in progress stay in this object. Requests are coroutines that can outlast the page,
 * so those that touch this object after a wait test a QPointer first.
 */
#include "ui/account/account_info_logic.h"

#include "ui/account/avatar/avatar_change_logic.h"

#include "bean/user.h"
#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/network/api/account_api.h"
#include "core/network/api/user_api.h"
#include "core/network/api_request_helper.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "utils/events.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

namespace account_info_logic_impl {
bool filled(const std::optional<QString>& s) { return s && !s->isEmpty(); }
} // namespace account_info_logic_impl

AccountInfoLogic::AccountInfoLogic(IAccountInfoView* view, QObject* parent) : QObject(parent), _view(view) {}

// A token of 0 means start() never registered that listener.
AccountInfoLogic::~AccountInfoLogic() {
    if (_changeToken) unlisten(events::accountChange, _changeToken);
    if (_refreshToken) unlisten(events::accountRefresh, _refreshToken);
}

// One handler serves both events and ignores their bool: it reads the sign-in state when the event
// arrives. The token checks keep a second call from registering the handler twice.
void AccountInfoLogic::start() {
    QPointer<AccountInfoLogic> self(this);
    auto handler = [self](bool) {
        if (!self) return;
        if (!AccountManager::instance().isLogin())
            self->_view->close();
        else
            self->_view->rebuild();
    };
    if (!_changeToken) _changeToken = listen(events::accountChange, handler);
    if (!_refreshToken) _refreshToken = listen(events::accountRefresh, handler);
}

// The phone row depends only on a stored number, while WeChat and e-mail are left out when they
// are the user's own platform. A user of platform 6 with a phone and no WeChat ID gets two rows:
// the phone number, then WeChat without a value.
QList<AccountBind> AccountInfoLogic::bindRows(const User& user) {
    using namespace account_info_logic_impl;
    const S& s = S::of();
    QList<AccountBind> rows;
    const int platform = user.platform.value_or(0);
    if (filled(user.phone)) rows.append({User::Phone, s.bind_phone(), user.phone});
    if (platform != User::WeChat)
        rows.append({User::WeChat, s.bind_weixin(),
                     filled(user.weixinid) ? std::optional<QString>(s.bind_has()) : std::nullopt});
    if (platform != User::Email) rows.append({User::Email, s.bind_email(), user.email});
    return rows;
}

QString AccountInfoLogic::shownName() const {
    if (_shownName) return *_shownName;
    const User* u = AccountManager::instance().user();
    return u ? u->name.value_or(QString()) : QString();
}

// The new name is shown at once and the request follows; only a failure puts the earlier one back.
QCoro::Task<void> AccountInfoLogic::_onSetName(QString text) {
    const User* user = AccountManager::instance().user();
    if (!user) co_return;
    if (text == user->name.value_or(QString())) co_return;
    const QString name = text.trimmed();
    if (name.isEmpty()) co_return; // a blank name is never sent
    // Taken before _shownName is overwritten, so a refusal restores what was on screen, even a
    // name typed earlier.
    const QString before = shownName();
    _shownName = name;
    _view->rebuild();
    QPointer<AccountInfoLogic> self(this);
    const QString uid = AccountManager::instance().getLoginUserId();
    UserAPI api;
    const UserAPI::Json values = UserAPI::buildUpdateValues(name, std::nullopt);
    const APIResult result = co_await api.updateInfo(uid, values);
    if (result.isSuccess()) {
        // Another user may have signed in during the request; comparing with the ID taken before
        // it keeps the name out of that account.
        if (const User* now = AccountManager::instance().user(); now && now->id == uid) {
            auto copy = std::make_shared<User>(*now);
            copy->name = name;
            AccountManager::instance().updateInfo(copy);
        }
        co_return;
    }
    // The server kept the old name: so does the screen.
    if (!self) co_return;
    self->_shownName = before;
    self->_view->rebuild();
}

// Runs on after the page and this object are gone, so the avatar is copied into the coroutine
// before the first wait and no member is read afterwards.
QCoro::Task<bool> AccountInfoLogic::closing() {
    // The avatar chosen on the page is stored only once the server has taken it.
    const std::optional<QString> pending = _pendingAvatar;
    // Captures nothing and takes its strings by value, so they live in the coroutine's own frame
    // during the request.
    AvatarSaveLogic::UpdateFn update = [](QString uid, QString avatar) -> QCoro::Task<int> {
        UserAPI api;
        const UserAPI::Json values = UserAPI::buildUpdateValues(std::nullopt, avatar);
        const APIResult result = co_await api.updateInfo(uid, values);
        co_return result.ec;
    };
    const bool saved = co_await AvatarSaveLogic::savePendingAvatar(pending, update);
    co_return saved;
}

// A phone user who also has WeChat bound gets ConfirmUnbind, as does an e-mail user with a phone
// number; without a user or a number the answer is None.
AccountInfoLogic::PhoneAction AccountInfoLogic::phoneAction() const {
    using namespace account_info_logic_impl;
    const User* u = AccountManager::instance().user();
    if (!u || !filled(u->phone)) return PhoneAction::None;
    if (u->platform.value_or(0) == User::Phone && !filled(u->appleid) && !filled(u->weixinid) && !filled(u->email))
        return PhoneAction::Explain;
    return PhoneAction::ConfirmUnbind;
}

// The type stays in _binding during the request, which makes inProgress() true for its row, and is
// removed on success and failure alike. The account is updated even when the page has closed.
QCoro::Task<void> AccountInfoLogic::unBindAccount(int type) {
    QPointer<AccountInfoLogic> self(this);
    _binding.insert(type);
    _view->rebuild();
    AccountAPI api;
    const APIResult result = co_await api.unbind(AccountManager::instance().getLoginUserId(), type);
    if (result.isSuccess()) {
        // A successful answer without a readable user leaves the stored account as it was.
        if (std::optional<User> u = result.dataAs<User>())
            AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*u)));
    }
    if (!self) co_return;
    self->_binding.remove(type);
    self->_view->rebuild();
}

QCoro::Task<void> AccountInfoLogic::_doBindWeiXin(QString code, bool webauth) {
    QPointer<AccountInfoLogic> self(this);
    _binding.insert(User::WeChat);
    _view->rebuild();
    AccountAPI api;
    // Error 40006 takes the message to the view's already-bound dialog. The hook fires while the
    // request is handled, when the page may already be gone, hence its own check.
    OnRequestError hook = api_request_helper::buildOnRequestErrorWithExtraMsg(40006, [self](const QString& msg) {
        if (self) self->_view->showAlreadyBound(msg);
    });
    const APIResult result = co_await api.bindWX(AccountManager::instance().getLoginUserId(), code, webauth, hook);
    if (result.isSuccess()) {
        if (std::optional<User> u = result.dataAs<User>())
            AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*u)));
    }
    if (!self) co_return;
    self->_binding.remove(User::WeChat);
    self->_view->rebuild();
}

// Static, so it needs no open page. The user ID is read for the request before onLogout() ends the
// session.
QCoro::Task<void> AccountInfoLogic::_logout() {
    AccountAPI api;
    const APIResult result = co_await api.logout(AccountManager::instance().getLoginUserId());
    Q_UNUSED(result);
    AccountManager::instance().onLogout();
}
