/*
 * Drives three account steps: proving an account with a code, filling in a sign-up profile, and
 * setting a password. The verification step keeps a digest from the server, compares the typed
 * code with it, then picks the next step by mode. Account and code are handed on to that step,
 * which sends them to the server again. Account events close the verification page once a later
 * step has succeeded. Each coroutine checks a QPointer before touching its object after a request.
 */
#include "ui/account/register_logic.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/network/api/account_api.h"
#include "core/network/parser/login_data_parser.h"
#include "generated/s.h"
#include "logic/account/login_completion_logic.h"
#include "ui/account/account_form_logic.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/digests.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

// ---- verification page ----

RegisterVerifyLogic::RegisterVerifyLogic(int mode, IRegisterVerifyView* view, QObject* parent)
    : QObject(parent), _mode(mode), _view(view) {}

// A token is set only if start() registered that listener, so an unused one is skipped.
RegisterVerifyLogic::~RegisterVerifyLogic() {
    if (_changeToken) unlisten(events::accountChange, _changeToken);
    if (_setPwdToken) unlisten(events::accountSetPwdSuccess, _setPwdToken);
}

// Both bind modes share type 3.
int RegisterVerifyLogic::codeType() const {
    switch (_mode) {
    case SignUp: return 1;
    case FindPassword: return 2;
    default: return 3;
    }
}

QString RegisterVerifyLogic::title() const {
    const S& s = S::of();
    switch (_mode) {
    case SignUp: return s.register_account();
    case FindPassword: return s.find_password();
    case BindPhone: return s.bind_phone();
    case BindEmail: return s.bind_email();
    default: return {};
    }
}

QString RegisterVerifyLogic::accountLabel() const {
    const S& s = S::of();
    switch (_mode) {
    case FindPassword: return s.login_phone_or_email();
    case BindPhone: return s.phone();
    default: return s.email();
    }
}

QString RegisterVerifyLogic::codeSeparator() { return AppConfig::string("account.code_separator", "#z#"); }

// The tokens make a repeated call harmless: a listener already registered is not added twice. Only
// the find-password mode waits for the password event.
void RegisterVerifyLogic::start() {
    QPointer<RegisterVerifyLogic> self(this);
    if (!_changeToken) {
        // The event's own flag is ignored; the account manager is asked, so a sign-out does not
        // close the page.
        _changeToken = listen(events::accountChange, [self](bool) {
            if (self && AccountManager::instance().isLogin() && self->_view) self->_view->close();
        });
    }
    if (_mode == FindPassword && !_setPwdToken) {
        _setPwdToken = listen(events::accountSetPwdSuccess, [self] {
            if (self && self->_view) self->_view->close();
        });
    }
}

bool RegisterVerifyLogic::_fakeCheckVerifyCode(const QString& account, const QString& code) const {
    if (!_expectedDigest) return false;
    return functions::md5_encode(account + codeSeparator() + code) == *_expectedDigest;
}

QCoro::Task<void> RegisterVerifyLogic::getCode(QString accountText) {
    const QString account = accountText.trimmed();
    if (account.isEmpty()) {
        functions::toast(QStringLiteral("请输入账号"));
        co_return;
    }
    // One request at a time. Each early exit below has to clear the flag, or the button's later
    // requests would end here.
    if (_requesting) co_return;
    _requesting = true;
    const bool email = account_form::looksLikeEmail(account);
    if (_mode == BindEmail && !email) {
        functions::toast(S::of().email_is_wrong());
        _requesting = false;
        co_return;
    }
    if (_mode == BindPhone && email) {
        functions::toast(S::of().phone_is_wrong());
        _requesting = false;
        co_return;
    }
    const qint64 now = Clock::nowMs();
    // The time is kept per trimmed account, so another account can be tried at once. An account
    // not seen before yields 0, making the difference the full clock reading.
    if (now - _lastRequest.value(account, 0) < kGateMs) {
        functions::toast(S::of().login_get_verify_code_too_fast());
        _requesting = false;
        co_return;
    }
    // From here the earlier code no longer passes, even if the new request fails.
    _expectedDigest.reset();
    _view->stateChanged();
    // Stored before the request is sent, so a failed attempt also counts towards the waiting time.
    _lastRequest.insert(account, now);
    QPointer<RegisterVerifyLogic> self(this);
    try {
        AccountAPI api;
        const int type = codeType();
        const APIResult result = co_await api.getVerifyCode(account, type);
        if (!self) co_return;
        if (result.isSuccess()) {
            self->_expectedDigest = result.dataAs<QString>();
            if (self->_expectedDigest) self->_view->focusCode();
        }
    } catch (const std::exception& e) {
        // The exception ends here so that the lines below still clear the flag and refresh the
        // view.
        qCWarning(lcUi) << "verification code request failed:" << e.what();
    }
    if (!self) co_return;
    self->_requesting = false;
    self->_view->stateChanged();
}

// Both inputs are checked before returning, so the user sees both errors at once. Only trimmed
// text goes further.
QCoro::Task<void> RegisterVerifyLogic::next(QString accountText, QString codeText) {
    _view->clearErrors();
    const std::optional<QString> accountError = account_form::validateAccount(accountText);
    const std::optional<QString> codeError = account_form::validateCode(codeText);
    if (codeError) _view->showCodeError(*codeError);
    if (accountError) _view->showAccountError(*accountError);
    if (accountError || codeError) co_return;
    const QString account = accountText.trimmed();
    const QString code = codeText.trimmed();
    // Changing the account after asking for a code makes this fail, as the digest covers the
    // account too.
    if (!_fakeCheckVerifyCode(account, code)) {
        functions::toast(QStringLiteral("验证码错误"));
        co_return;
    }
    switch (_mode) {
    // The 1 here and the 2 below are the mode numbers SetPwdLogic::_onNext() branches on: reset
    // and bind.
    case FindPassword: _view->openSetPwd(1, account, code, false); break;
    case SignUp: _view->openRegisterInfo(account, code); break;
    case BindPhone:
    case BindEmail: {
        const User* user = AccountManager::instance().user();
        // An account that already has an email or phone is bound at once; otherwise a password is
        // asked for first. Empty text counts as missing: a null email with an empty phone leads to
        // the password page, as does a missing user.
        const bool hasOther =
            user && ((user->email && !user->email->isEmpty()) || (user->phone && !user->phone->isEmpty()));
        if (hasOther) {
            co_await bindAtOnce(account, code);
        } else {
            _view->openSetPwd(2, account, code, true);
        }
        break;
    }
    default: break;
    }
}

// The account manager is updated even if the page has gone meanwhile; only closing needs the page.
// Any failure returns early and leaves it open.
QCoro::Task<void> RegisterVerifyLogic::bindAtOnce(QString account, QString code) {
    QPointer<RegisterVerifyLogic> self(this);
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.bindAccount(uid, account, code, QString());
    if (!result.isSuccess()) co_return;
    std::optional<User> user = result.dataAs<User>();
    if (!user) co_return;
    const bool stored = AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*user)));
    if (stored && self) self->_view->close();
}

// ---- sign-up profile ----

RegisterInfoLogic::RegisterInfoLogic(QString account, QString code, IRegisterInfoView* view, QObject* parent)
    : QObject(parent), _account(std::move(account)), _code(std::move(code)), _view(view) {}

// A second call while one is running returns at once. Password and nickname are both checked
// before returning, so both errors can show together.
QCoro::Task<void> RegisterInfoLogic::_submitProfile(QString nicknameText, QString passwordText) {
    if (_busy) co_return;
    _view->clearErrors();
    const std::optional<QString> passwordError = account_form::validatePassword(passwordText);
    if (passwordError) _view->showPasswordError(*passwordError);
    const bool nameEmpty = nicknameText.trimmed().isEmpty();
    if (nameEmpty) _view->showNameError(S::of().nickname_input_hint());
    if (nameEmpty || passwordError) co_return;

    const QString nickname = nicknameText.trimmed();
    const QString password = passwordText.trimmed();
    _busy = true;
    _view->busyChanged();
    QPointer<RegisterInfoLogic> self(this);
    const AccountAPI::Json values = AccountAPI::buildRegisterValues(
        nickname, QString::fromLatin1(kGender), functions::md5_encode(password), _code, _account, _avatar);
    // Copied to a local because it is needed after the awaits, when this object may no longer
    // exist.
    const QString account = _account;
    AccountAPI api;
    const APIResult result = co_await api.registerAccount(values);
    std::optional<LoginData> data = result.dataAs<LoginData>();
    AccountManager& am = AccountManager::instance();
    // Success alone is not enough: signing in needs both the user and the token from the answer.
    const bool complete = result.isSuccess() && data && data->user && data->token;
    // The sign-in finishes whether or not the page still exists: afterLogin() completes first,
    // then the account and its platform are saved. Only close() depends on the page, and the busy
    // state stays set because the page is done.
    if (complete && am.onPreLogin(data->user, data->token)) {
        co_await am.afterLogin();
        KV::saveSysString(QString::fromLatin1(LoginCompletion::kLoginAccount), account);
        KV::saveSysInt(QString::fromLatin1(LoginCompletion::kLoginPlatform), account_form::platformOfAccount(account));
        if (self) self->_view->close();
        co_return;
    }
    if (result.isSuccess()) {
        // A sign-up answer without user or token is no sign-in: nothing of it stays.
        am.abortPreLogin();
        qCWarning(lcUi) << "sign-up: the answer lacks the user or the token";
        functions::toastError(S::of().network_error_common() + QStringLiteral(": user or token missing"));
    }
    if (!self) co_return;
    self->_busy = false;
    self->_view->busyChanged();
}

// ---- new password ----

SetPwdLogic::SetPwdLogic(int mode, QString account, QString code, ISetPwdView* view, QObject* parent)
    : QObject(parent), _mode(mode), _account(std::move(account)), _code(std::move(code)), _view(view) {}

// Checks the password as typed, then passes on the trimmed text. A mode other than 1 or 2 does
// nothing.
QCoro::Task<void> SetPwdLogic::_onNext(QString password) {
    if (_busy) co_return;
    _view->clearErrors();
    if (const std::optional<QString> error = account_form::validatePassword(password)) {
        _view->showPasswordError(*error);
        co_return;
    }
    if (_mode == 1)
        co_await _submitProfile(password.trimmed());
    else if (_mode == 2)
        co_await _bindAccount(password.trimmed());
}

QCoro::Task<void> SetPwdLogic::_submitProfile(QString password) {
    const QString digest = functions::md5_encode(password);
    _busy = true;
    _view->busyChanged();
    QPointer<SetPwdLogic> self(this);
    AccountAPI api;
    const APIResult result = co_await api.resetPassword(_account, digest, _code);
    if (!self) co_return;
    if (result.isSuccess()) {
        // The page closes before the event goes out; the event then closes the find-password
        // verification page. Nothing of this object is used after send().
        self->_view->close();
        send(events::accountSetPwdSuccess);
        co_return;
    }
    self->_busy = false;
    self->_view->busyChanged();
}

// The page closes only once the answer holds a user and the account manager has accepted it. A
// refusal, an unreadable answer or a failed update all fall through to the end, which clears the
// busy state for another try.
QCoro::Task<void> SetPwdLogic::_bindAccount(QString password) {
    _busy = true;
    _view->busyChanged();
    QPointer<SetPwdLogic> self(this);
    AccountAPI api;
    const QString uid = AccountManager::instance().getLoginUserId();
    const APIResult result = co_await api.bindAccount(uid, _account, _code, password);
    if (!self) co_return;
    if (result.isSuccess()) {
        if (std::optional<User> user = result.dataAs<User>()) {
            if (AccountManager::instance().updateInfo(std::make_shared<User>(std::move(*user)))) {
                self->_view->close();
                co_return;
            }
        }
    }
    self->_busy = false;
    self->_view->busyChanged();
}
