/*
 * Computes the MD5 signatures of a request. buildRequestId comes first, as its result feeds both
 * _encreqid and buildRequestToken. The pieces are joined without separators, so their order is
 * part of the signature.
 */
#include "core/network/security.h"

#include "utils/app_config.h"
#include "utils/log_categories.h"

#include <QtCore/QCryptographicHash>

namespace security {

QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<QString> buildRequestId(const QString& versionCode, const QString& packageName, const QString& module,
                                      const QString& action, qint64 nowMs) {
    bool ok = false;
    const qint64 code = versionCode.toLongLong(&ok);
    if (!ok) return std::nullopt;
    const qint64 constant = AppConfig::integer("signing.reqid_const");
    const QString salt = AppConfig::string("signing.reqid_salt");
    qint64 sum = 0;
    // The numbers are added, not joined: time 1000, code 25 and constant 5 put "1030" into the
    // hashed text. Both additions are checked because signed overflow is undefined.
    if (__builtin_add_overflow(nowMs, code, &sum) || __builtin_add_overflow(sum, constant, &sum)) {
        qCWarning(lcNet) << "request id: the build number is out of range";
        return std::nullopt;
    }
    return md5Hex(packageName + QString::number(sum) + module + action + salt);
}

QString _encreqid(const QString& requestId) { return md5Hex(requestId + AppConfig::string("signing.encreqid_salt")); }

QString buildRequestToken(const QString& requestId, const QString& module, const QString& action) {
    // The request id enters twice, once plain and once hashed with its own salt.
    return md5Hex(requestId + AppConfig::string("signing.tok_const") + module + _encreqid(requestId) + action);
}

} // namespace security
