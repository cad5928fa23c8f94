/*
 * Turns an answer body into an APIResult and reports calls that failed. _parseAPIResponse checks
 * the envelope step by step; a failed check leaves through formatFailure, which reports a Format
 * failure to _onRequestError and gives code -1. A readable envelope is then tried in a fixed
 * order: success, the request's own error hook, the nested code 8888, and last a plain toast.
 * Toasts, sign-out and the peak period come from hooks in RequestEnvironment, which are tested
 * before they are called.
 */
#include "core/network/api_response.h"
#include "utils/json_input.h"

#include "core/network/abs_request.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/request_environment.h"
#include "generated/s.h"
#include "utils/log_categories.h"

#include <QtCore/QVariantMap>
#include <cmath>
#include <limits>

namespace api_response_impl {

using Json = nlohmann::ordered_json;

// Does nothing without a hook or with an empty text, so callers may pass a message unchecked.
void toast(const QString& text, bool isError) {
    const auto& t = RequestEnvironment::instance().toast;
    if (t && !text.isEmpty()) t(text, isError);
}

// The status passed on is a fixed 200, whatever 2xx status the answer carried.
APIResult formatFailure(const AbsRequest& request, const QString& message) {
    api_response::_onRequestError(RequestFailure{RequestFailure::Format, {}, 200, message}, request);
    return APIResult({}, -1);
}

std::optional<QString> textOf(const Json& j) {
    if (j.is_string()) return QString::fromStdString(j.get<std::string>());
    return std::nullopt;
}

// The envelope code: an integer, or a double holding exactly a whole number, within int.
std::optional<int> codeOf(const Json& j) {
    // The int bounds are held as qint64 so that the comparison happens before the value is
    // narrowed.
    constexpr qint64 lo = std::numeric_limits<int>::min();
    constexpr qint64 hi = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer is true for it as well, and a value above the
    // qint64 range would wrap: 2^64-1 would read as -1.
    if (j.is_number_unsigned()) {
        const quint64 u = j.get<quint64>();
        return u <= quint64(hi) ? std::optional<int>(int(u)) : std::nullopt;
    }
    if (j.is_number_integer()) {
        const qint64 i = j.get<qint64>();
        return i >= lo && i <= hi ? std::optional<int>(int(i)) : std::nullopt;
    }
    // The caller has already checked that this is a number, so a double is left: 200.0 gives 200,
    // 200.5 gives none.
    const double d = j.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(lo) || d > double(hi)) return std::nullopt;
    return int(d);
}

} // namespace api_response_impl

using namespace api_response_impl;

APIResult api_response::_parseAPIResponse(const QByteArray& body, const AbsRequest& request) {
    Json env = json_input::parse(body, "server answer");
    if (env.is_discarded()) return formatFailure(request, QStringLiteral("the answer is not JSON"));
    if (!env.is_object()) return formatFailure(request, QStringLiteral("the answer is not a JSON object"));

    auto ecIt = env.find("ec");
    if (ecIt == env.end() || !ecIt->is_number())
        return formatFailure(request, QStringLiteral("the answer has no code"));
    const std::optional<int> code = codeOf(*ecIt);
    if (!code) return formatFailure(request, QStringLiteral("the answer's code is not a whole number in range"));
    const int ec = *code;
    // A message that is not a string counts as missing.
    const std::optional<QString> em = env.contains("em") ? textOf(env["em"]) : std::nullopt;

    if (ec == 200) {
        if (em && !em->isEmpty() && !request.silent) toast(*em, false);
        const Json* data = nullptr;
        auto dataIt = env.find("data");
        if (dataIt != env.end() && !dataIt->is_null()) data = &*dataIt;
        // With dataKey "user" and data {"user": {...}} the parser gets the inner object. When the
        // key is absent it gets the whole data instead, and nullptr when data is missing or null.
        const Json* handed = data;
        if (request.parser && request.parser->dataKey && !request.parser->dataKey->isEmpty() && data &&
            data->is_object()) {
            auto keyIt = data->find(request.parser->dataKey->toStdString());
            if (keyIt != data->end()) handed = &*keyIt;
        }
        QVariant parsed;
        // A parser reports an unreadable record by throwing; the call then ends with -1 although
        // the envelope said 200. Without a parser the result's data stays an invalid QVariant.
        try {
            if (request.parser) parsed = request.parser->parseFromJson(handed);
        } catch (const ParseError& e) {
            return formatFailure(request, QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            return formatFailure(request, QString::fromUtf8(e.what()));
        }
        std::optional<Json> json;
        // The move must come after parsing, since handed points into env. Data that is not an
        // object leaves json empty, and with it hasmore.
        if (data && data->is_object()) json = std::move(*dataIt); // env is not read after this

        return APIResult(parsed, 200, json);
    }

    // A hook that returns true ends the handling here, before the sign-out and any toast; false
    // lets the steps below run.
    if (request.onRequestError && request.onRequestError(ec, em)) return APIResult(QVariantMap(), ec);

    if (ec == 8888) {
        const QByteArray msgBytes = em ? em->toUtf8() : QByteArray();
        Json nested = json_input::parse(msgBytes, "nested error message");
        // A message that is present but not JSON is a format failure; an absent one just ends with
        // code 8888 and no toast.
        if (em && nested.is_discarded())
            return formatFailure(request, QStringLiteral("code 8888 without a readable message"));
        if (nested.is_object()) {
            auto code = nested.find("code");
            // The type is tested before get, which throws on a string, so a code written as
            // "40005" does not sign the user out.
            if (code != nested.end() && code->is_number_integer() && code->get<qint64>() == 40005) {
                qCWarning(lcNet) << "the server ended the sign-in; signing out";
                const auto& out = RequestEnvironment::instance().forceSignOut;
                if (out) out();
            }
            auto msg = nested.find("msg");
            // This toast is shown for silent requests too.
            if (msg != nested.end() && msg->is_string()) toast(QString::fromStdString(msg->get<std::string>()), true);
        }
        return APIResult(QVariantMap(), ec);
    }

    if (!request.silent) toast(em && !em->isEmpty() ? *em : S::of().network_error_retry(), true);
    return APIResult(QVariantMap(), ec);
}

// Of the four kinds only Other heeds request.silent, and each one reaches the log line, with or
// without a toast.
void api_response::_onRequestError(const RequestFailure& f, const AbsRequest& request) {
    const S& s = S::of();
    const QString status = f.httpStatus > 0 ? QString::number(f.httpStatus) : QStringLiteral("null");
    switch (f.kind) {
    case RequestFailure::Timeout: {
        const auto& peak = RequestEnvironment::instance().inPeakPeriod;
        // Time-outs are kept from the user during the peak period; without the hook it counts as
        // not peak. With no answer the text ends in "(type=receiveTimeout) HTTP=null".
        if (!(peak && peak())) {
            toast(s.network_error_timeout() + "(type=" + f.timeoutKind + ") HTTP=" + status, true);
        }
        break;
    }
    case RequestFailure::BadResponse:
        toast(s.network_error_common() + ": (type=" + (f.message.isEmpty() ? QStringLiteral("null") : f.message) +
                  ") HTTP=" + status,
              true);
        break;
    case RequestFailure::Format: toast(s.network_error_common() + ": " + f.message, true); break;
    case RequestFailure::Other:
        if (!request.silent) toast(s.network_error_connection(), true);
        break;
    }
    // Path and kind only: header values, bodies and tokens never reach the log.
    qCWarning(lcNet).noquote() << "request" << request._pathText() << "failed:" << int(f.kind) << "HTTP" << status
                               << f.message;
}
