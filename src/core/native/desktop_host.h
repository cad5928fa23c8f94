#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <deque>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The answer of one call: a reply value, or an error text.
struct MethodResult {
    nlohmann::ordered_json reply; // null for none
    std::optional<QString> error;

    static MethodResult ok(nlohmann::ordered_json v = nullptr) { return {std::move(v), std::nullopt}; }
    static MethodResult notImplemented() { return {nullptr, QStringLiteral("Not implemented")}; }
};

// One running instance per data folder. The first launch listens on a socket that only this
// user can open, in the runtime folder; later launches hand it their call and end. Each
// connection carries one JSON line {"method","argument"} of at most kMaxMessageBytes, whole
// within the line deadline, and gets one line back, {"reply": v} or {"error": text}. Anything
// else closes the connection with a log line. At most kMaxConnections are served at once: a
// new one then closes the oldest still sending its line, or is closed itself.
class DesktopHost : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<MethodResult>(const QString& method, const nlohmann::ordered_json& arg)>;

    static constexpr qint64 kMaxMessageBytes = 64 * 1024;
    static constexpr int kProbeMs = 500;
    static constexpr int kMaxConnections = 8;
    static constexpr int kLineDeadlineMs = 5000;

    explicit DesktopHost(QObject* parent = nullptr);
    ~DesktopHost() override;

    // The socket of a data folder.
    static QString serverName(const QString& dataDir);

    // One call line (without its newline) as method and argument; none when it is not a call.
    struct Call {
        QString method;
        nlohmann::ordered_json argument;
    };
    static std::optional<Call> parseCall(const QByteArray& line);

    // Becomes the instance of the data folder: listens, removing a stale socket first.
    bool listen(const QString& dataDir);
    QString fullServerName() const;

    void setHandler(Handler handler);
    // The time a client has to send its whole line (tests shorten it).
    void setLineDeadlineMs(int ms) { _lineDeadlineMs = ms; }
    // Connections being read or answered now.
    int openConnections() const { return _open; }

    // Hands one call to the running instance of the data folder, waiting up to timeoutMs for it
    // to answer the connection. None when no instance answers; else the instance's answer line
    // (a JSON object).
    static std::optional<nlohmann::ordered_json> send(const QString& dataDir, const QString& method,
                                                      const nlohmann::ordered_json& argument, int timeoutMs = kProbeMs);

signals:
    void raiseRequested();

private:
    void onConnection();
    void readLine(QLocalSocket* socket);
    QCoro::Task<void> serve(QLocalSocket* socket, QByteArray line);

    QLocalServer* _server = nullptr;
    Handler _handler;
    int _lineDeadlineMs = kLineDeadlineMs;
    int _open = 0;
    std::deque<QPointer<QLocalSocket>> _reading; // oldest first: connections still sending their line
};
