#include "ui/startup/app_startup.h"

#include "core/account_manager.h"
#include "core/book_manager.h"
#include "core/crash/crash_catcher.h"
#include "core/global/configs.h"
#include "core/global/root_hooks.h"
#include "core/l10n/language_manager.h"
#include "core/local_auth.h"
#include "core/native/desktop_host.h"
#include "core/native/launch_request.h"
#include "core/native/native_method_channel.h"
#include "generated/l10n.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/first_frame.h"
#include "ui/base/navigator.h"
#include "ui/home_page/home_page.h"
#include "ui/startup/home_window.h"
#include "ui/startup/native_calls_logic.h"
#include "ui/startup/root_state_logic.h"
#include "ui/startup/root_view.h"
#include "ui/widget/lifecycle/page_lifecycle_listener.h"
#include "utils/app_config.h"
#include "utils/app_locale.h"
#include "utils/app_paths.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/device_info_compat.h"
#include "utils/event_bus.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace app_startup {

namespace app_startup_impl {

QString readStdin() {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.read(DesktopHost::kMaxMessageBytes + 1));
}

bool gLaunchCallRefused = false;

// Prints a printed call's reply; a refused automatic recording also goes to the standard error.
// The exit code: 1 for a refusal, else 0.
int printReply(const nlohmann::ordered_json& reply) {
    std::printf("%s\n", reply.dump().c_str());
    std::fflush(stdout);
    const auto result = reply.is_object() ? reply.find("result") : reply.end();
    if (result == reply.end() || !result->is_boolean() || result->get<bool>()) return 0;
    const auto message = reply.find("message");
    const std::string text = message != reply.end() && message->is_string() ? message->get<std::string>() : "";
    std::fprintf(stderr, "not recorded: %s\n", text.c_str());
    std::fflush(stderr);
    return 1;
}

NativeCallsLogic& nativeCalls() {
    static NativeCallsLogic logic;
    return logic;
}

} // namespace app_startup_impl

std::optional<QString> dataFolderProblem(const QString& dir) {
    if (dir.isEmpty() || !QDir().mkpath(dir)) return QStringLiteral("The folder cannot be created.");
    // A file of a few blocks, removed again: a read-only folder refuses it, a full disk cuts it.
    QTemporaryFile probe(dir + QStringLiteral("/.zelvo-write-check-XXXXXX"));
    if (!probe.open()) return probe.errorString();
    constexpr qint64 kProbeBytes = 64 * 1024;
    // Reserving the blocks asks the file system for the space at once, without waiting for the
    // disk; only a file system that cannot reserve is written and synced.
    const int reserved = ::fallocate(probe.handle(), 0, 0, kProbeBytes) == 0 ? 0 : errno;
    if (reserved == ENOSPC || reserved == EDQUOT) return QString::fromLocal8Bit(std::strerror(reserved));
    if (reserved == 0) return std::nullopt;
    const QByteArray block(kProbeBytes, '\0');
    const bool written = probe.write(block) == block.size() && probe.flush() && ::fsync(probe.handle()) == 0;
    const QString why = written ? QString() : probe.errorString();
    probe.close();
    if (!written) return why.isEmpty() ? QStringLiteral("No space left on the disk.") : why;
    return std::nullopt;
}

int showDataFolderDialog(const QString& dir, const QString& reason) {
    S::load(matchSupportedLocale(LanguageManager::platformLocale()));
    const QString text = S::of().data_folder_unwritable(QDir::toNativeSeparators(dir), reason);
    qCCritical(lcUi).noquote() << "data folder cannot be written:" << dir << "-" << reason;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zelvo"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("dataFolderDialog"));
    box.setTextFormat(Qt::PlainText);
    if (qEnvironmentVariable("ZELVO_STARTUP_PROBE") == QLatin1String("1")) {
        first_frame::onFirstFrame(&box, [&box, text] {
            std::printf("data folder dialog: %s\n", text.toUtf8().constData());
            std::fflush(stdout);
            box.done(QMessageBox::Ok);
        });
    }
    box.exec();
    return 1;
}

void applyWindowIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Read as PNG by name: a reader left to guess the format loads every image plugin first.
        QImageReader reader(QStringLiteral(":/icons/hicolor/%1x%1/apps/zelvo.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("zelvo"));
}

void _init() {
    // The configuration file first, so that a wrong ZELVO_CONFIG is in the log from the start.
    AppConfig::doc();
    KV::init();
    const User* user = AccountManager::instance().init();
    Configs::init();
    // The locale's number symbols are looked up when the first amount is shown.
    ZVMoneyFormatter::initOnFirstUse();
    DeviceInfoCompat::instance().init();
    // Before any window: errors from here on become crash reports.
    CrashCatcher::instance().install();
    // Every HTTP client is made by ProxyHttpOverrides and takes the proxy setting from there.
    detach(ports::initFeedback(user), QStringLiteral("feedback client"));
    // Texts exist before any screen; the root view then shows the chosen language.
    S::load(l10n::AppLocale{QStringLiteral("zh"), std::nullopt, QStringLiteral("CN")});
    BookManager::instance().init();
}

std::optional<int> forwardToRunningInstance(const QStringList& arguments) {
    const auto request = LaunchRequest::parse(arguments, app_startup_impl::readStdin);
    const QString dataDir = AppPaths::dataDir();
    if (!request) {
        std::fprintf(stderr, "usage: zelvo [zelvo://link | zvgoto://link | --shortcut ID | --auto-record JSON|-]\n");
        return 2;
    }
    const QString method = request->isBare() ? QString::fromLatin1(LaunchRequest::kRaiseMethod) : request->method;
    const auto answer = DesktopHost::send(dataDir, method, request->argument);
    if (!answer) return std::nullopt;
    if (!request->printReply) return 0;
    const auto it = answer->find("reply");
    return app_startup_impl::printReply(it != answer->end() ? *it : *answer);
}

RootView* buildRoot(HomeWindow* window, const QStringList& arguments) {
    using namespace app_startup_impl;
    auto* state = new RootStateLogic(
        {.openBillEntry = [] { RootHooks::openBillEntry(CrashCatcher::instance().navigator(), 0); }});
    auto* root = new RootView(state);
    state->setParent(root);
    // The home page runs its start-up tasks one second after it is made.
    root->setHomePage(new HomePage);
    window->setContent(root);
    CrashCatcher::instance().setNavigator(root->navigator());

    // Root state set-up: the sign-in changes, the native channel, the lock, the lifecycle.
    QPointer<RootView> rootPtr(root);
    const EventBus::Token token = listen(events::accountChange, [rootPtr](bool) {
        LocalAuthKit::init();
        if (rootPtr) rootPtr->rebuild();
    });
    QObject::connect(root, &QObject::destroyed, [token] { unlisten(events::accountChange, token); });

    NativeCallsLogic& calls = nativeCalls();
    calls.context = [rootPtr]() -> QObject* { return rootPtr ? rootPtr->navigator() : nullptr; };
    QPointer<RootStateLogic> statePtr(state);
    calls.setUrlFlag = [statePtr] {
        if (statePtr) statePtr->setUrlFlag();
    };
    NativeMethodChannel& channel = NativeMethodChannel::instance();
    channel.init([](const QString& m, const nlohmann::ordered_json& a) { return nativeCalls().handle(m, a); });
    auto* host = new DesktopHost(root);
    if (host->listen(AppPaths::dataDir())) channel.setHost(host);
    QObject::connect(host, &DesktopHost::raiseRequested, window, [window] {
        window->showNormal();
        window->raise();
        window->activateWindow();
    });

    LocalAuthKit::init();
    root->rebuild();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, root, [](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            AppLifecycle::instance().report(AppLifecycleState::Resumed);
        else if (s == Qt::ApplicationInactive)
            AppLifecycle::instance().report(AppLifecycleState::Inactive);
    });
    new PageLifecycleListener(
        [statePtr](qint64) {
            if (statePtr) statePtr->onResumed();
        },
        [statePtr] {
            if (statePtr) statePtr->onInactive();
        },
        root);

    // This launch's own call: the URL flag is set before the quick-open timer fires.
    const auto request = LaunchRequest::parse(arguments, readStdin);
    if (request && !request->isBare()) {
        detach(
            [](QString method, nlohmann::ordered_json arg, bool print) -> QCoro::Task<void> {
                const MethodResult r = co_await NativeMethodChannel::instance().dispatch(method, arg);
                if (print && app_startup_impl::printReply(r.reply) != 0) app_startup_impl::gLaunchCallRefused = true;
            }(request->method, request->argument, request->printReply),
            QStringLiteral("launch call"));
    }
    state->start();
    return root;
}

int launchCallExitCode() { return app_startup_impl::gLaunchCallRefused ? 1 : 0; }

void armStartupProbe(HomeWindow* window) {
    const QString probe = qEnvironmentVariable("ZELVO_STARTUP_PROBE");
    if (probe == QLatin1String("1")) return first_frame::printAgeAndQuit(window);
    if (probe != QLatin1String("home")) return;
    // The first frame, then the first paint after the signed-in home's bills came in.
    first_frame::onFirstFrame(window, [window] {
        const long long frame = first_frame::processAgeMs();
        std::printf("first frame after %lld ms\n", frame);
        auto printPainted = [](long long ms) {
            std::printf("home painted after %lld ms\n", ms);
            std::fflush(stdout);
            QCoreApplication::quit();
        };
        if (!AccountManager::instance().isLogin()) return printPainted(frame);
        auto data = home_providers::homeDataProvider().get();
        QObject::connect(
            data.get(), &home_providers::HomeData::changed, window,
            [window, data, printPainted] {
                first_frame::onFirstFrame(window, [printPainted] { printPainted(first_frame::processAgeMs()); });
            },
            Qt::SingleShotConnection);
    });
}

} // namespace app_startup
