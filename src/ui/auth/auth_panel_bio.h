#pragma once

#include <QtWidgets/QWidget>
#include <functional>

class QPushButton;

// The lock's biometric panel: the hint, "Retry Verification" and the way out. The check starts by
// itself shortly after the panel is shown.
class AuthPanelBio : public QWidget {
    Q_OBJECT
public:
    explicit AuthPanelBio(std::function<void(bool)> callback, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void checkBioAuth();

    std::function<void(bool)> _callback;
    QPushButton* _retry = nullptr;
    QPushButton* _failed = nullptr;
    bool _started = false;
};
