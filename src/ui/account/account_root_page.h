#pragma once

#include "ui/base/base_state.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

// The account-upgrade notice: a signed-in user without a usable token signs in again.
class TokenRefreshCompatWidget : public QWidget {
    Q_OBJECT
public:
    explicit TokenRefreshCompatWidget(QWidget* parent = nullptr);
};

// The header of the menu for a signed-in user: avatar, name and days of use; a tap (or Enter or
// Space) opens the profile.
class LeftSideHeaderPC : public ZVTapRow {
    Q_OBJECT
public:
    explicit LeftSideHeaderPC(QWidget* parent = nullptr);
};

// The root page until the home page exists: the welcome card while signed out, the upgrade
// notice while the token needs a refresh, else the profile header. Rebuilt on every sign-in
// change and profile refresh.
class AccountRootPage : public BasePage {
    Q_OBJECT
public:
    explicit AccountRootPage(QWidget* parent = nullptr);
    void rebuild();
    QWidget* content() const { return _content; }
    std::optional<Handlers> initEventBus() override;

private:
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
};
