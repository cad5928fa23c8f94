#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class AuthCodeMarks;
class LocalAuthCodeSetLogic;
class PinCodePanel;
class QLabel;

namespace QCoro {
template <typename T>
class Task;
}

// Choosing the lock's PIN by typing it twice on the pad; calls back once with the four digits.
// The caller closes whatever holds it.
class LocalAuthCodeSetWidget : public QWidget {
    Q_OBJECT
public:
    explicit LocalAuthCodeSetWidget(std::function<void(const QString&)> onCompleted, QWidget* parent = nullptr);
    ~LocalAuthCodeSetWidget() override;

    QLabel* stepLabel() const { return _step; }
    QLabel* errorLabel() const { return _error; }
    AuthCodeMarks* marks() const { return _marks; }

private:
    class View;
    std::unique_ptr<View> _view;
    std::unique_ptr<LocalAuthCodeSetLogic> _logic;
    QLabel* _step = nullptr;
    QLabel* _error = nullptr;
    AuthCodeMarks* _marks = nullptr;
    PinCodePanel* _pad = nullptr;
};

// The PIN set-up in a sheet, as the lock option sheet of the settings opens it: on completion the
// sheet closes and the PIN lock is stored (type 3 when the biometric lock was on, else 2) with the
// toast. Completes with whether a PIN was stored.
QCoro::Task<bool> startPinCodeSetup(const QWidget* context);
