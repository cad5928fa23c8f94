#pragma once

#include <QtWidgets/QWidget>

class QVBoxLayout;

// The account-upgrade notice: a signed-in user without a usable token signs in again.
class TokenRefreshCompatWidget : public QWidget {
    Q_OBJECT
public:
    explicit TokenRefreshCompatWidget(QWidget* parent = nullptr);
};

// The header of the menu for a signed-in user: avatar, name and days of use; a tap opens the
// profile.
class LeftSideHeaderPC : public QWidget {
    Q_OBJECT
public:
    explicit LeftSideHeaderPC(QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The root page until the home page exists: the welcome card while signed out, the upgrade
// notice while the token needs a refresh, else the profile header. Rebuilt on every sign-in
// change and profile refresh.
class AccountRootPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountRootPage(QWidget* parent = nullptr);
    ~AccountRootPage() override;
    void rebuild();
    QWidget* content() const { return _content; }

private:
    QVBoxLayout* _layout = nullptr;
    QWidget* _content = nullptr;
    quint64 _changeToken = 0;
    quint64 _refreshToken = 0;
};
