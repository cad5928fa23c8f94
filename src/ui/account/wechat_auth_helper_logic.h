#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

namespace QCoro {
template <typename T>
class Task;
}

// An authorisation answer of the WeChat sign-in plug-in.
struct WeChatAuthResponse {
    int errCode = 0;
    QString code;
    QString state;
    bool web = false; // the code came from the website QR sign-in
};

// The WeChat sign-in plug-in as the program uses it.
class WeChatAuthPlugin {
public:
    using Handler = std::function<void(const WeChatAuthResponse&)>;
    virtual ~WeChatAuthPlugin() = default;
    virtual bool registerApp(const QString& appId, const QString& universalLink) = 0;
    virtual bool isInstalled() = 0;
    virtual void authorize(const QString& scope, const QString& state) = 0;
    // Whatever the plug-in answers for this state of the QR sign-in in the browser.
    virtual void watchWebAuth(const QString& state) = 0;
    virtual int subscribe(Handler handler) = 0;
    virtual void unsubscribe(int id) = 0;
};

// The plug-in of this platform (no WeChat application exists here): codes of the QR sign-in
// reach it through the maker's relay page, which it polls every 2 s for at most 5 minutes, until
// a newer state replaces the watched one.
class DesktopWeChatPlugin : public QObject, public WeChatAuthPlugin {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 2'000;
    static constexpr int kPollLimitMs = 300'000;

    explicit DesktopWeChatPlugin(QObject* parent = nullptr);
    ~DesktopWeChatPlugin() override;

    bool registerApp(const QString& appId, const QString& universalLink) override;
    bool isInstalled() override { return false; }
    void authorize(const QString&, const QString&) override {}
    void watchWebAuth(const QString& state) override;
    int subscribe(Handler handler) override;
    void unsubscribe(int id) override;

    // The poll address of a state on the relay host; empty when the host is not allowed.
    static QString pollUrl(const QString& state);

private:
    QCoro::Task<void> poll(QString state);
    void deliver(const WeChatAuthResponse& r);

    QString _state;
    int _nextId = 1;
    QList<QPair<int, Handler>> _handlers;
};

// Obtains a one-time WeChat authorisation code: through the plug-in when WeChat is installed,
// otherwise through WeChat's QR sign-in page in the browser. Only an answer carrying the latest
// state is accepted.
class WeChatAuthHelper : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const QString& code, bool webauth)>;
    using ErrorCallback = std::function<void()>;

    // plugin: not owned; none takes the program's desktop plug-in.
    explicit WeChatAuthHelper(WeChatAuthPlugin* plugin = nullptr, QObject* parent = nullptr);
    ~WeChatAuthHelper() override;

    // The WeChat application id of the installation; empty (the default) means WeChat sign-in is
    // not offered.
    static QString appId();
    static bool isConfigured() { return !appId().isEmpty(); }
    // WeChat's QR sign-in page for a state.
    static QString qrConnectUrl(const QString& state);

    void init(Callback callback, ErrorCallback errorCallback = {});
    // False (nothing started) without a configured application id.
    bool startAuth();
    void dispose();

    const QString& state() const { return _state; }
    bool installed() const { return _installed; }
    void onResponse(const WeChatAuthResponse& r);

private:
    WeChatAuthPlugin* _plugin = nullptr;
    bool _installed = false;
    QString _state;
    Callback _callback;
    ErrorCallback _errorCallback;
    int _subscription = 0;
};

// The program's one desktop plug-in.
WeChatAuthPlugin& desktopWeChatPlugin();
