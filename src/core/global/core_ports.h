#pragma once

#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class User;

// Narrow doors from the application core to services that live elsewhere (the request layer,
// the synchroniser, the shortcut data of the native host, the feedback client, the user log). Each service installs its implementation at start-up; until it
// does, the core's calls do nothing. Installing nullptr removes an implementation again.
namespace ports {

// The request layer's one shared HTTP client.
class SharedHttpClient {
public:
    virtual ~SharedHttpClient() = default;
    // Forgets the shared client, so that the next server call builds one with the current host
    // and proxy.
    virtual void drop() = 0;
};

// The synchroniser.
class Syncer {
public:
    virtual ~Syncer() = default;
    virtual void interrupt() = 0;
    // Forgets the last pull time of one book.
    virtual void deleteBook(qint64 bookId) = 0;
};

// The shortcut data handed to the native host.
class Shortcuts {
public:
    virtual ~Shortcuts() = default;
    virtual void updateAllConfig() = 0; // started, never awaited
    virtual void onBookSwitched() = 0;  // started, never awaited
};

// The feedback-service client.
class Feedback {
public:
    virtual ~Feedback() = default;
    // (Re)initialises the client with this user, or an anonymous one for nullptr.
    virtual QCoro::Task<void> init(const User* user) = 0;
};

// The local user log.
class UserLogWriter {
public:
    virtual ~UserLogWriter() = default;
    // A region switch: the mark before (empty for mainland China) and after (none for mainland).
    virtual void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) = 0;
};

// Failure reports for the crash and error service (App Center).
class FailureLog {
public:
    virtual ~FailureLog() = default;
    // Started, never awaited; never fails towards the caller.
    virtual void report(const QString& text) = 0;
};

void install(SharedHttpClient* impl);
void install(FailureLog* impl);
void install(Syncer* impl);
void install(Shortcuts* impl);
void install(Feedback* impl);
void install(UserLogWriter* impl);

SharedHttpClient* sharedHttpClient();
Syncer* syncer();
Shortcuts* shortcuts();
Feedback* feedback();
UserLogWriter* userLogWriter();
FailureLog* failureLog();

// The calls the core makes; each does nothing while no implementation is installed.
void dropSharedHttpClient();
void interruptSync();
void syncDeleteBook(qint64 bookId);
void updateAllShortcuts();
void shortcutsBookSwitched();
QCoro::Task<void> initFeedback(const User* user);
void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark);
void reportFailure(const QString& text);

} // namespace ports
