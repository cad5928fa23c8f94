/*
 * Gets a WeChat authorisation code by way of a random state that ties each answer to its request.
 * The helper makes the state, opens the QR page in the browser and tells the plug-in to watch it;
 * the plug-in polls the relay and hands the code to its subscribers. The helper then compares the
 * state once more before calling back. init has to come before startAuth, since it subscribes to
 * the answers, and dispose ends the subscription.
 */
#include "ui/account/wechat_auth_helper_logic.h"

#include "core/global/host_rules.h"
#include "core/goto_handler.h"
#include "ui/account/relay_poll_logic.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <qcoro/qcorotask.h>

namespace wechat_auth_helper_logic_impl {

// A UUID has 36 characters without braces; dropping its 4 hyphens leaves 32 hex digits, which can
// go into a URL unescaped.
QString newState() { return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')); }

using relay_poll::withSlash;

} // namespace wechat_auth_helper_logic_impl

// ---- desktop plug-in ----

DesktopWeChatPlugin::DesktopWeChatPlugin(QObject* parent) : QObject(parent) {}
DesktopWeChatPlugin::~DesktopWeChatPlugin() = default;

// Nothing is registered with the system here: a non-empty id is enough, and the link is ignored.
bool DesktopWeChatPlugin::registerApp(const QString& appId, const QString&) { return !appId.isEmpty(); }

// An empty result tells poll not to start. The host is checked as configured, before the slash is
// added.
QString DesktopWeChatPlugin::pollUrl(const QString& state) {
    const QString host = AppConfig::string("wechat.relay_host");
    if (host.isEmpty() || !host_rules::isAllowedHost(host)) return {};
    return wechat_auth_helper_logic_impl::withSlash(host) + QStringLiteral("service/wechatauth/poll?state=") +
           QString::fromLatin1(QUrl::toPercentEncoding(state));
}

void DesktopWeChatPlugin::watchWebAuth(const QString& state) {
    // Set before the poll starts, because the poll compares its own state with this one before its
    // first request. The change also ends a poll for an earlier state at its next check.
    _state = state;
    detach(poll(state), QStringLiteral("WeChat sign-in poll"));
}

// Ids start at 1, which leaves 0 free to mean "not subscribed" in the helper.
int DesktopWeChatPlugin::subscribe(Handler handler) {
    const int id = _nextId++;
    _handlers.append({id, std::move(handler)});
    return id;
}

// An unknown id is ignored. The loop ends right after the removal, which shifts the later indexes.
void DesktopWeChatPlugin::unsubscribe(int id) {
    for (int i = 0; i < _handlers.size(); ++i) {
        if (_handlers[i].first == id) {
            _handlers.removeAt(i);
            return;
        }
    }
}

void DesktopWeChatPlugin::deliver(const WeChatAuthResponse& r) {
    // Works on a copy, so a handler may subscribe or unsubscribe during the call without
    // disturbing the loop. One removed meanwhile is still called this time.
    const auto handlers = _handlers;
    for (const auto& h : handlers)
        if (h.second) h.second(r);
}

QCoro::Task<void> DesktopWeChatPlugin::poll(QString state) {
    QPointer<DesktopWeChatPlugin> self(this);
    const QString url = pollUrl(state);
    if (url.isEmpty()) {
        qCWarning(lcUi) << "WeChat sign-in: no usable relay host configured";
        co_return;
    }
    // Named first: GCC 12 destroys a temporary held across co_await twice.
    relay_poll::Options o{.url = url,
                          .intervalMs = kPollIntervalMs,
                          .limitMs = kPollLimitMs,
                          .stillWanted = [self, state] { return self && self->_state == state; },
                          .take =
                              [self, state](const QByteArray& body) {
                                  // self needs no check here, as the poll loop calls stillWanted
                                  // immediately before take.
                                  const nlohmann::ordered_json j = json_input::parse(body, "WeChat relay answer");
                                  // The tests run from left to right, so the text is read only
                                  // from a real string. An answer without a code returns false and
                                  // polling goes on.
                                  if (!j.is_object() || !j.contains("code") || !j["code"].is_string() ||
                                      j["code"].get<std::string>().empty())
                                      return false;
                                  WeChatAuthResponse r;
                                  r.code = QString::fromStdString(j["code"].get<std::string>());
                                  r.state = state;
                                  r.web = true;
                                  // Cleared before delivery: a handler that starts a new sign-in
                                  // sets a new state, which clearing afterwards would wipe out,
                                  // ending the new poll.
                                  self->_state.clear();
                                  self->deliver(r);
                                  return true;
                              }};
    co_await relay_poll::pollUntilAnswered(std::move(o));
}

// One instance serves every helper made without a plug-in of its own, so they share its single
// watched state.
WeChatAuthPlugin& desktopWeChatPlugin() {
    static DesktopWeChatPlugin plugin;
    return plugin;
}

// ---- helper ----

WeChatAuthHelper::WeChatAuthHelper(WeChatAuthPlugin* plugin, QObject* parent)
    : QObject(parent), _plugin(plugin ? plugin : &desktopWeChatPlugin()) {}

WeChatAuthHelper::~WeChatAuthHelper() { dispose(); }

QString WeChatAuthHelper::appId() { return AppConfig::string("wechat.app_id"); }

// The relay address is itself a parameter value, so it is percent-encoded whole; otherwise its own
// separators would mix with those of the outer URL. The state is added as it is, which suits the
// hex digits of newState.
QString WeChatAuthHelper::qrConnectUrl(const QString& state) {
    const QString open = AppConfig::string("wechat.open_host");
    const QString relay = wechat_auth_helper_logic_impl::withSlash(AppConfig::string("wechat.relay_host")) +
                          QStringLiteral("service/wechatauth.html");
    return wechat_auth_helper_logic_impl::withSlash(open) + QStringLiteral("connect/qrconnect?appid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(appId())) + QStringLiteral("&redirect_uri=") +
           QString::fromLatin1(QUrl::toPercentEncoding(relay)) +
           QStringLiteral("&response_type=code&scope=snsapi_login&state=") + state + QStringLiteral("#wechat_redirect");
}

void WeChatAuthHelper::init(Callback callback, ErrorCallback errorCallback) {
    _callback = std::move(callback);
    _errorCallback = std::move(errorCallback);
    if (!_plugin) return;
    // A refused registration leaves the subscription at 0 and installed false, so dispose has
    // nothing to undo.
    if (!_plugin->registerApp(appId(), AppConfig::string("wechat.universal_link"))) {
        qCWarning(lcUi) << "WeChat sign-in: the application could not be registered";
        return;
    }
    // The plug-in may outlive the helper, so the handler holds a guarded pointer.
    QPointer<WeChatAuthHelper> self(this);
    _subscription = _plugin->subscribe([self](const WeChatAuthResponse& r) {
        if (self) self->onResponse(r);
    });
    _installed = _plugin->isInstalled();
}

bool WeChatAuthHelper::startAuth() {
    if (!isConfigured()) return false;
    // A fresh state for each attempt makes answers to earlier ones fail the comparison in
    // onResponse. It is stored before the plug-in is called, in case the answer comes at once.
    _state = wechat_auth_helper_logic_impl::newState();
    if (_installed && _plugin) {
        _plugin->authorize(QStringLiteral("snsapi_userinfo"), _state);
        return true;
    }
    functions::openUrl(qrConnectUrl(_state), {.beautyUrl = false});
    if (_plugin) _plugin->watchWebAuth(_state);
    return true;
}

void WeChatAuthHelper::onResponse(const WeChatAuthResponse& r) {
    // The empty test matters before the first startAuth: an answer without a state would otherwise
    // equal the still empty one and be accepted.
    if (r.errCode == 0 && !_state.isEmpty() && r.state == _state) {
        if (_callback) _callback(r.code, r.web);
        return;
    }
    // Only a successful answer with the wrong state is logged, but the error callback runs for a
    // plug-in error too.
    if (r.errCode == 0) qCWarning(lcUi) << "WeChat sign-in: an answer for an older authorisation is refused";
    if (_errorCallback) _errorCallback();
}

// Setting the id to 0 makes a second call harmless, such as the destructor's after an explicit
// dispose.
void WeChatAuthHelper::dispose() {
    if (_plugin && _subscription) _plugin->unsubscribe(_subscription);
    _subscription = 0;
}
