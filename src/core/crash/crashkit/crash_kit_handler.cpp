/*
 * Lays a caught error out as a plain-text log and posts it to the server's client log. handle
 * filters the report and builds the text, then uploadCrash starts a detached task and returns
 * without waiting for it. That task ends in _upload, which masks the held token and the signing
 * values, sends, and reads the reply. The reply can also change a setting, because its "enable"
 * value is passed on to ApiConfigs::updateCrashKit.
 */
#include "core/crash/crashkit/crash_kit_handler.h"
#include "utils/json_input.h"

#include "core/api_configs.h"
#include "core/crash/app_error_white_list.h"
#include "core/network/api/client_api.h"
#include "core/network/request_environment.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

namespace crash_kit_handler_impl {

const QString kCrLf = QStringLiteral("\r\n");

QString formatLocalTime(const QDateTime& t) {
    QString s = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    return s;
}

QString valueText(const QVariant& v) { return v.toString(); }

// Writes one line per pair in list order, with a leading space: the pair version and 4.3.6 gives "
// version: 4.3.6" and a CRLF.
void appendParams(QString& out, const CrashReport::Params& params) {
    for (const auto& [key, value] : params)
        out += QStringLiteral(" ") + key + QStringLiteral(": ") + valueText(value) + kCrLf;
}

// Catches what the upload throws itself: a failure handed back to the crash catcher would be
// uploaded again.
QCoro::Task<void> sendDetached(QString text) {
    try {
        // The text is this coroutine's own parameter, so it outlives the caller's string while the
        // upload is suspended.
        co_await CrashKitHandler::_upload(QStringLiteral("AppErrorLog"), std::move(text), std::nullopt);
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "crash report not sent:" << e.what();
    }
}

// Texts that must never leave the program: the signing values of the configuration.
QStringList signingSecrets() {
    QStringList out;
    if (const auto* signing = AppConfig::find("signing"); signing && signing->is_object()) {
        for (const auto& [key, value] : signing->items()) {
            QString text;
            if (value.is_string())
                text = QString::fromStdString(value.get<std::string>());
            else if (value.is_number_integer())
                text = QString::number(value.get<qint64>());
            // Short values are left out because maskSecrets replaces them wherever they occur: a
            // value of 12 would blank out parts of times, offsets and line numbers.
            if (text.size() >= 4) out << text;
        }
    }
    return out;
}

} // namespace crash_kit_handler_impl

// True means the report was dealt with, not that it was sent: a switched-off crash kit, a
// white-listed error and a missing stack trace give true as well.
bool CrashKitHandler::handle(const CrashReport& report) {
    using namespace crash_kit_handler_impl;
    if (!ApiConfigs::enableCrashKit()) return true;
    if (AppErrorWhiteList::shouldIgnore(report.error)) return true;
    if (report.stackTrace.isEmpty()) {
        qCWarning(lcCore) << "crash report without a stack trace is not sent";
        return true;
    }
    uploadCrash(buildReportText(report));
    return true;
}

// Works on a copy of the report's own parameters. A "version" or "buildNumber" already there is
// overwritten in its place, a missing one goes to the end.
CrashReport::Params CrashKitHandler::getApplicationParameters(const CrashReport& report) {
    CrashReport::Params params = report.applicationParameters;
    auto set = [&params](const QString& key, const QVariant& value) {
        for (auto& p : params) {
            if (p.first == key) {
                p.second = value;
                return;
            }
        }
        params.append({key, value});
    };
    set(QStringLiteral("version"), kVersion);
    set(QStringLiteral("buildNumber"), kBuildNumber);
    return params;
}

QString CrashKitHandler::buildReportText(const CrashReport& report) {
    using namespace crash_kit_handler_impl;
    const QString bar30(30, QLatin1Char('='));
    QString out;
    out += bar30 + QStringLiteral(" CATCHER LOG ") + bar30 + kCrLf;
    out += QStringLiteral(" Crash occured on ") + formatLocalTime(report.dateTime) + kCrLf;
    out += QStringLiteral("------- DEVICE INFO -------") + kCrLf;
    appendParams(out, report.deviceParameters);
    out += kCrLf;
    out += QStringLiteral("------- APP INFO -------") + kCrLf;
    appendParams(out, getApplicationParameters(report));
    out += kCrLf;
    out += QStringLiteral("---------- ERROR ----------") + kCrLf;
    out += report.error + kCrLf;
    out += QStringLiteral("------- STACK TRACE -------") + kCrLf;
    // Line ends are rewritten to CRLF: "a\nb" becomes "a\r\nb\r\n". Empty lines are kept, so a
    // trace ending in a newline gives one blank line more.
    for (const QString& line : report.stackTrace.split(QLatin1Char('\n')))
        out += line + kCrLf;
    out += kCrLf;
    out += QString(70, QLatin1Char('=')) + kCrLf;
    return out;
}

void CrashKitHandler::uploadCrash(const QString& text) {
    detach(crash_kit_handler_impl::sendDetached(text), "crash upload");
}

QString CrashKitHandler::maskSecrets(const QString& text) {
    QString out = text;
    const auto& env = RequestEnvironment::instance();
    // The token comes from a callback that may be unset, so it is tested before the call.
    const QString token = env.token ? env.token() : QString();
    // The length test also keeps out an empty token, which QString::replace would match around
    // every character.
    if (token.size() >= 4) out.replace(token, QStringLiteral("***"));
    for (const QString& secret : crash_kit_handler_impl::signingSecrets())
        out.replace(secret, QStringLiteral("***"));
    return out;
}

// The parameters are taken by value because the coroutine may still run after the caller's strings
// are gone. Exceptions from the body are logged and end in false.
QCoro::Task<bool> CrashKitHandler::_upload(QString tag, QString log, std::optional<nlohmann::ordered_json> values) {
    try {
        std::optional<nlohmann::ordered_json> params;
        if (values) {
            // Masking works on the serialized JSON, so nested values and keys are covered too. It
            // can break the syntax: an integer replaced by *** is no longer JSON. A discarded
            // result is dropped, and an empty object is sent instead.
            params = json_input::parse(maskSecrets(QString::fromStdString(values->dump())).toUtf8(), "crash values");
            if (params->is_discarded()) params.reset();
        }
        ClientAPI api;
        // Named locals: temporaries inside a co_await expression are not safe with this compiler.
        const nlohmann::ordered_json sentValues = params ? *params : nlohmann::ordered_json::object();
        const QString sentText = maskSecrets(log);
        const APIResult result = co_await api.uploadLog(tag, sentText, sentValues);
        // A refused log returns before the "enable" step, so the crash kit setting stays as it
        // was.
        if (!result.isSuccess()) {
            qCWarning(lcCore) << "client log was not taken, code" << result.ec;
            co_return false;
        }
        // Stays 1 when the reply has no JSON object, no "enable" or a null one. The integer 1 and
        // the text "1" keep the kit on; 0, 2, "no" (toInt gives 0) and values of other types
        // switch it off.
        int enable = 1;
        if (result.json && result.json->is_object()) {
            auto it = result.json->find("enable");
            if (it != result.json->end() && !it->is_null()) {
                if (it->is_number_integer())
                    enable = it->get<int>();
                else if (it->is_string())
                    enable = QString::fromStdString(it->get<std::string>()).toInt();
                else
                    enable = 0;
            }
        }
        ApiConfigs::updateCrashKit(enable == 1);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "client log failed:" << e.what();
    } catch (...) {
        qCWarning(lcCore) << "client log failed";
    }
    co_return false;
}
