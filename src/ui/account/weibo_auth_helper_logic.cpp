/*
 * Builds the browser sign-in for Weibo and waits for its answer through a relay page. startAuth
 * makes a fresh state, opens the authorise page for it and leaves poll running detached, asking
 * the relay about the same state. _state is the one shared mark: a poll goes on only while its own
 * copy still equals it. The handler therefore has to be set with listen before an answer arrives,
 * or the answer is consumed without being delivered.
 */
#include "ui/account/weibo_auth_helper_logic.h"

#include "core/global/host_rules.h"
#include "core/goto_handler.h"
#include "ui/account/relay_poll_logic.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace weibo_auth_helper_logic_impl {

using relay_poll::withSlash;

QString encoded(const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); }

// Empty both when no host is configured and when the host rules refuse it; authorizeUrl and
// pollUrl pass that emptiness on, which stops startAuth.
QString relayHost() {
    const QString host = AppConfig::string("weibo.relay_host");
    return host.isEmpty() || !host_rules::isAllowedHost(host) ? QString() : withSlash(host);
}

// A missing key and a value that is not a string both give an empty text, so a caller needs just
// one test.
QString text(const nlohmann::ordered_json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace weibo_auth_helper_logic_impl

WeiboAuthHelper::WeiboAuthHelper(QObject* parent) : QObject(parent) {}
WeiboAuthHelper::~WeiboAuthHelper() = default;

QString WeiboAuthHelper::appKey() { return AppConfig::string("weibo.app_key"); }

QString WeiboAuthHelper::authorizeUrl(const QString& state) {
    using namespace weibo_auth_helper_logic_impl;
    const QString relay = relayHost();
    const QString open = AppConfig::string("weibo.open_host");
    if (relay.isEmpty() || open.isEmpty()) return {};
    // The redirect address is escaped as a whole, its ":" becoming %3A and its "/" %2F, so that it
    // stays one query value.
    return withSlash(open) + QStringLiteral("oauth2/authorize?client_id=") + encoded(appKey()) +
           QStringLiteral("&redirect_uri=") + encoded(relay + QStringLiteral("service/weiboauth.html")) +
           QStringLiteral("&response_type=code&state=") + state;
}

QString WeiboAuthHelper::pollUrl(const QString& state) {
    using namespace weibo_auth_helper_logic_impl;
    const QString relay = relayHost();
    if (relay.isEmpty()) return {};
    return relay + QStringLiteral("service/weiboauth/poll?state=") + encoded(state);
}

bool WeiboAuthHelper::startAuth() {
    if (!isConfigured()) return false;
    // A UUID without braces has 36 characters; dropping its 4 hyphens leaves 32 hex digits, which
    // authorizeUrl can append without escaping.
    const QString state = QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-'));
    const QString url = authorizeUrl(state);
    if (url.isEmpty()) {
        qCWarning(lcUi) << "Weibo authorisation: no usable relay host configured";
        return false;
    }
    // Set before the poll starts, since stillWanted compares against it; overwriting it also ends
    // the interest of an earlier poll.
    _state = state;
    functions::openUrl(url, {.beautyUrl = false});
    detach(poll(state), QStringLiteral("Weibo authorisation poll"));
    return true;
}

// The state is taken by value because the detached coroutine outlives the startAuth call that
// passed it.
QCoro::Task<void> WeiboAuthHelper::poll(QString state) {
    using namespace weibo_auth_helper_logic_impl;
    QPointer<WeiboAuthHelper> self(this);
    // Named first: GCC 12 destroys a temporary held across co_await twice.
    relay_poll::Options o{
        .url = pollUrl(state),
        .intervalMs = kPollIntervalMs,
        .limitMs = kPollLimitMs,
        .stillWanted = [self, state] { return self && self->_state == state; },
        .take =
            [self](const QByteArray& body) {
                const nlohmann::ordered_json j = json_input::parse(body, "Weibo relay answer");
                std::optional<WeiboAuthResponse> answer;
                // An error is looked at before a token. "cancel" gives -1 and another error 1; a
                // body with neither is no answer yet and leaves _state as it is.
                if (j.is_object() && !text(j, "error").isEmpty())
                    answer = WeiboAuthResponse{text(j, "error") == QLatin1String("cancel") ? -1 : 1, {}, {}};
                else if (j.is_object() && !text(j, "access_token").isEmpty())
                    answer = WeiboAuthResponse{0, text(j, "uid"), text(j, "access_token")};
                if (!answer) return false;
                // Cleared before the handler runs, so that a handler calling startAuth again keeps
                // its new state.
                self->_state.clear();
                if (self->_handler) self->_handler(*answer);
                return true;
            }};
    co_await relay_poll::pollUntilAnswered(std::move(o));
}
