#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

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
// connection carries one JSON line {"method","argument"} of at most 1 MiB and gets one line
// back, {"reply": v} or {"error": text}. Anything else closes the connection with a log line.
class DesktopHost : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<MethodResult>(const QString& method, const nlohmann::ordered_json& arg)>;

    static constexpr qint64 kMaxMessageBytes = 1024 * 1024;
    static constexpr int kProbeMs = 500;

    explicit DesktopHost(QObject* parent = nullptr);
    ~DesktopHost() override;

    // The socket of a data folder.
    static QString serverName(const QString& dataDir);

    // Becomes the instance of the data folder: listens, removing a stale socket first.
    bool listen(const QString& dataDir);
    bool isListening() const;
    QString fullServerName() const;

    void setHandler(Handler handler);

    // Hands one call to the running instance of the data folder, waiting up to timeoutMs for it
    // to answer the connection. None when no instance answers; else the instance's answer line
    // (a JSON object).
    static std::optional<nlohmann::ordered_json> send(const QString& dataDir, const QString& method,
                                                      const nlohmann::ordered_json& argument, int timeoutMs = kProbeMs);

signals:
    void raiseRequested();

private:
    void onConnection();
    QCoro::Task<void> serve(QLocalSocket* socket);

    QLocalServer* _server = nullptr;
    Handler _handler;
};
