#include "core/local_auth.h"

#include "generated/s.h"
#include "utils/clock.h"
#include "utils/encrypt.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <qcoro/qcorotask.h>

namespace local_auth_impl {

// "pbkdf2-sha256$<iterations>$<salt, Base64>$<digest, Base64>"
const char* const kRecordScheme = "pbkdf2-sha256";
constexpr int kIterations = 100'000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

int& typeInMemory() {
    static int t = LocalAuthKit::Security_Protect_NONE;
    return t;
}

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

bool& pinUnreadable() {
    static bool unreadable = false;
    return unreadable;
}

// The digits of a PIN as an earlier release kept them; cipher text is never this short.
bool isClearPin(const QString& text) {
    if (text.isEmpty() || text.size() > 12) return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isRecord(const QString& text) { return text.startsWith(QLatin1String(kRecordScheme) + QLatin1Char('$')); }

QString userPinKey() { return KV::_getUserKey(QString::fromLatin1(LocalAuthKit::kPinKey)); }

void storeRecord(const QString& record) { KV::_setString(userPinKey(), record, /*encrypt=*/true); }

} // namespace local_auth_impl

using namespace local_auth_impl;

int LocalAuthKit::init() {
    int type = int(KV::getUserInt(kTypeKey, {.def = Security_Protect_NONE}).value_or(Security_Protect_NONE));
    if (type == Security_Protect_NONE && KV::getUserBool(kBioKey)) type = Security_Protect_BIO;
    typeInMemory() = type;
    getSecurityCode(); // upgrades a PIN of an earlier release
    if (lockOffersSignOutOnly()) qCWarning(lcCore) << "lock is on but its PIN cannot be read; the lock offers sign-out";
    return type;
}

int LocalAuthKit::securityType() { return typeInMemory(); }

bool LocalAuthKit::isNotSet() { return typeInMemory() == Security_Protect_NONE; }

bool LocalAuthKit::needAuth(qint64 lastTime) {
    if (lastTime == -1) return true;
    return Clock::nowMs() - lastTime > Security_Auth_Interval;
}

bool LocalAuthKit::isPinCode(const QString& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool LocalAuthKit::saveSecurityType(int type, const std::optional<QString>& code) {
    if (code && (type == Security_Protect_PIN || type == Security_Protect_PIN_BIO) && !isPinCode(*code)) {
        qCWarning(lcCore) << "lock PIN refused: not four digits";
        return false;
    }
    switch (type) {
    case Security_Protect_PIN:
    case Security_Protect_PIN_BIO:
        KV::saveUserInt(kTypeKey, type);
        if (code) storeRecord(makeSecurityRecord(*code));
        break;
    case Security_Protect_BIO:
        if (!isSecurityBioSupported()) return false;
        KV::saveUserInt(kTypeKey, type);
        break;
    case Security_Protect_NONE:
        KV::saveUserInt(kTypeKey, type);
        KV::removeUser(kPinKey);
        KV::removeUser(kBioKey);
        break;
    default: return false;
    }
    typeInMemory() = type;
    return true;
}

QString LocalAuthKit::makeSecurityRecord(const QString& digits) {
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
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.size() != kDigestBytes) return false;
    const QByteArray actual = digest(digits, salt, iterations);
    return actual.size() == expected.size() &&
           CRYPTO_memcmp(actual.constData(), expected.constData(), expected.size()) == 0;
}

QString LocalAuthKit::getSecurityCode() {
    const QString key = userPinKey();
    pinUnreadable() = false;
    const std::optional<QString> stored = KV::_getString(key);
    if (!stored || stored->isEmpty()) return QString();
    QString plain;
    try {
        plain = KV::_getString(key, /*decrypt=*/true).value_or(QString());
    } catch (const EncryptError& e) {
        if (!isClearPin(*stored)) {
            // Never take cipher text for a PIN: without the key nothing can unlock but signing out.
            pinUnreadable() = true;
            qCWarning(lcCore) << "lock PIN record does not decrypt (settings key lost or value changed):" << e.what();
            return QString();
        }
        plain = *stored; // a PIN kept readable by an earlier release
    }
    if (isRecord(plain)) return plain;
    if (!isClearPin(plain)) {
        pinUnreadable() = true;
        qCWarning(lcCore) << "lock PIN record holds neither a digest nor a PIN";
        return QString();
    }
    // A PIN of an earlier release (readable or merely encrypted): keep its record instead.
    const QString record = makeSecurityRecord(plain);
    storeRecord(record);
    qCInfo(lcCore) << "lock PIN of an earlier release replaced by its digest";
    return record;
}

bool LocalAuthKit::lockOffersSignOutOnly() {
    const int type = typeInMemory();
    if (type != Security_Protect_PIN && type != Security_Protect_PIN_BIO) return false;
    getSecurityCode();
    return pinUnreadable();
}

QCoro::Task<int> LocalAuthKit::showBioAuth(Qt::Alignment gravity) {
    functions::toast(S::of().bio_disabled(), {.gravity = gravity});
    co_return 0;
}

void LocalAuthKit::resetForTest() {
    typeInMemory() = Security_Protect_NONE;
    pinUnreadable() = false;
}
