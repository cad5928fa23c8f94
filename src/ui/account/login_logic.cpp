/*
 * Runs the sign-in behind the login page and reports to it through ILoginView. Password and WeChat
 * sign-ins both request the login data, pass user and token to _onPreLogin and then finish with
 * _onLoginSuccess. The page is not closed by these coroutines but by the account change event that
 * start listens for, so start has to run first. The busy set holds 6 for the password and 7 for
 * WeChat, and the view is told after each change to it.
 */
#include "ui/account/login_logic.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "core/network/api/account_api.h"
#include "core/network/parser/login_data_parser.h"
#include "logic/account/location_provider.h"
#include "ui/account/account_form_logic.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/image_host_config.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <qcoro/qcorotask.h>

// The view is not owned. LoginPage is both view and parent, and its own part is already destroyed
// when this object goes, so the destructor must not call the view.
LoginLogic::LoginLogic(ILoginView* view, WeChatAuthPlugin* plugin, LoginInitSteps steps, QObject* parent)
    : QObject(parent), _view(view), _steps(std::move(steps)), _weChat(new WeChatAuthHelper(plugin, this)) {}

LoginLogic::~LoginLogic() {
    if (_listening) unlisten(events::accountChange, _listenToken);
    _weChat->dispose();
}

QString LoginLogic::initialAccount() {
    return KV::getSysString(QString::fromLatin1(LoginCompletion::kLoginAccount)).value_or(QString());
}

void LoginLogic::start() {
    // A second start keeps the one listener and its token, while the WeChat helper is set up
    // again.
    if (!_listening) {
        QPointer<LoginLogic> self(this);
        _listenToken = listen(events::accountChange, [self](bool) {
            // The event's own flag is ignored and the account manager asked instead, so a change
            // that leaves nobody signed in does not close the page.
            if (self && AccountManager::instance().isLogin() && self->_view) self->_view->close();
        });
        _listening = true;
    }
    QPointer<LoginLogic> self(this);
    _weChat->init([self](const QString& code, bool webauth) {
        if (!self) return;
        detach(self->_doWeiXinLogin(code, webauth), QStringLiteral("WeChat sign-in"));
    });
}

// Checks both fields before answering, so two mistakes show up together rather than one after the
// other.
bool LoginLogic::validate(const QString& account, const std::optional<QString>& password) {
    _view->clearErrors();
    const std::optional<QString> accountError = account_form::validateAccount(account);
    const std::optional<QString> passwordError = account_form::validatePassword(password);
    if (passwordError) _view->showPasswordError(*passwordError);
    // The account field takes the focus when it fails, so it comes last.
    if (accountError) _view->showAccountError(*accountError);
    return !accountError && !passwordError;
}

void LoginLogic::_onLoginStart(int code) {
    _busy.insert(code);
    if (_view) _view->busyChanged();
}

void LoginLogic::_onLoginFinished(int code) {
    _busy.remove(code);
    if (_view) _view->busyChanged();
}

QCoro::Task<void> LoginLogic::_gotoLogin(QString account, QString password) {
    if (_busy.contains(6)) co_return;
    // Checked before 6 becomes busy, so a rejected field leaves no spinner running.
    if (!validate(account, password)) co_return;
    QPointer<LoginLogic> self(this);
    // From here the three failure exits must each take 6 out again, or the button would load for
    // good and further tries would be ignored. The successful path leaves it in, as the page is
    // closing.
    _onLoginStart(6);
    const QString acc = account.trimmed();
    const QString pwd = password.trimmed();
    LoginCompletion completion(_steps);
    try {
        AccountAPI api;
        const APIResult result = co_await api.login(acc, pwd);
        std::optional<LoginData> data = result.dataAs<LoginData>();
        if (!result.isSuccess() || !data) {
            if (self) self->_onLoginFinished(6);
            co_return;
        }
        const bool ok = co_await completion._onPreLogin(data->user, data->token);
        if (!ok) {
            if (self) self->_onLoginFinished(6);
            co_return;
        }
        // The page has closed on "account.change"; the extras are stored all the same.
        const nlohmann::ordered_json map = result.json.value_or(nlohmann::ordered_json::object());
        // The platform is worked out from the typed account, and a reply without JSON is stored as
        // an empty object.
        co_await completion._onLoginSuccess(account_form::platformOfAccount(acc), map, acc);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "sign-in failed:" << e.what();
        if (self) self->_onLoginFinished(6);
    }
}

void LoginLogic::_loginByWeiXin() {
    if (_busy.contains(7)) return;
    // Code 7 is not busy yet while the user authorises; that begins in _doWeiXinLogin, when the
    // code has arrived.
    if (!_weChat->startAuth()) _view->showThirdNotSupported();
}

void LoginLogic::_loginByQQ() { _view->showThirdNotSupported(); }

void LoginLogic::_loginByWeiBo() { _view->showThirdNotSupported(); }

QCoro::Task<void> LoginLogic::_doWeiXinLogin(QString code, bool webauth) {
    QPointer<LoginLogic> self(this);
    _onLoginStart(7);
    LoginCompletion completion(_steps);
    AccountAPI api;
    const APIResult result = co_await api.loginByWX(code, webauth);
    // Taken out as soon as the reply is there, whatever it says, so the exits below need no
    // clean-up.
    if (self) self->_onLoginFinished(7);
    if (!result.isSuccess()) co_return;
    std::optional<LoginData> data = result.dataAs<LoginData>();
    if (!data) co_return;
    const bool ok = co_await completion._onPreLogin(data->user, data->token);
    if (!ok) co_return;
    const nlohmann::ordered_json map = result.json.value_or(nlohmann::ordered_json::object());
    // No account was typed, so none is passed on to be remembered.
    co_await completion._onLoginSuccess(7, map, std::nullopt);
}

bool LoginLogic::_guessLocation(const QString& localeName) {
    if (!ImageHostConfig::maybeOverseas(localeName)) return false;
    // True is returned only when the region really moved. A region that is already overseas is
    // left alone, and a locale that does not suggest overseas never moves it back.
    if (ImageHostConfig::isOverseas()) return false;
    ImageHostConfig::updateLocation(true);
    // Has to follow the update, so that the provider's watchers, such as LocationWidget, are given
    // the new region.
    refreshLocationProvider();
    return true;
}
