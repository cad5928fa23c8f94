/*
 * Sends a user's settings and profile changes; the caller makes the profile values with
 * buildUpdateValues and passes them to updateInfo.
 */
#include "core/network/api/user_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/abs_parser.h"

QCoro::Task<APIResult> UserAPI::updateConfig(const QString& uid, const Json& settings) {
    return CommonRequest("user", "updateconfig").userId(uid).value(settings).post();
}

// None leaves a key out, while an empty text is sent as a value. With neither given the result is
// {}, not null.
UserAPI::Json UserAPI::buildUpdateValues(const std::optional<QString>& name, const std::optional<QString>& avatar) {
    Json v = Json::object();
    if (name) v["name"] = name->toStdString();
    if (avatar) v["avatar"] = avatar->toStdString();
    return v;
}

QCoro::Task<APIResult> UserAPI::updateInfo(const QString& uid, const Json& values) {
    return CommonRequest("user", "update").userId(uid).value(values).withParser(std::make_shared<EmptyParser>()).post();
}
