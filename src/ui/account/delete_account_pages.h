#pragma once

#include "ui/base/base_state.h"

namespace account_widgets {
class AccountField;
} // namespace account_widgets
class ProcessButton;
class WeChatAuthHelper;
class WeiboAuthHelper;
class WeChatAuthPlugin;
namespace QCoro {
template <typename T>
class Task;
}

// The risks of deleting the account, then the proof of ownership.
class DeleteAccoutnStep1 : public BasePage {
    Q_OBJECT
public:
    explicit DeleteAccoutnStep1(QWidget* parent = nullptr);
    void next();
};

// Deletion by password (phone and e-mail accounts).
class DeleteAccountByPwd : public BasePage {
    Q_OBJECT
public:
    explicit DeleteAccountByPwd(QWidget* parent = nullptr);
    account_widgets::AccountField* passwordField() const { return _password; }

private:
    void _verify(const QString& text);
    void _gotoDelete();
    account_widgets::AccountField* _password = nullptr;
    ProcessButton* _button = nullptr;
    bool _enabled = false;
};

// Deletion by a fresh outside authorisation (WeChat and Weibo here; the others are told why not).
class DeleteAccountByAuth : public BasePage {
    Q_OBJECT
public:
    explicit DeleteAccountByAuth(WeChatAuthPlugin* plugin = nullptr, QWidget* parent = nullptr);
    ~DeleteAccountByAuth() override;
    void _gotoDelete();

private:
    void _deleteBy(QCoro::Task<bool> deletion);
    WeChatAuthHelper* _weChat = nullptr;
    WeiboAuthHelper* _weibo = nullptr;
    ProcessButton* _button = nullptr;
};
