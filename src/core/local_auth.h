#pragma once

#include <QtCore/QString>
#include <QtCore/Qt>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The local lock of the signed-in user (or of nobody): its type and the PIN record. The PIN is
// kept only as a record of a random salt and a PBKDF2 digest of salt and digits; the digits are
// never stored. Type and record lie together in one seal per user, encrypted and authenticated
// with the settings store's key and naming its user, and a sealed list names the users that have
// one. A seal that was changed, copied from another user or removed fails closed: a PIN lock that
// no PIN opens, whose only way out is signing out.
class LocalAuthKit {
public:
    static constexpr int Security_Protect_NONE = -1; // no lock
    static constexpr int Security_Protect_BIO = 1;
    static constexpr int Security_Protect_PIN = 2;
    static constexpr int Security_Protect_PIN_BIO = 3;
    static constexpr qint64 Security_Auth_Interval = 60'000; // ms

    // The keys of an earlier release, read once per user into the seal and then removed.
    static inline const char* const kTypeKey = "securityProtect";
    static inline const char* const kPinKey = "securityPinCode";
    static inline const char* const kBioKey = "isBioAuthOpen";

    // Reads the lock of whoever is signed in now. A user the store has not marked yet gets the
    // lock of the earlier release's keys once (a PIN kept in readable form becomes its record).
    static int init();
    // A user who has just signed in: a seal lost or no longer readable (the settings file or its
    // key gone) becomes no lock, as signing out would have left it.
    static void signedIn();
    static int securityType();
    static bool isNotSet();
    // Whether more than Security_Auth_Interval ms have passed since lastTime; always for -1.
    static bool needAuth(qint64 lastTime);

    // Keys are resolved for the user signed in at the moment of the call. Gives false when
    // nothing changed (type 1 without biometrics, unknown types, a code that is not four digits).
    static bool saveSecurityType(int type, const std::optional<QString>& code = std::nullopt);

    // The PIN record of the lock, "" when none is stored or it cannot be read (a lost settings
    // key, a changed seal).
    static QString getSecurityCode();
    // A PIN lock without a record: no PIN unlocks it, the lock page offers only signing out (which
    // sets the type to -1).
    static bool lockOffersSignOutOnly();
    // Whether the digits match the record (false for an empty or unreadable record).
    static bool matchesSecurityCode(const QString& record, const QString& digits);
    // The same on a thread of the pool: a PBKDF2 of 100,000 rounds never holds the window's thread.
    static QCoro::Task<bool> matchesSecurityCodeOnWorker(QString record, QString digits);
    static bool checkSecurityCode(const QString& digits) { return matchesSecurityCode(getSecurityCode(), digits); }
    // A new record with a fresh salt.
    static QString makeSecurityRecord(const QString& digits);

    // Exactly four ASCII digits.
    static bool isPinCode(const QString& code);

    static bool isSecurityBioSupported() { return false; }
    // 1 verified, -1 failed, 0 unavailable. On this platform: a toast, then 0.
    static QCoro::Task<int> showBioAuth(Qt::Alignment gravity = Qt::AlignTop | Qt::AlignHCenter);

    static void resetForTest();
    // Seals another type with the PIN record of the moment (type 1, which no save here takes).
    static void storeTypeForTest(int type);
};
