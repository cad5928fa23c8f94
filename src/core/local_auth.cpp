/*
 * Keeps a per-user app lock: one encrypted seal in the settings store holds its type and PIN
 * record, and two function statics mirror them in memory. init() judges the seal, or builds it
 * from an earlier release's keys, and fills the statics. securityType(), isNotSet() and
 * getSecurityCode() answer from those alone, so init() has to run again when the user changes. A
 * PIN is checked by running PBKDF2 over the typed digits with the record's own salt and comparing
 * digests.
 */
#include "core/local_auth.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/encrypt.h"
#include "utils/json_input.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace local_auth_impl {

// "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>"
const char* const kRecordScheme = "pbkdf2-sha256";
// Written into each new record and read back from there by matchesSecurityCode(), so changing it
// leaves stored records usable.
constexpr int kIterations = 100'000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

int& typeInMemory() {
    static int t = LocalAuthKit::Security_Protect_NONE;
    return t;
}

// Gives an empty array when OpenSSL reports a failure; matchesSecurityCode() turns that into a
// mismatch through its size check.
QByteArray digest(const QString& digits, const QByteArray& salt, int iterations) {
    const QByteArray pass = digits.toUtf8();
    QByteArray out(kDigestBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kDigestBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1) {
        return {};
    }
    return out;
}

// The lock as init() or the last save left it for the user of the moment.
QString& pinInMemory() {
    static QString pin;
    return pin;
}

// The digits of a PIN as an earlier release kept them; cipher text is never this short.
bool isClearPin(const QString& text) {
    // Up to 12 digits pass here, while isPinCode() asks exactly four of a new PIN.
    if (text.isEmpty() || text.size() > 12) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isRecord(const QString& text) { return text.startsWith(QLatin1String(kRecordScheme) + QLatin1Char('$')); }

bool isPinType(int type) {
    return type == LocalAuthKit::Security_Protect_PIN || type == LocalAuthKit::Security_Protect_PIN_BIO;
}

// The lock's seal: {"user", "type", "pin"} encrypted and authenticated with the settings store's
// key, under the per-user key. The store marks, beside its key, each user whose lock it sealed;
// a seal that does not open, names another user, or is missing for a marked user is a changed
// lock: it stays locked with no PIN that matches.
const char* const kSealKey = "securityLock";

QString sealMark(const QString& user) { return QStringLiteral("lock sealed:") + user; }

// init() treats these differently: Absent may lead to migration, Changed gives a PIN lock without
// a record, and Ok still needs its fields checked.
enum class Read { Absent, Changed, Ok };

Read readSealed(const QString& key, nlohmann::ordered_json& out) {
    const std::optional<QString> stored = KV::_getString(key);
    if (!stored || stored->isEmpty()) return Read::Absent;
    // Only this release's authenticated form: the counter form of earlier ones is not authenticated.
    if (!Encrypt::isCurrentForm(*stored)) return Read::Changed;
    try {
        const QString plain = KV::_getString(key, /*decrypt=*/true).value_or(QString());
        out = json_input::parse(plain.toUtf8(), "lock seal");
        return out.is_discarded() ? Read::Changed : Read::Ok;
    } catch (const EncryptError& e) {
        qCWarning(lcCore) << "lock seal does not open (settings key lost or value changed):" << e.what();
        return Read::Changed;
    }
}

QString userId() { return Session::userId(); }

void writeSeal(int type, const QString& pin) {
    const nlohmann::ordered_json seal{{"user", userId().toStdString()}, {"type", type}, {"pin", pin.toStdString()}};
    KV::_setString(KV::_getUserKey(QString::fromLatin1(kSealKey)), QString::fromStdString(seal.dump()),
                   /*encrypt=*/true);
    // The mark follows the seal. If the program stopped between the two, init() would find a
    // readable seal and not need the mark; in the other order it would find a marked user without
    // a seal and stay locked.
    Encrypt::addMark(sealMark(userId()));
}

void removeEarlierKeys() {
    KV::removeUser(LocalAuthKit::kTypeKey);
    KV::removeUser(LocalAuthKit::kPinKey);
    KV::removeUser(LocalAuthKit::kBioKey);
}

// The PIN of an earlier release's keys as a record: "" when none is stored or it cannot be read.
QString earlierPinRecord() {
    // Three stored forms are handled: encrypted text that yields a record, encrypted text that
    // yields bare digits, and bare digits stored unencrypted, which fail to decrypt and are used
    // as they are. Digits become a record before they are returned.
    const QString key = KV::_getUserKey(QString::fromLatin1(LocalAuthKit::kPinKey));
    const std::optional<QString> stored = KV::_getString(key);
    if (!stored || stored->isEmpty()) return QString();
    QString plain;
    try {
        plain = KV::_getString(key, /*decrypt=*/true).value_or(QString());
    } catch (const EncryptError& e) {
        if (!isClearPin(*stored)) {
            // Never take cipher text for a PIN: without the key nothing can unlock but signing out.
            qCWarning(lcCore) << "lock PIN of an earlier release does not decrypt:" << e.what();
            return QString();
        }
        plain = *stored; // a PIN kept readable by an earlier release
    }
    if (isRecord(plain)) return plain;
    if (!isClearPin(plain)) {
        qCWarning(lcCore) << "lock PIN of an earlier release holds neither a digest nor a PIN";
        return QString();
    }
    return LocalAuthKit::makeSecurityRecord(plain);
}

// Once per user, before the store marks the user: the lock of an earlier release's keys becomes
// the user's seal and the keys go.
int migrateEarlierLock(QString& pin) {
    // The biometric flag counts only when the type says no lock. An unknown type becomes no lock
    // here, whereas init() turns one found in a seal into a PIN lock: 7 gives -1 here and 2 there.
    int type = int(KV::getUserInt(LocalAuthKit::kTypeKey, {.def = LocalAuthKit::Security_Protect_NONE})
                       .value_or(LocalAuthKit::Security_Protect_NONE));
    if (type == LocalAuthKit::Security_Protect_NONE && KV::getUserBool(LocalAuthKit::kBioKey))
        type = LocalAuthKit::Security_Protect_BIO;
    if (type != LocalAuthKit::Security_Protect_BIO && !isPinType(type)) type = LocalAuthKit::Security_Protect_NONE;
    pin = isPinType(type) ? earlierPinRecord() : QString();
    // Sealing comes before removal, so after an interruption between them the next init() finds
    // the lock in the seal. An unreadable earlier PIN is sealed as an empty string with its type
    // kept.
    writeSeal(type, pin);
    removeEarlierKeys();
    if (type != LocalAuthKit::Security_Protect_NONE) qCInfo(lcCore) << "lock of an earlier release sealed";
    return type;
}

} // namespace local_auth_impl

using namespace local_auth_impl;

int LocalAuthKit::init() {
    nlohmann::ordered_json seal;
    const Read r = readSealed(KV::_getUserKey(QString::fromLatin1(kSealKey)), seal);
    // The starting values are the closed state, a PIN lock with no record; just an accepted seal
    // or the migration replaces them.
    int type = Security_Protect_PIN;
    QString pin;
    // is_object() has to come before value(), which throws on other JSON types. The fallback
    // "\x01" keeps a seal without a user field from matching an empty user id.
    if (r == Read::Ok && seal.is_object() && seal.value("user", std::string("\x01")) == userId().toStdString() &&
        seal.value("type", nlohmann::ordered_json()).is_number_integer() &&
        seal.value("pin", nlohmann::ordered_json()).is_string()) {
        type = seal["type"].get<int>();
        pin = QString::fromStdString(seal["pin"].get<std::string>());
    } else if (r == Read::Absent && !Encrypt::hasMark(sealMark(userId()))) {
        type = migrateEarlierLock(pin);
    } else if (r == Read::Absent) {
        qCWarning(lcCore) << "lock seal removed; the lock stays and offers sign-out";
        removeEarlierKeys();
    } else {
        qCWarning(lcCore) << "lock seal changed; the lock stays and offers sign-out";
    }
    if (type != Security_Protect_NONE && type != Security_Protect_BIO && !isPinType(type)) type = Security_Protect_PIN;
    typeInMemory() = type;
    pinInMemory() = isPinType(type) ? pin : QString();
    if (lockOffersSignOutOnly()) qCWarning(lcCore) << "lock is on but no PIN can open it; the lock offers sign-out";
    return type;
}

// Keeps a seal that opens and names this user, whatever lock it holds; otherwise writes one for no
// lock, which also marks the user. The values in memory stay as they were until init() reads the
// seal.
void LocalAuthKit::signedIn() {
    nlohmann::ordered_json seal;
    if (readSealed(KV::_getUserKey(QString::fromLatin1(kSealKey)), seal) == Read::Ok && seal.is_object() &&
        seal.value("user", std::string("\x01")) == userId().toStdString())
        return;
    writeSeal(Security_Protect_NONE, QString());
    removeEarlierKeys();
}

int LocalAuthKit::securityType() { return typeInMemory(); }

bool LocalAuthKit::isNotSet() { return typeInMemory() == Security_Protect_NONE; }

bool LocalAuthKit::needAuth(qint64 lastTime) {
    if (lastTime == -1) return true;
    // The limit itself is still within the interval: 60,000 ms gives false, 60,001 gives true.
    return Clock::nowMs() - lastTime > Security_Auth_Interval;
}

bool LocalAuthKit::isPinCode(const QString& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool LocalAuthKit::saveSecurityType(int type, const std::optional<QString>& code) {
    if (code && isPinType(type) && !isPinCode(*code)) {
        qCWarning(lcCore) << "lock PIN refused: not four digits";
        return false;
    }
    // Starts from the record in memory, so going from type 2 to 3 without a code keeps the PIN. A
    // code passed with a type that has no PIN is ignored.
    QString pin = pinInMemory();
    switch (type) {
    case Security_Protect_PIN:
    case Security_Protect_PIN_BIO:
        if (code) pin = makeSecurityRecord(*code);
        break;
    case Security_Protect_BIO:
        if (!isSecurityBioSupported()) return false;
        pin.clear();
        break;
    case Security_Protect_NONE: pin.clear(); break;
    default: return false;
    }
    // The store goes first: should writing throw, memory still shows the former lock.
    writeSeal(type, pin);
    removeEarlierKeys();
    typeInMemory() = type;
    pinInMemory() = pin;
    return true;
}

QString LocalAuthKit::makeSecurityRecord(const QString& digits) {
    // The four fields are joined by '$', which Base64 does not use, so splitting gives exactly
    // four parts. With 16 salt bytes and 32 digest bytes they take 13, 6, 24 and 44 characters, 90
    // with the separators.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray d = digest(digits, salt, kIterations);
    return QStringList{QString::fromLatin1(kRecordScheme), QString::number(kIterations),
                       QString::fromLatin1(salt.toBase64()), QString::fromLatin1(d.toBase64())}
        .join(QLatin1Char('$'));
}

bool LocalAuthKit::matchesSecurityCode(const QString& record, const QString& digits) {
    if (!isRecord(record) || digits.isEmpty()) return false;
    const QStringList parts = record.split(QLatin1Char('$'));
    if (parts.size() != 4) return false;
    bool ok = false;
    // The count comes from the record; the upper bound keeps a damaged record from occupying the
    // thread for very long.
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kDigestBytes) return false;
    const QByteArray actual = digest(digits, salt, iterations);
    // The size test catches the empty result of a failed derivation and must stay in front of the
    // comparison, which reads 32 bytes from both sides. CRYPTO_memcmp takes the same time wherever
    // the first difference lies.
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), expected.size()) == 0;
}

QCoro::Task<bool> LocalAuthKit::matchesSecurityCodeOnWorker(QString record, QString digits) {
    // QPromise can only be moved, so a shared pointer lets the pool's task hold it until the
    // result is delivered.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, record = std::move(record), digits = std::move(digits)] {
        promise->addResult(matchesSecurityCode(record, digits));
        promise->finish();
    });
    co_return co_await future;
}

QString LocalAuthKit::getSecurityCode() { return isRecord(pinInMemory()) ? pinInMemory() : QString(); }

bool LocalAuthKit::lockOffersSignOutOnly() { return isPinType(typeInMemory()) && getSecurityCode().isEmpty(); }

void LocalAuthKit::storeTypeForTest(int type) {
    writeSeal(type, pinInMemory());
    typeInMemory() = type;
}

QCoro::Task<int> LocalAuthKit::showBioAuth(Qt::Alignment gravity) {
    functions::toast(S::of().bio_disabled(), {.gravity = gravity});
    co_return 0;
}

void LocalAuthKit::resetForTest() {
    // Memory alone is reset; the stored seal and mark stay, and init() would read them again.
    typeInMemory() = Security_Protect_NONE;
    pinInMemory().clear();
}
