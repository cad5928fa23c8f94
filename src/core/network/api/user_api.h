#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

// Per-user settings that the server keeps (the profile update belongs to the account calls).
class UserAPI {
public:
    using Json = nlohmann::ordered_json;
    QCoro::Task<APIResult> updateConfig(const QString& uid, const Json& settings);
};
