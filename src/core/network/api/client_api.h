#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Start-up configuration, the home-page activity and the error log.
class ClientAPI {
public:
    using Json = nlohmann::ordered_json;

    // configVersion none sends -1; "newinstall" 1 only on a first start. Read APIResult.json.
    QCoro::Task<APIResult> init(const QString& uid, std::optional<qint64> configVersion, bool firstStart);
    // Every refusal by the server is taken quietly: no message, no sign-out.
    QCoro::Task<APIResult> homeActivity(const QString& uid); // HomeActivity
    // "uid" only while a user is signed in, last. Read "enable" from APIResult.json.
    QCoro::Task<APIResult> uploadLog(const QString& tag, const QString& text, const Json& values = Json::object());
};
