#pragma once

#include <QtCore/QString>
#include <QtCore/Qt>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The local lock of the signed-in user (or of nobody): its type and the PIN record. The PIN is
// kept only as a record of a random salt and a PBKDF2 digest of salt and digits, encrypted in
// the settings store; the digits themselves are never stored.
class LocalAuthKit {
public:
    static constexpr int Security_Protect_NONE = -1; // no lock
    static constexpr int Security_Protect_BIO = 1;
    static constexpr int Security_Protect_PIN = 2;
    static constexpr int Security_Protect_PIN_BIO = 3;
    static constexpr qint64 Security_Auth_Interval = 60'000; // ms

    static inline const char* const kTypeKey = "securityProtect";
    static inline const char* const kPinKey = "securityPinCode";
    static inline const char* const kBioKey = "isBioAuthOpen";

    // Reads the lock type of whoever is signed in now; a PIN stored by an earlier release in
    // readable form is replaced by its record here.
    static int init();
    static int securityType();
    static bool isNotSet();
    // Whether more than Security_Auth_Interval ms have passed since lastTime; always for -1.
    static bool needAuth(qint64 lastTime);

    // Keys are resolved for the user signed in at the moment of the call. Gives false when
    // nothing changed (type 1 without biometrics, unknown types, a code that is not four digits).
    static bool saveSecurityType(int type, const std::optional<QString>& code = std::nullopt);

    // The stored PIN record, "" when none is stored or it cannot be read (a lost settings key).
    static QString getSecurityCode();
    // A PIN lock whose record cannot be read: no PIN unlocks it, the lock page offers only
    // signing out (which sets the type to -1).
    static bool lockOffersSignOutOnly();
    // Whether the digits match the record (false for an empty or unreadable record).
    static bool matchesSecurityCode(const QString& record, const QString& digits);
    static bool checkSecurityCode(const QString& digits) { return matchesSecurityCode(getSecurityCode(), digits); }
    // A new record with a fresh salt.
    static QString makeSecurityRecord(const QString& digits);

    // Exactly four ASCII digits.
    static bool isPinCode(const QString& code);

    static bool isSecurityBioSupported() { return false; }
    // 1 verified, -1 failed, 0 unavailable. On this platform: a toast, then 0.
    static QCoro::Task<int> showBioAuth(Qt::Alignment gravity = Qt::AlignTop | Qt::AlignHCenter);

    static void resetForTest();
};
