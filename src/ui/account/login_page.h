/*
 * Declares a page that is both a BasePage widget and the ILoginView interface, so field errors,
 * the busy state and closing reach it as interface calls. The accessors hand out raw pointers to
 * the logic, the two fields and the start button. These pointers start as null, and the page keeps
 * ownership questions out of the accessors.
 */
#pragma once

#include "ui/account/login_logic.h"
#include "ui/base/base_state.h"

class QLabel;
namespace account_widgets {
class AccountField;
} // namespace account_widgets
class ProcessButton;

// The sign-in page: account and password, or WeChat; links to sign-up and a forgotten password.
class LoginPage : public BasePage, public ILoginView {
    Q_OBJECT
public:
    explicit LoginPage(WeChatAuthPlugin* plugin = nullptr, QWidget* parent = nullptr);
    ~LoginPage() override;

    LoginLogic* logic() const { return _logic; }
    account_widgets::AccountField* accountField() const { return _account; }
    account_widgets::AccountField* passwordField() const { return _password; }
    ProcessButton* startButton() const { return _start; }
    QWidget* thirdButton(int code) const;

    void _gotoLogin();

    // ILoginView
    void showAccountError(const QString& message) override;
    void showPasswordError(const QString& message) override;
    void clearErrors() override;
    void busyChanged() override;
    void showThirdNotSupported() override;
    void close() override;

protected:
    void onStart() override;

private:
    QWidget* buildThirdSection();

    LoginLogic* _logic = nullptr;
    account_widgets::AccountField* _account = nullptr;
    account_widgets::AccountField* _password = nullptr;
    ProcessButton* _start = nullptr;
    // Pairs an int code with its button, the same kind of code thirdButton() takes.
    QList<QPair<int, QWidget*>> _third;
};
