#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/Qt>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

// What the lock page shows for a lock type.
enum class LockContent {
    None,        // no lock: nothing
    Bio,         // the biometric panel
    Code,        // the PIN pad
    CodeWithBio, // the PIN pad with the biometric check offered
    SignOutOnly, // a PIN lock whose record cannot be read: only the way out
};

class LocalAuthPageLogic {
public:
    // The content for the lock type held by LocalAuthKit now.
    static LockContent content();
    static LockContent contentFor(int type, bool pinUnreadable);
};

// The PIN pad's view: the number of filled marks and whether the error title shows.
class IAuthPanelCodeView {
public:
    virtual ~IAuthPanelCodeView() = default;
    virtual void showEntry(int filled, bool error) = 0;
};

// Digit entry of the lock: four digits are checked against the stored record on a worker thread
// (keys are ignored meanwhile); a wrong entry is cleared and the error stays until the panel is
// built anew; after a match nothing more is taken. No limit on tries and no waiting between them.
class AuthPanelCodeLogic {
public:
    static constexpr int kDigits = 4;

    // record: the stored PIN record, read when the panel starts.
    AuthPanelCodeLogic(IAuthPanelCodeView* view, QString record, std::function<void(bool)> callback);

    void onTapNumber(int digit);
    void onDelete();
    // A key event of the keypad area: true when it was used. Only presses and auto-repeats come here.
    bool onKeyPressed(int key, const QString& label);

    int filled() const { return int(_entered.size()); }
    bool error() const { return _error; }
    bool finished() const { return _finished; }
    // Four digits are being checked.
    bool checking() const { return _checking; }

private:
    static QCoro::Task<void> check(std::weak_ptr<int> alive, AuthPanelCodeLogic* self, QString record, QString digits);
    void checked(bool match);
    void render();

    IAuthPanelCodeView* _view;
    QString _record;
    std::function<void(bool)> _callback;
    QString _entered;
    bool _error = false;
    bool _finished = false;
    bool _checking = false;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// The biometric check of both panels: the check, the failure toast at the panel's place, then
// the callback with whether it verified.
class AuthBioCheck {
public:
    static constexpr int kAutoStartMs = 200;

    enum class Place { BioPanel, CodePanel };
    static QCoro::Task<void> checkBioAuth(Place place, std::function<void(bool)> callback);
};

// The error sheet's way out: no lock, then signed out.
class LocalAuthErrorLogic {
public:
    static void clearAndLogOut();
};
