#pragma once

#include <QtCore/QString>
#include <functional>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class User;
class Book;

// The one wiring point of the program: narrow interfaces to the services that live elsewhere,
// installed once by installServices() (main.cpp) and, in tests, by the test helper with
// recording stand-ins. Asking for a service that was never installed logs its name once and
// reports it to the missing-service handler (tests turn that into a failure); the call then does
// nothing. Installing nullptr removes an implementation again.
namespace ports {

// Who is signed in: the one answer the settings store, the database, the records and the
// requests ask.
class SignedInUser {
public:
    static constexpr const char* kServiceName = "SignedInUser";
    virtual ~SignedInUser() = default;
    // The signed-in user's id; empty when nobody is signed in (a user without a token is not).
    virtual QString userId() const = 0;
};

// The locale the user chose for the interface.
class ChosenLocale {
public:
    static constexpr const char* kServiceName = "ChosenLocale";
    virtual ~ChosenLocale() = default;
    virtual QString languageCode() const = 0; // "en", "zh"
    virtual QString countryCode() const = 0;  // "US", "MO"; empty when the locale has none
};

// The current book.
class CurrentBook {
public:
    static constexpr const char* kServiceName = "CurrentBook";
    virtual ~CurrentBook() = default;
    virtual qint64 currentBookId() const = 0;
};

// The signed-in user's display switches for amounts (the server-sent user settings).
class MoneyDisplay {
public:
    static constexpr const char* kServiceName = "MoneyDisplay";
    virtual ~MoneyDisplay() = default;
    virtual bool thousandsEnabled() const = 0;
    virtual bool multiCurrencyOpen() const = 0;
    virtual QString baseCurrency() const = 0; // empty when unknown
};

// The request layer's one shared HTTP client.
class SharedHttpClient {
public:
    static constexpr const char* kServiceName = "SharedHttpClient";
    virtual ~SharedHttpClient() = default;
    // Forgets the shared client, so that the next server call builds one with the current host
    // and proxy.
    virtual void drop() = 0;
};

// The synchroniser.
class Syncer {
public:
    static constexpr const char* kServiceName = "Syncer";
    virtual ~Syncer() = default;
    virtual void interrupt() = 0;
    // Forgets the last pull time of one book.
    virtual void deleteBook(qint64 bookId) = 0;
};

// The shortcut data handed to the native host.
class Shortcuts {
public:
    static constexpr const char* kServiceName = "Shortcuts";
    virtual ~Shortcuts() = default;
    virtual void updateAllConfig() = 0; // started, never awaited
    virtual void onBookSwitched() = 0;  // started, never awaited
    // The books' category lists changed: rebuild the data and send it again; never awaited.
    virtual void onBookChanged() = 0;
    // The accounts changed on the server: send their data again; never awaited.
    virtual void onAssetChanged() = 0;
};

// The feedback-service client.
class Feedback {
public:
    static constexpr const char* kServiceName = "Feedback";
    virtual ~Feedback() = default;
    // (Re)initialises the client with this user, or an anonymous one for nullptr.
    virtual QCoro::Task<void> init(const User* user) = 0;
};

// The local user log.
class UserLogWriter {
public:
    static constexpr const char* kServiceName = "UserLogWriter";
    virtual ~UserLogWriter() = default;
    // A region switch: the mark before (empty for mainland China) and after (none for mainland).
    virtual void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark) = 0;
};

// Failure reports for the crash and error service (App Center).
class FailureLog {
public:
    static constexpr const char* kServiceName = "FailureLog";
    virtual ~FailureLog() = default;
    // Started, never awaited; never fails towards the caller.
    virtual void logFailure(const QString& text) = 0;
};

// The crash reporter: receives error texts.
class CrashReporter {
public:
    static constexpr const char* kServiceName = "CrashReporter";
    virtual ~CrashReporter() = default;
    virtual void report(const QString& text) = 0;
};

// Where pictures of the maker's resource and image hosts live: records build their cover and
// icon addresses through it.
class ResourceHosts {
public:
    static constexpr const char* kServiceName = "ResourceHosts";
    virtual ~ResourceHosts() = default;
    // The resource host followed by path.
    virtual QString resUrl(const QString& path) const = 0;
    virtual QString publicImageHost() const = 0;
    // The user's default book cover, builtInCover when the server sent none.
    virtual QString defaultBookCover(const QString& builtInCover) const = 0;
};

// Books looked up by id for a user (the database's in the program).
class BookLookup {
public:
    static constexpr const char* kServiceName = "BookLookup";
    virtual ~BookLookup() = default;
    virtual std::optional<Book> findByUserAndId(qint64 bookId, const QString& userId) = 0;
};

namespace detail {
// One slot per interface; enrolled on first use so that uninstallAll() reaches it.
struct Slot {
    const char* name;
    void* impl = nullptr;
};
void enrol(Slot* slot);
void reportMissing(const char* name);

template <class I>
Slot& slotOf() {
    static Slot slot{I::kServiceName};
    static const bool enrolled = (enrol(&slot), true);
    (void)enrolled;
    return slot;
}
} // namespace detail

// Installs (or with nullptr removes) the implementation of interface I; not owned.
template <class I>
void install(I* impl) {
    detail::slotOf<I>().impl = impl;
}
// The installed implementation of I; nullptr, logged and reported, when none is.
template <class I>
I* find() {
    detail::Slot& slot = detail::slotOf<I>();
    if (!slot.impl) detail::reportMissing(slot.name);
    return static_cast<I*>(slot.impl);
}
template <class I>
bool installed() {
    return detail::slotOf<I>().impl != nullptr;
}

// Removes every implementation and forgets which missing ones were logged (tests).
void uninstallAll();
// Receives the name of each service asked for but not installed; the default only logs (once
// per name). Tests install one that fails the running test.
void setMissingServiceHandler(std::function<void(const QString& name)> handler);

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
void shortcutsBookChanged();
void shortcutsAssetChanged();
QCoro::Task<void> initFeedback(const User* user);
void logSwitchLocation(const QString& oldMark, const std::optional<QString>& newMark);
void reportFailure(const QString& text);
void reportError(const QString& text);
// The resource hosts' addresses; empty while no implementation is installed.
QString resUrl(const QString& path);
QString publicImageHost();
QString defaultBookCover(const QString& builtInCover);

} // namespace ports

using BookLookup = ports::BookLookup;
