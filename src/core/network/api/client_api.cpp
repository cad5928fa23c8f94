/*
 * Builds three requests as CommonRequest objects: fill in the fields, then post. Only the home
 * activity gets a parser; the other two leave their answer as raw JSON for the caller to read.
 */
#include "core/network/api/client_api.h"

#include "utils/session.h"

#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"
#include "core/network/request_environment.h"

QCoro::Task<APIResult> ClientAPI::init(const QString& uid, std::optional<qint64> configVersion, bool firstStart) {
    CommonRequest r("client", "init");
    r.userId(uid).value(configVersion.value_or(-1));
    if (firstStart) r.param("newinstall", 1);
    return r.post();
}

QCoro::Task<APIResult> ClientAPI::homeActivity(const QString& uid) {
    CommonRequest r("active", "home");
    r.userId(uid);
    // Returning true marks the refusal as handled, whatever its code or message.
    r.onRequestError = [](int, const std::optional<QString>&) { return true; };
    return r.withParser(std::make_shared<HomeActivityParser>()).post();
}

QCoro::Task<APIResult> ClientAPI::uploadLog(const QString& tag, const QString& text, const Json& values) {
    CommonRequest r("client", "log");
    r.dataId(tag);
    if (!text.isEmpty()) r.value(text);
    if (values.is_object() && !values.empty()) r.param("json", values);
    const auto& env = RequestEnvironment::instance();
    // env.token is a callable that may be unset, so it is tested before the call. Without a token
    // or a user id the log still goes out, just without "uid".
    const QString token = env.token ? env.token() : QString();
    const QString user = Session::userId();
    if (!token.isEmpty() && !user.isEmpty()) r.userId(user);
    return r.post();
}
