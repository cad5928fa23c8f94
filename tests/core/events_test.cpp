/*
 * Checks the typed event keys that sit on top of the text-named bus. The static_asserts fix which
 * listeners and values compile for a key, and the first tests send and receive real values. The
 * rest scans the sources for event names written as plain text: eventNames reads the names from
 * events.h, withoutComments strips each file, and eventLiteralsUnder looks for the quoted names in
 * what remains. The scan needs ZELVO_SOURCE_DIR to point at the source tree.
 */
#include "bean/bill.h"
#include "utils/events.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace events_test_impl {

// True when listen(key, fn) compiles, which lets a refusal be checked without breaking the build.
// This works only while listen rejects a wrong type in its signature; an error inside its body
// would stop the compiler.
template <typename K, typename F>
concept CanListen = requires(const K& key, F fn) {
    listen(key, fn);
};
// The same check for the value side of send.
template <typename K, typename V>
concept CanSend = requires(const K& key, const V& value) {
    send(key, value);
};

using BillAddKey = std::remove_cvref_t<decltype(events::billAdd)>;
using BookSwitchKey = std::remove_cvref_t<decltype(events::bookSwitch)>;
using BillListener = void (*)(const Bill&);
using BillCopyListener = void (*)(Bill);
using BillListListener = void (*)(const QList<Bill>&);
using IntListener = void (*)(int);
using NoArgListener = void (*)();

// A listener of bill.add takes a Bill; anything else does not compile.
static_assert(CanListen<BillAddKey, BillListener>);
// Taking the Bill by value is accepted as well as by reference.
static_assert(CanListen<BillAddKey, BillCopyListener>);
static_assert(!CanListen<BillAddKey, BillListListener>);
static_assert(!CanListen<BillAddKey, IntListener>);
// A key with a value demands a listener that takes it, and a key without one, such as bookSwitch,
// demands a listener with no arguments.
static_assert(!CanListen<BillAddKey, NoArgListener>);
static_assert(CanListen<BookSwitchKey, NoArgListener>);
static_assert(!CanListen<BookSwitchKey, IntListener>);
static_assert(CanSend<BillAddKey, Bill>);
static_assert(!CanSend<BillAddKey, QList<Bill>>);
static_assert(!CanSend<BillAddKey, QString>);
// A listener taking a type the value merely converts to is refused as well.
static_assert(!CanListen<std::remove_cvref_t<decltype(events::accountChange)>, IntListener>);

// Removes comments, keeping string literals; raw strings are kept whole.
QString withoutComments(const QString& text) {
    // One pass over the text. Each branch handles a whole piece starting at i and leaves i on its
    // last character, because the loop's ++i then steps past it.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // At the last character this is a null QChar, so looking ahead never reads past the end.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == 'R' && next == '"') {
            const qsizetype open = text.indexOf('(', i + 2);
            if (open < 0) break;
            // The text between the quote and the bracket belongs to the closing mark: R"x( ends at
            // )x". Slashes and quotes before that mark are plain content.
            const QString end = ")" + text.mid(i + 2, open - i - 2) + "\"";
            const qsizetype close = text.indexOf(end, open);
            // A raw string that is never closed runs to the end of the text.
            const qsizetype stop = close < 0 ? text.size() : close + end.size();
            out += text.mid(i, stop - i);
            i = stop - 1;
        } else if (c == '"' || c == '\'') {
            qsizetype j = i + 1;
            // A backslash skips two characters, so an escaped quote does not end the literal. A
            // line break does, which keeps a stray quote from swallowing the lines after it.
            while (j < text.size() && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' ? 2 : 1;
            out += text.mid(i, j - i + 1);
            i = j;
        } else if (c == '/' && next == '/') {
            const qsizetype nl = text.indexOf('\n', i);
            // Stops one before the line break, so the next round copies the break and the lines
            // stay apart.
            i = (nl < 0 ? text.size() : nl) - 1;
        } else if (c == '/' && next == '*') {
            const qsizetype close = text.indexOf("*/", i + 2);
            i = (close < 0 ? text.size() : close + 2) - 1;
            // A space takes the comment's place, so the words on both sides don't run together.
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

QStringList eventNames() {
    QFile f(QStringLiteral(ZELVO_SOURCE_DIR "/src/utils/events.h"));
    // An unreadable file gives an empty list, which the tests below reject before they rely on the
    // names.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList names;
    // Captures the text in the braces of a key: EventKey<Bill> billAdd{"bill.add"} yields
    // bill.add.
    static const QRegularExpression key(QStringLiteral("EventKey<.+>\\s+\\w+\\{\"([^\"]+)\"\\}"));
    for (auto it = key.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

// Every string literal of an event name in a C++ file under root, except in events.h itself.
QStringList eventLiteralsUnder(const QString& root, const QStringList& names) {
    QStringList hits;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The keys themselves are defined there, so their names have to appear in it.
        if (path.endsWith("/utils/events.h")) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString code = withoutComments(QString::fromUtf8(f.readAll()));
        for (const QString& name : names) {
            // The quotes are part of the search, so bill.add is not found inside "bill.add_more".
            // A file is listed once for each name, however often it occurs.
            if (code.contains('"' + name + '"')) hits << QDir(root).relativeFilePath(path) + ": " + name;
        }
    }
    // The directory iterator promises no order, so sorting makes the result comparable.
    hits.sort();
    return hits;
}

} // namespace events_test_impl

using namespace events_test_impl;

TEST(Events, ValuesArriveAsSentAndEachListenerStopsAlone) {
    QList<qint64> seenBills;
    QList<QList<qint64>> seenDeletes;
    int switches = 0;
    // The callbacks capture local variables and sit on the shared bus, so each one is removed with
    // its token before the test returns.
    const auto a = listen(events::billAdd, [&](const Bill& b) { seenBills << b.id; });
    const auto b = listen(events::bookDelete, [&](const QList<qint64>& ids) { seenDeletes << ids; });
    const auto c = listen(events::bookSwitch, [&] { ++switches; });

    Bill bill;
    bill.id = 42;
    EXPECT_TRUE(send(events::billAdd, bill));
    EXPECT_TRUE(send(events::bookDelete, {7}));
    EXPECT_TRUE(send(events::bookSwitch));
    EXPECT_EQ(seenBills, QList<qint64>({42}));
    EXPECT_EQ(seenDeletes, QList<QList<qint64>>({{7}}));
    EXPECT_EQ(switches, 1);

    unlisten(events::billAdd, a);
    send(events::billAdd, bill);
    send(events::bookSwitch);
    // The second bill was sent after unlisten and is not counted, while the bookSwitch listener
    // went on and counted 2.
    EXPECT_EQ(seenBills.size(), 1);
    EXPECT_EQ(switches, 2);
    unlisten(events::bookDelete, b);
    unlisten(events::bookSwitch, c);
}

TEST(Events, AValueOfAnotherTypeOnTheBusIsRefusedWithALogLine) {
    int calls = 0;
    const auto token = listen(events::billAdd, [&](const Bill&) { ++calls; });
    // Set up before the send, because the warning is matched as it arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("bill\\.add.*refused"));
    // Only an untyped send can do this.
    eventBus().sendEvent(QString::fromLatin1(events::billAdd.name), QVariant::fromValue(QList<Bill>{}));
    // The bus delivers the list of bills, but the typed layer drops it before the callback.
    EXPECT_EQ(calls, 0);
    unlisten(events::billAdd, token);
}

TEST(Events, KeysNameTheEventsOnce) {
    const QStringList names = eventNames();
    // The lower bound catches a pattern that has stopped matching the way keys are written.
    ASSERT_GE(names.size(), 30);
    // A set drops duplicates, so equal sizes mean that no name is used by two keys.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (const char* given :
         {"bill.add", "account.change", "book.switch", "book_refresh_local", "bill.on_sync_success"})
        EXPECT_TRUE(names.contains(given)) << given;
}

TEST(Events, NoEventNameIsWrittenOutsideTheKeys) {
    const QStringList names = eventNames();
    // With no names the scan would find nothing and pass without checking anything.
    ASSERT_FALSE(names.isEmpty());
    // Comparing with an empty list, rather than testing for emptiness, prints the file and the
    // name on failure.
    EXPECT_EQ(eventLiteralsUnder(QStringLiteral(ZELVO_SOURCE_DIR "/src"), names), QStringList());
}

TEST(Events, TheScanFindsANameSentByItsText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders are made first, as opening a QFile for writing does not create them.
    QDir(dir.path()).mkpath("ui/page");
    const auto write = [&](const QString& rel, const QByteArray& text) {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("ui/page/sends.cpp", "void f() { eventBus().sendEvent(\"bill.add\", v); }\n");
    // Here the names stand only in comments, one of them after a string that contains slashes, so
    // this file must give no hit.
    write("ui/page/mentions.cpp",
          "// sends \"bill.add\"\n/* \"book.switch\" */ auto u = \"https://x\"; // \"bill.edit\"\n");
    // The slashes inside the raw string must not start a comment; otherwise book.switch later on
    // the line would be lost.
    write("ui/page/raw.cpp", "auto j = R\"({\"a\":\"//\"})\"; auto e = \"book.switch\";\n");
    EXPECT_EQ(eventLiteralsUnder(dir.path(), {"bill.add", "bill.edit", "book.switch"}),
              QStringList({"ui/page/raw.cpp: book.switch", "ui/page/sends.cpp: bill.add"}));
}
