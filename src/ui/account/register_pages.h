#pragma once

#include "ui/account/register_logic.h"
#include "ui/base/base_state.h"

#include <functional>
#include <optional>

namespace account_widgets {
class AccountField;
} // namespace account_widgets
class ProcessButton;
class QPushButton;
class ActivityIndicator;

// The avatar control of the sign-up and profile pages, made by its owner's factory: it reports
// every new avatar address through the callback. Without a factory no avatar control is shown.
struct AvatarSlot {
    struct Options {
        std::optional<QString> avatar;
        bool showActions = false;
        bool foldable = false;
        bool confirmRandom = false;
    };
    using Factory = std::function<QWidget*(const Options& o, std::function<void(const QString& url)> onChanged)>;
    static void setFactory(Factory f);
    static QWidget* make(const Options& o, std::function<void(const QString& url)> onChanged);
};

// The verification-code page of sign-up, a forgotten password and the bindings.
class RegisterVerifyPage : public BasePage, public IRegisterVerifyView {
    Q_OBJECT
public:
    explicit RegisterVerifyPage(int mode, std::optional<QString> account = std::nullopt, QWidget* parent = nullptr);

    void showAccountError(const QString& message) override;
    void showCodeError(const QString& message) override;
    void clearErrors() override;
    void stateChanged() override;
    void focusCode() override;
    void close() override;
    void openRegisterInfo(const QString& account, const QString& code) override;
    void openSetPwd(int mode, const QString& account, const QString& code, bool replace) override;

protected:
    void onStart() override;

private:
    RegisterVerifyLogic* _logic;
    account_widgets::AccountField* _account = nullptr;
    account_widgets::AccountField* _code = nullptr;
    QPushButton* _getCode = nullptr;
    ActivityIndicator* _spinner = nullptr;
    ProcessButton* _next = nullptr;
};

// The sign-up profile: avatar, nickname and password.
class RegisterInfoPage : public BasePage, public IRegisterInfoView {
    Q_OBJECT
public:
    RegisterInfoPage(QString account, QString code, QWidget* parent = nullptr);

    void showNameError(const QString& message) override;
    void showPasswordError(const QString& message) override;
    void clearErrors() override;
    void busyChanged() override;
    void close() override;

private:
    RegisterInfoLogic* _logic;
    account_widgets::AccountField* _name = nullptr;
    account_widgets::AccountField* _password = nullptr;
    ProcessButton* _done = nullptr;
};

// The new password of a forgotten one (mode 1) or of a binding (mode 2).
class SetPwdPage : public BasePage, public ISetPwdView {
    Q_OBJECT
public:
    SetPwdPage(int mode, QString account, QString code, QWidget* parent = nullptr);

    void showPasswordError(const QString& message) override;
    void clearErrors() override;
    void busyChanged() override;
    void close() override;

private:
    SetPwdLogic* _logic;
    account_widgets::AccountField* _password = nullptr;
    ProcessButton* _next = nullptr;
};
