#pragma once

#include "ui/account/account_info_logic.h"
#include "ui/base/base_state.h"

#include <optional>

class QVBoxLayout;
class QStackedLayout;
class WeChatAuthHelper;
class WeChatAuthPlugin;

// The signed-in user's profile: avatar, nickname, registration, bindings, devices, sign-out and
// account deletion.
class AccountInfoPage : public BasePage, public IAccountInfoView {
    Q_OBJECT
public:
    static constexpr int kReadyMs = 250;
    explicit AccountInfoPage(WeChatAuthPlugin* plugin = nullptr, QWidget* parent = nullptr);
    ~AccountInfoPage() override;

    bool ready() const { return _ready; }
    // Skips the 250 ms wait (tests and screenshots).
    void setReadyNow();
    // Tests: a longer wait for pages opened from now on, so the placeholder can be looked at on a
    // slow machine; none goes back to kReadyMs.
    static void setReadyDelayForTest(std::optional<int> ms);

    void rebuild() override;
    void close() override;
    void showAlreadyBound(const QString& message) override;

    void _onBindClicked(int type);
    void _logoutAsked();
    void _deleteAccount();
    void _editName();

protected:
    void onStart() override;

private:
    QWidget* buildBody();

    AccountInfoLogic* _logic;
    WeChatAuthPlugin* _plugin;
    WeChatAuthHelper* _weChat = nullptr;
    bool _ready = false;
    QStackedLayout* _frame = nullptr; // the empty page until ready, then the page
    QWidget* _placeholder = nullptr;
    QStackedLayout* _stack = nullptr;
    QWidget* _body = nullptr;
    QWidget* _avatar = nullptr;
};
