#pragma once

#include <QtCore/QString>
#include <optional>

// Request signatures: "Reqidv2" and "Tok". The salts and constants come from the configuration
// document ("signing.*"); a build number that is not an integer gives no request id.
namespace security {

std::optional<QString> buildRequestId(const QString& versionCode, const QString& packageName, const QString& module,
                                      const QString& action, qint64 nowMs);
QString buildRequestToken(const QString& requestId, const QString& module, const QString& action);
QString _encreqid(const QString& requestId);

QString md5Hex(const QString& text);

} // namespace security
