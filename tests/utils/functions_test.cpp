/*
 * Checks the general helper functions: ids, digests, toasts, clipboard, link opening and small
 * text checks. The helpers reach the user interface only through UiHooks, so the Functions fixture
 * installs a RecordingHost there and a crash reporter that collects texts. A test calls a helper
 * and then reads what reached the host and the reports. Links of the program's own scheme take
 * another path, through GotoHandler, and must not show up in the host.
 */
#include "core/goto_handler.h"
#include "utils/digests.h"
#include "utils/functions.h"
#include "utils/record_ids.h"

#include "utils/ui_hooks.h"
#include <QtCore/QUrlQuery>

#include "utils/clock.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace functions;

namespace functions_test_impl {

// Stands in for the real user interface and keeps what it is asked to do. acceptAll sets the
// answer of canOpenUrl; throwOnOpen makes openUrl fail before the link is recorded, so opened
// holds successful calls only.
class RecordingHost : public IUiHost {
public:
    void showToast(const ToastRequest& r) override { toasts.append(r); }
    void setClipboardText(const QString& text) override { clipboard = text; }
    bool canOpenUrl(const QUrl& url) override {
        asked.append(url.toString());
        return acceptAll;
    }
    bool openUrl(const QUrl& url) override {
        if (throwOnOpen) throw std::runtime_error("no browser");
        opened.append(url.toString());
        return true;
    }
    QList<ToastRequest> toasts;
    QString clipboard;
    QStringList asked, opened;
    bool acceptAll = true;
    bool throwOnOpen = false;
};

class Functions : public ::testing::Test {
protected:
    void SetUp() override {
        // UiHooks is given the address of a fixture member, and the reporter captures this. Both
        // must be removed in TearDown, before the fixture is destroyed, or later calls would reach
        // a dead object.
        UiHooks::setHost(&host);
        UiHooks::setCrashReporter([this](const QString& t) { reports.append(t); });
    }
    void TearDown() override {
        UiHooks::setHost(nullptr);
        UiHooks::setCrashReporter({});
        Clock::reset();
    }
    RecordingHost host;
    QStringList reports;
};

} // namespace functions_test_impl

using namespace functions_test_impl;

TEST_F(Functions, IdsCarryTheTimeAndNeverRepeatInOneMillisecond) {
    // The clock stands still, so all 5000 ids share one millisecond and only the last six digits
    // can keep them apart.
    Clock::setFixedMs(1'717'171'717'171);
    QSet<qint64> seen;
    for (int i = 0; i < 5000; ++i) {
        const qint64 id = generateId();
        const QString digits = QString::number(id);
        ASSERT_EQ(digits.size(), 19);
        // An id is the time in milliseconds times 1,000,000 plus a tail from 100000 to 199999. The
        // 13 digits of the time and six of the tail make 19, which still fits a qint64.
        ASSERT_EQ(id / 1'000'000, Clock::nowMs());
        const qint64 tail = id % 1'000'000;
        ASSERT_GE(tail, 100000);
        ASSERT_LE(tail, 199999);
        ASSERT_FALSE(seen.contains(id)) << id;
        seen.insert(id);
    }
    Clock::reset();
    const qint64 a = generateId(), b = generateId();
    EXPECT_NE(a, b);
    EXPECT_EQ(QString::number(a).size(), 19);
}

TEST_F(Functions, UploadKeysAndDigests) {
    const QRegularExpression hex32("^[0-9a-f]{32}$");
    const QString plain = _generateUploadFileKey();
    EXPECT_TRUE(hex32.match(plain).hasMatch()) << plain.toStdString();
    // The key is a UUID without hyphens: after groups of 8 and 4 digits, index 12 holds the
    // version.
    EXPECT_EQ(plain.at(12), QLatin1Char('4')); // version 4
    const QString imported = _generateUploadFileKey("importfile/");
    // 11 characters of prefix and 32 hex digits.
    EXPECT_EQ(imported.size(), 43);
    EXPECT_TRUE(imported.startsWith("importfile/"));
    EXPECT_NE(_generateUploadFileKey(), _generateUploadFileKey());

    EXPECT_EQ(md5_encode(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_encode("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(md5_encode("记账"),
              QString::fromLatin1(QCryptographicHash::hash(QByteArray("记账"), QCryptographicHash::Md5).toHex()));
}

TEST_F(Functions, ToastsAndClipboard) {
    toast(42, {.durationInMillSec = 3500, .gravity = Qt::AlignTop});
    toastError("failed");
    ASSERT_EQ(host.toasts.size(), 2);
    EXPECT_EQ(host.toasts[0].message, "42");
    EXPECT_EQ(host.toasts[0].durationMs, 3500);
    EXPECT_EQ(host.toasts[0].gravity, Qt::AlignTop);
    EXPECT_FALSE(host.toasts[0].error);
    EXPECT_EQ(host.toasts[1].message, "failed");
    // toastError was given no duration, so this is the default.
    EXPECT_EQ(host.toasts[1].durationMs, 2000);
    EXPECT_TRUE(host.toasts[1].error);

    host.toasts.clear();
    // An empty or absent text is ignored: no toast, and the clipboard is left as it was.
    copyToClipboard(QString());
    copyToClipboard(std::nullopt);
    EXPECT_TRUE(host.toasts.isEmpty());
    EXPECT_TRUE(host.clipboard.isEmpty());
    copyToClipboard(QString("abc"));
    EXPECT_EQ(host.clipboard, "abc");
    ASSERT_EQ(host.toasts.size(), 1);
    // The default message, shown when the caller passes no toastMsg.
    EXPECT_EQ(host.toasts[0].message, "已复制");
    copyToClipboard(QString("x"), {.toastMsg = QString("Copied the id")});
    EXPECT_EQ(host.toasts.last().message, "Copied the id");
}

TEST_F(Functions, OpenUrlOnlyOpensWebAndAppLinks) {
    // beautyUrl is on by default and adds the client parameters, as the opened list shows below;
    // the next call turns it off and the link stays as given.
    EXPECT_TRUE(openUrl("https://example.org/help?x=1"));
    EXPECT_TRUE(openUrl("http://example.org/", {.beautyUrl = false}));
    // The program's own links go to the link handler, never to the system opener.
    int added = 0;
    GotoHandler::instance().registerTarget("add", [&](QObject*, const QUrlQuery&) { return ++added > 0; });
    EXPECT_TRUE(openUrl("zvgoto://bill/add", {.beautyUrl = false}));
    GotoHandler::instance().resetForTest();
    EXPECT_EQ(added, 1);
    // Three links were accepted but only two reached the host; the zvgoto one ran the registered
    // target instead.
    ASSERT_EQ(host.opened.size(), 2);
    EXPECT_EQ(host.opened[0], "https://example.org/help?x=1&zvclient=zelvo&zvvc=1396&os=7");
    EXPECT_EQ(host.opened[1], "http://example.org/");

    // Refused for a scheme other than the accepted ones, for having no scheme, for a missing host,
    // or for being empty. None may reach openUrl of the host, so the count stays at 2.
    for (const char* bad :
         {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "smb://host/share", "http:///nohost", ""}) {
        EXPECT_FALSE(openUrl(bad)) << bad;
    }
    EXPECT_EQ(host.opened.size(), 2);

    // A link no handler takes: false, no toast, no report.
    host.acceptAll = false;
    EXPECT_FALSE(openUrl("https://example.org/"));
    EXPECT_TRUE(host.toasts.isEmpty());
    EXPECT_TRUE(reports.isEmpty());

    host.acceptAll = true;
    host.throwOnOpen = true;
    // An exception from the host must not escape: the caller gets false, and the link and the
    // exception's text go into one report.
    EXPECT_FALSE(openUrl("https://example.org/a", {.beautyUrl = false}));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], "openUrl failed: url=https://example.org/a ex=no browser");
}

TEST_F(Functions, SmallTextFunctions) {
    EXPECT_EQ(getFileName("/tmp/a/b.jpg"), "b.jpg");
    EXPECT_EQ(getFileName("b.jpg"), "b.jpg");
    // Only the forward slash separates, so a Windows path comes back whole, and a trailing slash
    // leaves an empty name.
    EXPECT_EQ(getFileName("C:\\x\\b.jpg"), "C:\\x\\b.jpg");
    EXPECT_EQ(getFileName("/tmp/dir/"), "");

    EXPECT_TRUE(textIsEmpty(std::nullopt));
    EXPECT_TRUE(textIsEmpty(QString("")));
    EXPECT_TRUE(textIsEmpty(QString(" \t\n ")));
    EXPECT_FALSE(textIsEmpty(QString(" a ")));

    // An absent value equals nothing, not even another absent one, while two empty strings are
    // equal.
    EXPECT_FALSE(strEquals(std::nullopt, std::nullopt));
    EXPECT_FALSE(strEquals(QString("a"), std::nullopt));
    EXPECT_TRUE(strEquals(QString("a"), QString("a")));
    EXPECT_TRUE(strEquals(QString(""), QString("")));
    EXPECT_FALSE(strEquals(QString("a"), QString("A")));

    EXPECT_EQ(getCategoryFirstChar(QString("Food")), "F");
    // The emoji takes two UTF-16 units; taking just the first QChar would cut it in half.
    EXPECT_EQ(getCategoryFirstChar(QString("🍔 Burgers")), "🍔");
    EXPECT_EQ(getCategoryFirstChar(QString("餐饮")), "餐");
    EXPECT_EQ(getCategoryFirstChar(QString("")), "-");
    EXPECT_EQ(getCategoryFirstChar(std::nullopt), "-");

    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((Pair<QString, int>{"a", 3}.toString()), "first=a;second=3");
}

TEST_F(Functions, ValidateInputCountsTheTrimmedText) {
    struct Case {
        std::optional<QString> v;
        std::optional<QString> want;
    };
    // No value means the input is valid. The limit of 10 applies after trimming: ten letters with
    // two spaces on each side are 14 characters long and still pass, while eleven letters are too
    // long.
    const Case cases[] = {
        {QString("   "), QString("empty")},        {std::nullopt, QString("empty")},
        {QString("abcdefghijk"), QString("long")}, {QString("  abc  "), std::nullopt},
        {QString("abcdefghij"), std::nullopt},     {QString("  abcdefghij  "), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(form_utils::validateInput(c.v, "empty", "long", 10), c.want) << c.v.value_or("<none>").toStdString();
}
