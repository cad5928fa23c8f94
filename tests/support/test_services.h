#pragma once

#include "core/book_manager.h"
#include "core/network/request_environment.h"
#include "utils/core_ports.h"
#include "utils/ui_hooks.h"

#include <QtCore/QStringList>
#include <optional>

namespace testsupport {

// Recording stand-ins of every service, installed around each test (see installTestServices):
// nobody signed in, the built-in book, the locale of the loaded texts, no stored books; the
// request layer gets the program's own functions. Each stand-in writes down what it was asked.
struct TestServices : public ports::SignedInUser,
                      public ports::ChosenLocale,
                      public ports::CurrentBook,
                      public ports::SharedHttpClient,
                      public ports::Syncer,
                      public ports::Shortcuts,
                      public ports::Feedback,
                      public ports::UserLogWriter,
                      public ports::CrashReporter,
                      public ports::FailureLog,
                      public IUiHost,
                      public BookLookup {
    QString user;                    // the signed-in user; empty: nobody
    std::optional<QString> language; // none: of the loaded texts
    std::optional<QString> country;  // none: of the loaded texts
    qint64 bookId = -1;
    QStringList calls; // "sync.interrupt", "toast:<text>", ...
    RequestEnvironment requests;

    QString userId() const override { return user; }
    QString languageCode() const override;
    QString countryCode() const override;
    qint64 currentBookId() const override { return bookId; }
    void drop() override { calls << "http.drop"; }
    void interrupt() override { calls << "sync.interrupt"; }
    void deleteBook(qint64 id) override { calls << QStringLiteral("sync.deleteBook:%1").arg(id); }
    void updateAllConfig() override { calls << "shortcuts.updateAll"; }
    void onBookSwitched() override { calls << "shortcuts.bookSwitched"; }
    void onBookChanged() override { calls << "shortcuts.bookChanged"; }
    void onAssetChanged() override { calls << "shortcuts.assetChanged"; }
    QCoro::Task<void> init(const User* u) override;
    void logSwitchLocation(const QString&, const std::optional<QString>&) override {
        calls << "userlog.switchLocation";
    }
    void report(const QString& text) override { calls << "crash:" + text; }
    void logFailure(const QString& text) override { calls << "failure:" + text; }
    void showToast(const ToastRequest& r) override { calls << "toast:" + r.message; }
    void setClipboardText(const QString& text) override { calls << "clipboard:" + text; }
    bool canOpenUrl(const QUrl&) override { return false; }
    bool openUrl(const QUrl& url) override {
        calls << "open:" + url.toString();
        return false;
    }
    std::optional<Book> findByUserAndId(qint64, const QString&) override;
};

// The stand-ins of this test process.
TestServices& services();

// Empties the registry, resets the stand-ins and installs them; the test main runs it before
// and after every test. A service asked for but not installed fails the running test.
void installTestServices();

} // namespace testsupport
