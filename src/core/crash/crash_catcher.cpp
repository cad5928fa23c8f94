/*
 * Catches fatal signals, std::terminate, qFatal and errors reported by the program. For a fatal
 * signal the handler only writes a text file named after the time, and sendPendingReports uploads
 * such files later and deletes the sent ones. Errors given to report go at once to the set handler
 * or to CrashKitHandler. install has to run first: it fills the static buffers the signal handler
 * reads, then registers the handlers.
 */
#include "core/crash/crash_catcher.h"

#include "core/api_configs.h"
#include "core/crash/crashkit/crash_kit_handler.h"
#include "core/crash/frame_names.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/device_info_compat.h"
#include "utils/log_categories.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace crash_catcher_impl {

// Everything the signal handler touches is prepared ahead in fixed buffers.
char g_dir[1024] = {0};
// Filled once by install, so the signal handler can name the program without building a string.
char g_appLine[256] = {0};
char g_reason[2048] = {0};
// Set on the first fatal signal and never cleared; a further one during the handling then ends the
// process.
volatile std::sig_atomic_t g_handling = 0;
constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kMaxFrames = 64;
// A stack of its own for the handler, needed when the crash is an overflow of the normal stack.
alignas(16) char g_altStack[64 * 1024];

size_t safeLen(const char* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// write may take only part of the data or be interrupted, so this goes on with the rest and
// retries on EINTR; any other error gives up silently, as nothing more can be done in a signal
// handler.
void safeWrite(int fd, const char* s, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, s, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR) continue;
            return;
        }
        s += w;
        n -= size_t(w);
    }
}

void safeWrite(int fd, const char* s) { safeWrite(fd, s, safeLen(s)); }

// Decimal digits of a non-negative number into buf; gives the length.
size_t formatNumber(char* buf, unsigned long long v) {
    // The largest 64-bit number has 20 digits. Digits come out last first, so they are collected
    // here and then copied in reverse; buf needs one byte more for the closing zero.
    char tmp[24];
    size_t n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < sizeof tmp);
    for (size_t i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    buf[n] = 0;
    return n;
}

const char* signalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return "signal";
    }
}

// Runs in signal context, so it must not allocate, lock or use Qt: new steps here have to keep to
// plain system calls and fixed buffers. At the end the default action is restored and the signal
// raised again, so the process still ends by the signal that hit it.
void onFatalSignal(int sig) {
    if (g_handling) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_handling = 1;
    if (g_dir[0]) {
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        // 5 s and 7,000,000 ns make 5007 ms.
        const unsigned long long ms =
            (unsigned long long)ts.tv_sec * 1000ULL + (unsigned long long)ts.tv_nsec / 1000000ULL;
        char path[1100];
        size_t len = safeLen(g_dir);
        // Leaves 40 bytes for the slash, up to 20 digits and ".log" with its zero, 26 in all.
        if (len < sizeof path - 40) {
            std::memcpy(path, g_dir, len);
            path[len++] = '/';
            len += formatNumber(path + len, ms);
            std::memcpy(path + len, ".log", 5);
            // O_EXCL refuses a file that exists already, so an earlier crash is not overwritten;
            // 0600 keeps the file to its owner.
            const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                char num[24];
                safeWrite(fd, "Fatal signal ");
                safeWrite(fd, num, formatNumber(num, (unsigned long long)sig));
                safeWrite(fd, " (");
                safeWrite(fd, signalName(sig));
                safeWrite(fd, ")\n");
                // Only the paths through onTerminate and qFatal leave a reason; a plain SIGSEGV
                // normally has none.
                if (g_reason[0]) {
                    safeWrite(fd, "Reason: ");
                    safeWrite(fd, g_reason);
                    safeWrite(fd, "\n");
                }
                safeWrite(fd, g_appLine);
                safeWrite(fd, "Time: ");
                safeWrite(fd, num, formatNumber(num, ms));
                safeWrite(fd, "\n--- frames ---\n");
                void* frames[kMaxFrames];
                const int n = ::backtrace(frames, kMaxFrames);
                ::backtrace_symbols_fd(frames, n, fd);
                ::fsync(fd);
                ::close(fd);
            }
        }
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Cuts the text to 2047 bytes and keeps the last byte zero, as safeLen reads up to a zero.
void copyReason(const char* text) {
    if (!text) return;
    std::strncpy(g_reason, text, sizeof g_reason - 1);
    g_reason[sizeof g_reason - 1] = 0;
}

// Writes no file itself: it stores the reason, and abort raises SIGABRT, whose handler writes it
// out.
void onTerminate() {
    const std::exception_ptr e = std::current_exception();
    if (e) {
        try {
            // Rethrowing is the way to get at the type and text behind an exception_ptr.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            copyReason((std::string("uncaught exception: ") + ex.what()).c_str());
        } catch (...) {
            copyReason("uncaught exception of an unknown type");
        }
    } else {
        copyReason("std::terminate");
    }
    std::abort();
}

QtMessageHandler g_previousHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Stored before the previous handler runs, because Qt aborts after a fatal message and the
    // SIGABRT handler then reads the reason.
    if (type == QtFatalMsg) copyReason(("qFatal: " + message.left(1500)).toUtf8().constData());
    if (g_previousHandler) g_previousHandler(type, context, message);
}

CrashReport::Params deviceParameters() {
    qint64 memoryMb = 0;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it does not know, which leaves 0. The cast comes before the product to
    // count in 64 bits: 4,194,304 pages of 4096 bytes are 16384 MB.
    if (pages > 0 && pageSize > 0) memoryMb = qint64(pages) * pageSize / (1024 * 1024);
    return {{QStringLiteral("computerName"), QSysInfo::machineHostName()},
            {QStringLiteral("numberOfCores"), QThread::idealThreadCount()},
            {QStringLiteral("systemMemoryInMegabytes"), memoryMb}};
}

CrashReport::Params applicationParameters() {
    const PackageInfo& p = DeviceInfoCompat::instance().packageInfo;
    return {{QStringLiteral("environment"), QStringLiteral("release")},
            {QStringLiteral("version"), p.version},
            {QStringLiteral("appName"), p.appName},
            {QStringLiteral("buildNumber"), p.buildNumber},
            {QStringLiteral("packageName"), p.packageName}};
}

// Crash files, oldest first.
QFileInfoList crashFiles(const QString& dir) {
    // The names are times in milliseconds with the same number of digits, so sorting by name sorts
    // by age.
    return QDir(dir).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
}

} // namespace crash_catcher_impl

// The second static exists for its initialiser: the comma expression registers the reporter once,
// on the first call.
CrashCatcher& CrashCatcher::instance() {
    static CrashCatcher c;
    // What escapes a detached task is a caught error like any other.
    static const bool tasksReported =
        (setDetachedFailureReporter([](const QString& text) { c.report(text, currentStackTrace()); }), true);
    (void)tasksReported;
    return c;
}

// False when the folder is null or a signal could not be hooked; the remaining signals are still
// tried.
bool CrashCatcher::installSignalHandlers(const char* crashDir) {
    using namespace crash_catcher_impl;
    if (!crashDir) return false;
    std::strncpy(g_dir, crashDir, sizeof g_dir - 1);
    g_dir[sizeof g_dir - 1] = 0;
    // The first call of backtrace loads its unwinder; do it here, not in the handler.
    void* warm[2];
    ::backtrace(warm, 2);
    // The alternate stack holds for the calling thread only; on threads without one the handler
    // runs on their normal stack.
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    ss.ss_flags = 0;
    if (::sigaltstack(&ss, nullptr) != 0) qCWarning(lcCore) << "crash catcher: no alternate signal stack";
    bool ok = true;
    for (int sig : kSignals) {
        struct sigaction sa {};
        sa.sa_handler = onFatalSignal;
        sigemptyset(&sa.sa_mask);
        // Without SA_ONSTACK the alternate stack set above would not be used.
        sa.sa_flags = SA_ONSTACK;
        if (::sigaction(sig, &sa, nullptr) != 0) ok = false;
    }
    return ok;
}

// The order matters: the folder must exist and g_appLine be filled before the signal handlers go
// in, since a crash right after uses both. An empty crashDir means the default folder.
void CrashCatcher::install(const QString& crashDir) {
    using namespace crash_catcher_impl;
    _crashDir = crashDir.isEmpty() ? AppPaths::dataFile(QStringLiteral("crash")) : crashDir;
    if (!QDir().mkpath(_crashDir)) qCWarning(lcCore) << "crash catcher: cannot make the crash folder" << _crashDir;
    QFile::setPermissions(_crashDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const PackageInfo& p = DeviceInfoCompat::instance().packageInfo;
    const QByteArray app = ("App: " + p.packageName + " " + p.version + " (" + p.buildNumber + ")\n").toUtf8();
    // Copies at most 255 bytes, so the last byte of the zeroed buffer stays zero and ends the
    // line.
    std::strncpy(g_appLine, app.constData(), sizeof g_appLine - 1);
    installSignalHandlers(QFile::encodeName(_crashDir).constData());
    std::set_terminate(onTerminate);
    // A second install must not make the handler its own predecessor: it would call itself forever.
    const QtMessageHandler previous = qInstallMessageHandler(onQtMessage);
    if (previous != onQtMessage) g_previousHandler = previous;
    UiHooks::setCrashReporter([](const QString& text) { CrashKitHandler::uploadCrash(text); });
}

// An empty handler gives the reports back to CrashKitHandler.
void CrashCatcher::setHandler(Handler handler) { _handler = std::move(handler); }

// Time and parameters are those of the running program; sendPendingReports puts the time of the
// crash in afterwards.
CrashReport CrashCatcher::buildReport(const QString& error, const QString& stackTrace) const {
    CrashReport r;
    r.error = error;
    r.stackTrace = stackTrace;
    r.dateTime = Clock::now().toLocalTime();
    r.deviceParameters = crash_catcher_impl::deviceParameters();
    r.applicationParameters = crash_catcher_impl::applicationParameters();
    return r;
}

void CrashCatcher::report(const QString& error, const QString& stackTrace) {
    const qint64 now = Clock::nowMs();
    // Compares only the last text, not the stack trace. A skipped repeat does not move
    // _lastTimeMs, so an error that goes on is reported again once the window is over, and errors
    // alternating between two texts all pass.
    if (_hasLast && _lastText == error && now - _lastTimeMs < kDuplicateWindowMs) return;
    _hasLast = true;
    _lastText = error;
    _lastTimeMs = now;
    const CrashReport r = buildReport(error, stackTrace);
    // An exception from the handler ends here, so reporting one error does not throw another at
    // the caller.
    try {
        if (_handler)
            _handler(r);
        else
            CrashKitHandler::handle(r);
    } catch (...) {
        qCWarning(lcCore) << "crash handler failed";
    }
}

QString CrashCatcher::currentStackTrace() {
    void* frames[crash_catcher_impl::kMaxFrames];
    const int n = ::backtrace(frames, crash_catcher_impl::kMaxFrames);
    // Gives one block that holds all the strings, hence the single free, or null when memory is
    // short; then the bare addresses are listed.
    char** symbols = ::backtrace_symbols(frames, n);
    QStringList lines;
    // Frame 0 is this function itself and is left out.
    for (int i = 1; i < n; ++i)
        lines << (symbols ? QString::fromLocal8Bit(symbols[i]) : QString::asprintf("%p", frames[i]));
    ::free(symbols);
    return frame_names::nameFrames(lines.join(QLatin1Char('\n')));
}

QString CrashCatcher::crashDir() const {
    return _crashDir.isEmpty() ? AppPaths::dataFile(QStringLiteral("crash")) : _crashDir;
}

// Trims the folder to the newest files, then uploads them one after another, oldest first, and
// gives the number sent. A file goes away only once its upload succeeded; a failed or unreadable
// one stays for the next call.
QCoro::Task<int> CrashCatcher::sendPendingReports() {
    using namespace crash_catcher_impl;
    QFileInfoList files = crashFiles(crashDir());
    // Only the newest few are worth sending.
    while (files.size() > kKeptFiles) {
        QFile::remove(files.takeFirst().absoluteFilePath());
    }
    const bool enabled = ApiConfigs::enableCrashKit();
    int sent = 0;
    for (const QFileInfo& info : files) {
        const QString path = info.absoluteFilePath();
        // With reporting switched off the files are deleted unsent, so they do not pile up.
        if (!enabled) {
            QFile::remove(path);
            continue;
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            qCWarning(lcCore) << "crash file cannot be read:" << path;
            continue;
        }
        const QString text = QString::fromUtf8(f.read(kMaxFileBytes));
        f.close();
        const qsizetype split = text.indexOf(QStringLiteral("--- frames ---\n"));
        // The marker is 15 characters long with its line break. What stands before it becomes the
        // error, including the App line of the crashed program, and the rest becomes the trace. A
        // file that ends before the marker is all error and gets "(no frames)" below.
        CrashReport r = buildReport(split < 0 ? text.trimmed() : text.left(split).trimmed(),
                                    split < 0 ? QString() : text.mid(split + 15));
        bool ok = false;
        const QString base = info.completeBaseName();
        // The file name is the time of the crash: "1700000000123.log" gives 1700000000123. A name
        // that is no number gives 0, and the report keeps the present time.
        if (const qint64 ms = base.toLongLong(); ms > 0) {
            r.dateTime = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
            r.stackTrace = frame_names::nameFramesWrittenAt(r.stackTrace, ms);
        }
        if (r.stackTrace.isEmpty()) r.stackTrace = QStringLiteral("(no frames)");
        // Uploads directly and not through report, whose repeat check could drop a file and which
        // gives no result to decide the deletion by.
        ok = co_await CrashKitHandler::_upload(QStringLiteral("AppErrorLog"), CrashKitHandler::buildReportText(r),
                                               std::nullopt);
        if (ok) {
            QFile::remove(path);
            ++sent;
        }
    }
    co_return sent;
}

void CrashCatcher::setNavigator(QObject* navigator) { _navigator = navigator; }
QObject* CrashCatcher::navigator() const { return _navigator; }

// Forgets the handler and the last report only; the crash folder and the installed signal handlers
// stay.
void CrashCatcher::resetForTest() {
    _handler = {};
    _hasLast = false;
    _lastText.clear();
    _lastTimeMs = 0;
}
