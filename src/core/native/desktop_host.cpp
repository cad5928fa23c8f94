/*
 * Lets one running instance take calls from later launches over a local socket. listen() claims
 * the data folder's socket, onConnection() admits or refuses each client, readLine() gathers its
 * line under a size and time limit, and serve() runs the handler and writes the answer. send() is
 * the client's side of the same exchange and blocks its thread. Two pieces of state govern
 * admission: _open counts the admitted sockets until they are destroyed, and _reading lists those
 * that can still be closed to make room.
 */
#include "core/native/desktop_host.h"

#include "core/native/launch_request.h"
#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include "utils/log_categories.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <memory>

#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>

namespace desktop_host_impl {

using Json = nlohmann::ordered_json;

QString runtimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

// dump() without indentation escapes newlines inside strings, so the one added here is the only
// raw newline and marks the end of the message.
QByteArray line(const Json& j) { return QByteArray::fromStdString(j.dump()) + '\n'; }

// Whether the peer is this program (the same executable, run by this user): a later launch
// handing over its call.
bool fromOwnProgram(QLocalSocket* socket) {
    ucred cred{};
    socklen_t size = sizeof cred;
    const qintptr fd = socket->socketDescriptor();
    if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
    if (cred.uid != ::getuid()) return false;
    if (cred.pid == ::getpid()) return true;
    static const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    // Two links that cannot be read both give an empty string and would compare equal, so an empty
    // own path counts as no match.
    return !self.isEmpty() && QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(cred.pid)) == self;
}

constexpr const char* kOwnProperty = "zelvoOwnProgram";

} // namespace desktop_host_impl

DesktopHost::DesktopHost(QObject* parent) : QObject(parent) {}

DesktopHost::~DesktopHost() = default;

QString DesktopHost::serverName(const QString& dataDir) {
    const QByteArray canonical = QFile::encodeName(QDir(dataDir).absolutePath());
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(16));
    // Linux limits a socket path to 108 bytes, and 16 hex digits stand for a folder path of
    // whatever length. With uid 1000 the part after the runtime folder takes 33 characters, so
    // under /run/user/1000 the name has 47.
    return desktop_host_impl::runtimeDir() + QStringLiteral("/zelvo-") + QString::number(::getuid()) +
           QStringLiteral("-") + digest + QStringLiteral(".sock");
}

std::optional<DesktopHost::Call> DesktopHost::parseCall(const QByteArray& line) {
    using desktop_host_impl::Json;
    Json msg = json_input::parse(line, "native call");
    if (msg.is_discarded() || !msg.is_object()) return std::nullopt;
    auto method = msg.find("method");
    if (method == msg.end() || !method->is_string() || method->get_ref<const std::string&>().size() > 200)
        return std::nullopt;
    Call call;
    call.method = QString::fromStdString(method->get<std::string>());
    if (auto arg = msg.find("argument"); arg != msg.end()) call.argument = std::move(*arg);
    return call;
}

bool DesktopHost::listen(const QString& dataDir) {
    if (_server && _server->isListening()) return true;
    const QString name = serverName(dataDir);
    if (!_server) {
        _server = new QLocalServer(this);
        // Has to be set before listen(), which creates the socket with these access rights.
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        _server->setMaxPendingConnections(8);
        connect(_server, &QLocalServer::newConnection, this, &DesktopHost::onConnection);
    }
    {
        // Listening would replace the socket of an instance that is still running.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) {
            qCWarning(lcCore) << "another instance already serves this data folder";
            return false;
        }
    }
    // Removal may come only after the probe found nobody: it deletes the socket file even when a
    // live instance owns it, and later launches could then no longer reach that instance.
    QLocalServer::removeServer(name);
    if (_server->listen(name)) return true;
    if (_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answers on it: a socket left by an instance that died.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(kProbeMs)) {
            qCWarning(lcCore) << "another instance already serves this data folder";
            return false;
        }
        QLocalServer::removeServer(name);
        if (_server->listen(name)) return true;
    }
    qCWarning(lcCore) << "single-instance socket cannot listen:" << _server->errorString();
    return false;
}

QString DesktopHost::fullServerName() const { return _server ? _server->fullServerName() : QString(); }

void DesktopHost::setHandler(Handler handler) { _handler = std::move(handler); }

void DesktopHost::onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Sockets deleted meanwhile leave null entries, and the search below dereferences entries
        // without a test, so the null ones must go first.
        std::erase_if(_reading, [](const QPointer<QLocalSocket>& s) { return s.isNull(); });
        const bool own = desktop_host_impl::fromOwnProgram(socket);
        socket->setProperty(desktop_host_impl::kOwnProperty, own);
        if (_open >= kMaxConnections) {
            // A client that holds its connection without sending gives way to a new one; another
            // program's gives way first, so a flood of them never closes a hand-over of this program.
            auto victim = std::find_if(_reading.begin(), _reading.end(), [](const QPointer<QLocalSocket>& s) {
                return !s->property(desktop_host_impl::kOwnProperty).toBool();
            });
            // A newcomer of this program may displace the oldest of its own connections; another
            // program's newcomer may not and is refused. Connections already being answered have
            // left _reading and cannot be chosen.
            if (victim == _reading.end() && own && !_reading.empty()) victim = _reading.begin();
            if (victim == _reading.end()) {
                qCWarning(lcCore) << "native call refused: too many open connections";
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Copied because erase() invalidates victim. Deleting directly runs the destroyed
            // handler at once, so _open falls from 8 to 7 before it is raised again for the
            // newcomer; with deleteLater() it would reach 9.
            QPointer<QLocalSocket> oldest = *victim;
            _reading.erase(victim);
            qCWarning(lcCore) << "native call refused: connection closed to make room for a new one";
            oldest->abort();
            delete oldest.data(); // frees its place at once
        }
        ++_open;
        connect(socket, &QObject::destroyed, this, [this] { --_open; });
        readLine(socket);
    }
}

void DesktopHost::readLine(QLocalSocket* socket) {
    // One byte over the limit is let in so that an overlong line can be recognized: 65,536 bytes
    // before the newline still pass, while 65,537 bytes without one are refused.
    socket->setReadBufferSize(kMaxMessageBytes + 1);
    _reading.push_back(socket);
    auto buffer = std::make_shared<QByteArray>();
    // Shared, because the handler has to disconnect itself, and its connection exists only after
    // the handler has been made.
    auto reading = std::make_shared<QMetaObject::Connection>();
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
        qCWarning(lcCore) << "native call refused: no complete line in time";
        socket->abort();
        socket->deleteLater();
    });
    deadline->start(_lineDeadlineMs);
    auto take = [this, socket, buffer, reading, deadline] {
        *buffer += socket->read(kMaxMessageBytes + 1 - buffer->size());
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) {
            if (buffer->size() > kMaxMessageBytes) {
                qCWarning(lcCore) << "native call refused: no complete line within" << kMaxMessageBytes << "bytes";
                disconnect(*reading);
                socket->abort();
                socket->deleteLater();
            }
            return;
        }
        // From here the socket belongs to serve(): further bytes are not read as a second call,
        // the deadline no longer cuts off a slow handler, and leaving _reading keeps
        // onConnection() from closing it to make room.
        disconnect(*reading);
        deadline->stop();
        std::erase_if(_reading, [socket](const QPointer<QLocalSocket>& s) { return s.isNull() || s == socket; });
        detach(serve(socket, buffer->left(end)), "local call");
    };
    *reading = connect(socket, &QLocalSocket::readyRead, socket, take);
    // Data may have arrived before readyRead was connected, and no new signal would come for it.
    if (socket->bytesAvailable() > 0) take();
}

QCoro::Task<void> DesktopHost::serve(QLocalSocket* raw, QByteArray body) {
    using namespace desktop_host_impl;
    QPointer<QLocalSocket> socket(raw);
    QPointer<DesktopHost> self(this);
    std::optional<Call> call = parseCall(body);
    body = QByteArray();
    if (!call) {
        qCWarning(lcCore) << "native call refused: not a method call";
        socket->abort();
        socket->deleteLater();
        co_return;
    }
    const QString method = std::move(call->method);
    const Json argument = std::move(call->argument);
    call.reset();
    MethodResult result = MethodResult::notImplemented();
    if (method == QLatin1String(LaunchRequest::kRaiseMethod)) {
        emit raiseRequested();
        result = MethodResult::ok();
    } else if (_handler) {
        // A desktop action opens its page in the window, which comes to the front for the typing.
        if (method == QLatin1String("clickShortcut")) emit raiseRequested();
        try {
            // The copy keeps the handler's captures alive while its coroutine is suspended, even
            // if setHandler() replaces _handler meanwhile.
            Handler handler = _handler;
            result = co_await handler(method, argument);
        } catch (const std::exception& e) {
            qCWarning(lcCore) << "native call failed:" << method << e.what();
            result = MethodResult{nullptr, QString::fromUtf8(e.what())};
        }
    }
    // The socket or the host may have been deleted during the await, so neither is touched before
    // this test.
    if (!socket || !self) co_return;
    const Json answer = result.error ? Json{{"error", result.error->toStdString()}} : Json{{"reply", result.reply}};
    socket->write(line(answer));
    socket->flush();
    socket->disconnectFromServer();
    // A client that never reads its answer does not keep the place.
    if (socket)
        QTimer::singleShot(_lineDeadlineMs, socket.data(), [s = socket.data()] {
            // The socket is the timer's context, so this does not run once the socket has been
            // deleted.
            s->abort();
            s->deleteLater();
        });
}

std::optional<nlohmann::ordered_json> DesktopHost::send(const QString& dataDir, const QString& method,
                                                        const nlohmann::ordered_json& argument, int timeoutMs) {
    using namespace desktop_host_impl;
    QLocalSocket socket;
    socket.connectToServer(serverName(dataDir));
    // Nothing and an empty object tell the caller different things: nothing means the call could
    // not be handed over, an empty object that it was sent but no usable answer came back.
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    socket.write(line(Json{{"method", method.toStdString()}, {"argument", argument}}));
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    QByteArray buffer;
    // The instance may take a while to act (an automatic record is awaited).
    while (!buffer.contains('\n') && buffer.size() <= kMaxMessageBytes) {
        // The 30 seconds hold for each wait, not for the whole answer.
        if (!socket.waitForReadyRead(30000)) break;
        buffer += socket.readAll();
    }
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) return Json::object();
    Json answer = json_input::parse(buffer.left(end), "native call answer");
    if (answer.is_discarded() || !answer.is_object()) return Json::object();
    return answer;
}
