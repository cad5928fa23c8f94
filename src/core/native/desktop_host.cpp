#include "core/native/desktop_host.h"

#include "core/native/launch_request.h"
#include "utils/log_categories.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <qcoro/qcorolocalsocket.h>

#include <unistd.h>

namespace desktop_host_impl {

using Json = nlohmann::ordered_json;

QString runtimeDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

QByteArray line(const Json& j) { return QByteArray::fromStdString(j.dump()) + '\n'; }

} // namespace desktop_host_impl

DesktopHost::DesktopHost(QObject* parent) : QObject(parent) {}

DesktopHost::~DesktopHost() = default;

QString DesktopHost::serverName(const QString& dataDir) {
    const QByteArray canonical = QFile::encodeName(QDir(dataDir).absolutePath());
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(16));
    return desktop_host_impl::runtimeDir() + QStringLiteral("/zelvo-") + QString::number(::getuid()) +
           QStringLiteral("-") + digest + QStringLiteral(".sock");
}

bool DesktopHost::listen(const QString& dataDir) {
    if (_server && _server->isListening()) return true;
    const QString name = serverName(dataDir);
    if (!_server) {
        _server = new QLocalServer(this);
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

bool DesktopHost::isListening() const { return _server && _server->isListening(); }

QString DesktopHost::fullServerName() const { return _server ? _server->fullServerName() : QString(); }

void DesktopHost::setHandler(Handler handler) { _handler = std::move(handler); }

void DesktopHost::onConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        serve(socket);
    }
}

QCoro::Task<void> DesktopHost::serve(QLocalSocket* raw) {
    using namespace desktop_host_impl;
    QPointer<QLocalSocket> socket(raw);
    QPointer<DesktopHost> self(this);
    QByteArray buffer;
    while (socket && !buffer.contains('\n')) {
        if (buffer.size() > kMaxMessageBytes) break;
        if (socket->bytesAvailable() == 0) {
            const bool more = co_await qCoro(socket.data()).waitForReadyRead(std::chrono::milliseconds(5000));
            if (!socket) co_return;
            if (!more) break;
        }
        buffer += socket->read(kMaxMessageBytes + 2 - buffer.size());
    }
    if (!socket) co_return;
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0 || end > kMaxMessageBytes) {
        qCWarning(lcCore) << "native call refused: no complete message within" << kMaxMessageBytes << "bytes";
        socket->abort();
        co_return;
    }
    const QByteArray body = buffer.left(end);
    Json msg = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (msg.is_discarded() || !msg.is_object() || !msg.contains("method") || !msg["method"].is_string() ||
        msg["method"].get<std::string>().size() > 200) {
        qCWarning(lcCore) << "native call refused: not a method call";
        socket->abort();
        co_return;
    }
    const QString method = QString::fromStdString(msg["method"].get<std::string>());
    const Json argument = msg.contains("argument") ? msg["argument"] : Json(nullptr);
    MethodResult result = MethodResult::notImplemented();
    if (method == QLatin1String(LaunchRequest::kRaiseMethod)) {
        emit raiseRequested();
        result = MethodResult::ok();
    } else if (_handler) {
        try {
            Handler handler = _handler;
            result = co_await handler(method, argument);
        } catch (const std::exception& e) {
            qCWarning(lcCore) << "native call failed:" << method << e.what();
            result = MethodResult{nullptr, QString::fromUtf8(e.what())};
        }
    }
    if (!socket || !self) co_return;
    const Json answer = result.error ? Json{{"error", result.error->toStdString()}} : Json{{"reply", result.reply}};
    socket->write(line(answer));
    socket->flush();
    socket->disconnectFromServer();
}

std::optional<nlohmann::ordered_json> DesktopHost::send(const QString& dataDir, const QString& method,
                                                        const nlohmann::ordered_json& argument, int timeoutMs) {
    using namespace desktop_host_impl;
    QLocalSocket socket;
    socket.connectToServer(serverName(dataDir));
    if (!socket.waitForConnected(timeoutMs)) return std::nullopt;
    socket.write(line(Json{{"method", method.toStdString()}, {"argument", argument}}));
    if (!socket.waitForBytesWritten(timeoutMs)) return std::nullopt;
    QByteArray buffer;
    // The instance may take a while to act (an automatic record is awaited).
    while (!buffer.contains('\n') && buffer.size() <= kMaxMessageBytes) {
        if (!socket.waitForReadyRead(30000)) break;
        buffer += socket.readAll();
    }
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) return Json::object();
    const QByteArray body = buffer.left(end);
    Json answer = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return Json::object();
    return answer;
}
