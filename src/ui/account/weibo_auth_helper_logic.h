#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

// An answer of the Weibo authorisation: code 0 with the Weibo user id and an access token, -1
// when the user cancelled, anything else when it failed.
struct WeiboAuthResponse {
    int errCode = 0;
    QString uid;
    QString accessToken;
};

// Weibo's authorisation on this platform (no Weibo kit exists here): Weibo's authorise page in
// the browser, whose answer the maker's relay page keeps for the state until the program, polling
// every 2 s for at most 5 minutes, collects it. A newer start replaces the watched state.
class WeiboAuthHelper : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const WeiboAuthResponse&)>;
    static constexpr int kPollIntervalMs = 2'000;
    static constexpr int kPollLimitMs = 300'000;

    explicit WeiboAuthHelper(QObject* parent = nullptr);
    ~WeiboAuthHelper() override;

    // The Weibo application key of the installation; empty (the default): not offered.
    static QString appKey();
    static bool isConfigured() { return !appKey().isEmpty(); }
    // Weibo's authorise page for a state, answered on the relay page; empty without a usable host.
    static QString authorizeUrl(const QString& state);
    // The relay's poll address of a state; empty when the relay host is not allowed.
    static QString pollUrl(const QString& state);

    void listen(Handler handler) { _handler = std::move(handler); }
    // False (nothing started) without an application key or a usable relay host.
    bool startAuth();
    const QString& state() const { return _state; }

private:
    QCoro::Task<void> poll(QString state);

    QString _state;
    Handler _handler;
};
