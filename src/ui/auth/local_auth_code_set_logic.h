#pragma once

#include <QtCore/QString>
#include <functional>

// The set-up's view: the step title, the error line and the marks of the current entry.
class ILocalAuthCodeSetView {
public:
    virtual ~ILocalAuthCodeSetView() = default;
    virtual void showStep(int step, int filled, bool error) = 0;
};

// Choosing the PIN by typing it twice. The first entry is kept in step 2; a second entry that
// differs is cleared and the error line stays for the rest of the set-up.
class LocalAuthCodeSetLogic {
public:
    static constexpr int kDigits = 4;

    LocalAuthCodeSetLogic(ILocalAuthCodeSetView* view, std::function<void(const QString&)> onCompleted);
    ~LocalAuthCodeSetLogic();

    // A key of the pad: one digit as text; anything else is ignored.
    void onKey(const QString& digit);

    int filled() const { return int((_step == 1 ? _first : _second).size()); }

    // What the lock option sheet does with the chosen PIN: the type 3 when the biometric lock
    // was on, else 2, stored with a new record; the toast; false when it was refused.
    static bool storeChosenPin(const QString& pin);

private:
    void render();

    ILocalAuthCodeSetView* _view;
    std::function<void(const QString&)> _onCompleted;
    int _step = 1;
    QString _first;
    QString _second;
    bool _error = false;
    bool _completed = false;
};
