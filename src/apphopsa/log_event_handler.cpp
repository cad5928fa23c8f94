/*
 * Builds the parameter set of a usage event: the defaults describing app, device, locale and
 * screen come first, then the caller's values are laid over them. logEvent runs that path and
 * discards the result.
 */
#include "apphopsa/log_event_handler.h"

#include "utils/clock.h"
#include "utils/device_info_compat.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace log_event_handler {

namespace log_event_handler_impl {

// Keeps keys unique: a known key has its value replaced where it stands, a new one goes to the
// end, so the insertion order holds.
void put(Params& params, const QString& key, const QString& value) {
    for (auto& p : params) {
        if (p.first == key) {
            p.second = value;
            return;
        }
    }
    params.append({key, value});
}

// Gives physical pixels: a logical 1280x720 at ratio 1.5 becomes "1920x1080". Without a GUI
// application or a screen the answer is "0x0".
QString screenSize() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return QStringLiteral("0x0");
    const QSize s = screen->size() * screen->devicePixelRatio();
    return QString::number(s.width()) + QStringLiteral("x") + QString::number(s.height());
}

} // namespace log_event_handler_impl

Params _getDefaultParams() {
    const DeviceInfoCompat& info = DeviceInfoCompat::instance();
    Params p;
    p.append({QStringLiteral("appVersionName"), info.packageInfo.version});
    p.append({QStringLiteral("appVersionCode"), info.packageInfo.buildNumber});
    p.append({QStringLiteral("osVersion"), info.osVersion});
    p.append({QStringLiteral("deviceBrand"), info.deviceBrand});
    p.append({QStringLiteral("osType"), QStringLiteral("windows")});
    p.append({QStringLiteral("locale"), QLocale::system().name()});
    // The offset is in minutes, so UTC+8 gives 28800 / 60 = 480.
    p.append({QStringLiteral("timeZoneOffset"), QString::number(Clock::now().toLocalTime().offsetFromUtc() / 60)});
    p.append({QStringLiteral("timeZone"), QString::fromUtf8(QTimeZone::systemTimeZoneId())});
    p.append({QStringLiteral("screenSize"), log_event_handler_impl::screenSize()});
    return p;
}

std::optional<Params> _buildParams(const QString& name, const std::optional<Params>& params) {
    if (name.isEmpty()) return std::nullopt;
    Params out = _getDefaultParams();
    if (params) {
        for (const auto& [key, value] : *params) {
            // An empty value is skipped, so a caller can override a default but cannot blank it.
            if (!key.isEmpty() && !value.isEmpty()) log_event_handler_impl::put(out, key, value);
        }
    }
    return out;
}

void logEvent(const QString& name, const QString& text, const LogEventOptions& options) {
    Q_UNUSED(text);
    // Whatever building the set throws ends here, so logging an event cannot break the screen that
    // calls it.
    try {
        (void)_buildParams(name, options.params);
    } catch (...) {}
}

} // namespace log_event_handler
