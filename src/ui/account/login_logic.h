#pragma once

#include "logic/account/login_completion_logic.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}
class WeChatAuthHelper;
class WeChatAuthPlugin;

// What the sign-in page shows for its logic.
class ILoginView {
public:
    virtual ~ILoginView() = default;
    // Shows the message under the field; the account field also takes the focus.
    virtual void showAccountError(const QString& message) = 0;
    virtual void showPasswordError(const QString& message) = 0;
    virtual void clearErrors() = 0;
    virtual void busyChanged() = 0;
    // The notice that outside sign-in is not supported here.
    virtual void showThirdNotSupported() = 0;
    virtual void close() = 0;
};

// The sign-in page's logic: validation, the password and WeChat sign-ins with their busy set
// {6, 7}, the QQ and Weibo notice, the region guess, and closing once somebody is signed in.
class LoginLogic : public QObject {
    Q_OBJECT
public:
    LoginLogic(ILoginView* view, WeChatAuthPlugin* plugin = nullptr, LoginInitSteps steps = LoginInitSteps::program(),
               QObject* parent = nullptr);
    ~LoginLogic() override;

    // The account field at start: the system setting "login_account".
    static QString initialAccount();

    // Start: listens for "account.change" and sets up the WeChat authorisation.
    void start();
    bool isBusy(int code) const { return _busy.contains(code); }
    const QSet<int>& busy() const { return _busy; }

    // False when a field fails; the view shows why.
    bool validate(const QString& account, const std::optional<QString>& password);
    // The password sign-in; ignored while one runs.
    QCoro::Task<void> _gotoLogin(QString account, QString password);
    void _loginByWeiXin();
    void _loginByQQ();
    void _loginByWeiBo();
    QCoro::Task<void> _doWeiXinLogin(QString code, bool webauth);
    // The region guess from a locale name ("en_US"); moves the region only to overseas.
    static bool _guessLocation(const QString& localeName);

    WeChatAuthHelper* weChat() const { return _weChat; }

private:
    void _onLoginStart(int code);
    void _onLoginFinished(int code);

    ILoginView* _view;
    LoginInitSteps _steps;
    QSet<int> _busy;
    WeChatAuthHelper* _weChat = nullptr;
    quint64 _listenToken = 0;
    bool _listening = false;
};
