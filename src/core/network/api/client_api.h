#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

// Server calls of the client itself.
class ClientAPI {
public:
    using Json = nlohmann::ordered_json;

    // client/log: "did" the tag, "v" the text when not empty, "json" the values when there are
    // any, "uid" while a user is signed in. The answer's "enable" is in APIResult::json.
    QCoro::Task<APIResult> uploadLog(const QString& tag, const QString& value = {},
                                     const std::optional<Json>& params = std::nullopt);
};
