#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

// The way out of a lock that cannot be passed: signing out resets the lock.
class LocalAuthErrorSheet : public QWidget {
    Q_OBJECT
public:
    // withClose false: laid on the lock page itself, where there is nothing to close.
    explicit LocalAuthErrorSheet(bool withClose = true, QWidget* parent = nullptr);

    QPushButton* logoutButton() const { return _logout; }

    // Opens it as a sheet over the context.
    static void open(const QWidget* context);

private:
    void _clearAndLogOut();

    QPushButton* _logout = nullptr;
    QPushButton* _close = nullptr;
};
