#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Per-user settings that the server keeps, and the profile update.
class UserAPI {
public:
    using Json = nlohmann::ordered_json;
    QCoro::Task<APIResult> updateConfig(const QString& uid, const Json& settings);
    // v: {"name"} and/or {"avatar"}, only those given, the name first.
    static Json buildUpdateValues(const std::optional<QString>& name, const std::optional<QString>& avatar);
    QCoro::Task<APIResult> updateInfo(const QString& uid, const Json& values);
};
