/*
 * Turns a failure text into an App Center record and sends it. The registry's FailureLog starts
 * onReport as a detached task; onReport fills a record with newLog, adds the text as the exception
 * type and hands it to _doUpload, which adds the install id and posts it. Errors are logged along
 * the way and do not reach whoever reported the failure.
 */
#include "core/crash/appcenter/app_center_error_uploader.h"

#include "core/account_manager.h"
#include "core/crash/appcenter/app_center_log.h"
#include "core/crash/appcenter/app_center_upload_http.h"
#include "core/global/configs.h"
#include "utils/clock.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/device_info_compat.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace app_center_error_uploader_impl {

QString& keptInstallId() {
    static QString id;
    return id;
}

// Gives "0x0" when the program runs without a QGuiApplication or has no screen.
QString screenSize() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    QScreen* screen = app ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return QStringLiteral("0x0");
    // size() is in logical pixels; the ratio turns it into physical ones, so 1280x720 at 1.5 gives
    // 1920x1080.
    const QSize s = screen->size() * screen->devicePixelRatio();
    return QString::number(s.width()) + QStringLiteral("x") + QString::number(s.height());
}

AppCenterLogDevice device() {
    const DeviceInfoCompat& info = DeviceInfoCompat::instance();
    AppCenterLogDevice d;
    d.appVersion = info.packageInfo.version;
    d.appBuild = info.packageInfo.buildNumber;
    d.appNamespace = info.packageInfo.packageName;
    d.osName = info.osName;
    d.osVersion = info.osVersion;
    d.osApiLevel = info.osApiVersionInt;
    d.model = info.deviceModel;
    d.locale = QLocale::system().name();
    const QDateTime now = Clock::now();
    // Seconds to minutes: 19800 becomes "330", and zones west of UTC give a negative number.
    d.timeZoneOffset = QString::number(now.toLocalTime().offsetFromUtc() / 60);
    d.timeZone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    d.screenSize = screenSize();
    d.deviceId = info.deviceId;
    return d;
}

} // namespace app_center_error_uploader_impl

// Looks in memory, then in the system store, and makes and saves a new id only when both are
// empty. The id must stay the same between runs, so a new one is saved at once.
QString AppCenterErrorUploader::_getInstallID() {
    QString& kept = app_center_error_uploader_impl::keptInstallId();
    if (!kept.isEmpty()) return kept;
    const QString stored = KV::getSysString(QStringLiteral("appcenter_install_id")).value_or(QString());
    if (!stored.isEmpty()) {
        kept = stored;
        return kept;
    }
    kept = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    KV::saveSysString(QStringLiteral("appcenter_install_id"), kept);
    return kept;
}

// Leaves exception unset; onReport fills it in.
AppCenterLog AppCenterErrorUploader::newLog() {
    AppCenterLog log;
    log.timestamp = Clock::now();
    Configs::init();
    log.appLaunchTimestamp = Configs::launchTime();
    log.device = app_center_error_uploader_impl::device();
    log.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    log.processId = QString::number(QCoreApplication::applicationPid());
    log.userId = AccountManager::instance().getLoginUserId();
    log.fatal = true;
    return log;
}

// The record is taken by reference across a suspension, so the caller must keep it alive until the
// task ends, as onReport does by awaiting it.
QCoro::Task<bool> AppCenterErrorUploader::_doUpload(const AppCenterLog& log) {
    try {
        const QString installId = _getInstallID();
        co_return co_await AppCenterUploadHttp::post(log, installId);
    } catch (const std::exception& e) {
        // post catches standard exceptions itself, so this is chiefly for a failure to read or
        // save the install id.
        qCWarning(lcCore) << "App Center: upload failed:" << e.what();
    }
    co_return false;
}

QCoro::Task<void> AppCenterErrorUploader::onReport(const QString& exceptionType) {
    try {
        AppCenterLog log = newLog();
        // Copies the text before the first co_await; the caller's string need not live beyond
        // that.
        log.exception = AppCenterLogException{exceptionType};
        co_await _doUpload(log);
    } catch (...) {
        // Catches everything, because the detached caller has nobody waiting for an error.
        qCWarning(lcCore) << "App Center: report failed";
    }
}

void AppCenterErrorUploader::resetForTest() { app_center_error_uploader_impl::keptInstallId().clear(); }

namespace app_center_error_uploader_impl {

class FailureLogImpl : public ports::FailureLog {
public:
    void logFailure(const QString& text) override {
        detach(AppCenterErrorUploader::onReport(text), QStringLiteral("App Center report"));
    }
};

} // namespace app_center_error_uploader_impl

ports::FailureLog& AppCenterErrorUploader::failureLog() {
    static app_center_error_uploader_impl::FailureLogImpl log;
    return log;
}
