#include "core/network/request_environment.h"

#include "core/app_config.h"
#include "core/kv.h"
#include "core/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QSysInfo>

namespace {

RequestEnvironment programWiring() {
    RequestEnvironment e;
    e.apiHost = [] { return AppConfig::string("api.host_global"); };
    e.token = [] { return QString(); };
    e.userId = [] { return Session::userId(); };
    e.forceSignOut = [] {};
    e.languageCode = [] { return QLocale().name().section('_', 0, 0); };
    e.countryCode = [] { return QLocale().name().section('_', 1, 1); };
    e.inPeakPeriod = [] { return false; };
    e.toast = [](const QString& text, bool isError) { qInfo().noquote() << (isError ? "toast(error):" : "toast:") << text; };
    e.device = [] {
        DeviceValues d;
        d.packageName = QStringLiteral("com.ravodudiza.zelvo");
        d.versionName = QCoreApplication::applicationVersion();
        d.buildNumber = QStringLiteral("1");
        d.deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
        d.osVersion = QSysInfo::prettyProductName();
        d.brand = QStringLiteral("PC");
        d.model = QSysInfo::productType();
        return d;
    };
    e.storedProxy = [] { return KV::getSysString("server_proxy").value_or(QString()); };
    return e;
}

} // namespace

RequestEnvironment& RequestEnvironment::instance() {
    static RequestEnvironment env = programWiring();
    return env;
}

void RequestEnvironment::reset() { instance() = programWiring(); }
