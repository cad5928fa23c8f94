/*
 * Builds handlers for errors of code 8888, whose message is itself JSON with an inner "code" and
 * "msg".
 */
#include "core/network/api_request_helper.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <nlohmann/json.hpp>

namespace api_request_helper {

OnRequestError buildOnRequestErrorMultiple(QList<ErrorPair> pairs) {
    // The handler owns its pairs, so it can outlive this call. With a pair for 12, the message
    // {"code":12,"msg":"Full"} calls that pair's callback with "Full" and returns true; false
    // leaves the error to the caller.
    return [pairs = std::move(pairs)](int ec, const std::optional<QString>& em) {
        if (ec != 8888) return false;
        int code = 0;
        std::optional<QString> msg;
        const QByteArray bytes = em ? em->toUtf8() : QByteArray();
        auto j = json_input::parse(bytes, "nested error message");
        if (j.is_object()) {
            auto c = j.find("code");
            if (c != j.end() && c->is_number_integer()) code = int(c->get<qint64>());
            auto m = j.find("msg");
            if (m != j.end() && m->is_string()) msg = QString::fromStdString(m->get<std::string>());
        } else {
            qCCritical(lcNet) << "nested error message of code 8888 cannot be read";
        }
        for (const ErrorPair& p : pairs) {
            // The first match wins. Pairs without a code are skipped, and nothing matches without
            // a text "msg".
            if (p.first && *p.first == code && msg) {
                // A matching pair with no callback still counts as handled.
                if (p.second) p.second(*msg);
                return true;
            }
        }
        return false;
    };
}

OnRequestError buildOnRequestErrorWithExtraMsg(int code, std::function<void(const QString& msg)> callback) {
    return buildOnRequestErrorMultiple({ErrorPair{code, std::move(callback)}});
}

} // namespace api_request_helper
