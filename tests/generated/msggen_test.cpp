/*
 * Runs the Python message generator as a child process on small fixture tables and judges it by
 * exit code and error output. Everything goes through runScript: runGenerator points it at a
 * fixture folder, and the lint tests first build a changed copy of the lint_good fixture in a
 * temporary folder. A run that succeeds exits with 0, and a refused table exits with 1 and names
 * the key on standard error.
 */
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "l10n_test_util.h"

namespace msggen_test_impl {

// Script and fixtures are located relative to this source file, so the source tree must still be
// at its build-time path when the tests run.
QString here() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath(); }

struct GeneratorRun {
    // Stays -1 when the process does not end normally, which keeps a crash apart from the
    // generator's own 0 and 1.
    int exitCode = -1;
    QString err;
};

GeneratorRun runScript(QStringList args) {
    // python3 expects the script path before the script's own options. The list is taken by value,
    // so the caller's copy does not change.
    args.prepend(here() + QStringLiteral("/../../tools/msggen/msggen.py"));
    QProcess p;
    p.start(QStringLiteral("python3"), args);
    // Waits at most 60 seconds. The result is also false when python3 cannot be started.
    EXPECT_TRUE(p.waitForFinished(60000));
    // QProcess gives a meaningful exit code only after a normal exit, hence the check before it is
    // read.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

// With an empty out the --out option is left off entirely, which suits the runs that are expected
// to fail.
GeneratorRun runGenerator(const QString& fixture, const QString& out = QString()) {
    QStringList args = {QStringLiteral("--data"), here() + QStringLiteral("/fixtures/") + fixture};
    if (!out.isEmpty()) args << QStringLiteral("--out") << out;
    return runScript(args);
}

// A copy of the lint fixture with one text of one table set (or removed when text is null).
bool writeLintCase(const QString& dir, const char* locale, const char* key, const char* text) {
    // The fixture itself is only read, and all edits go to the copy. QFile::copy does not
    // overwrite, so dir must not yet contain these files.
    const QDir from(here() + QStringLiteral("/fixtures/lint_good"));
    for (const QString& name : from.entryList(QDir::Files))
        if (!QFile::copy(from.filePath(name), dir + QLatin1Char('/') + name)) return false;
    QFile f(dir + QLatin1Char('/') + QString::fromLatin1(locale) + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
    // Closed here because the same QFile is opened again below in a different mode.
    f.close();
    // Null and "" differ: null removes the key, while "" stores an empty text, which the linter
    // reports as a separate fault.
    if (text)
        table.insert(QString::fromLatin1(key), QString::fromUtf8(text));
    else
        table.remove(QString::fromLatin1(key));
    // Truncating matters when the new JSON is shorter, as the end of the old content would
    // otherwise remain.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(QJsonDocument(table).toJson());
    // Returning destroys f, which flushes and closes it, so the script started afterwards reads
    // the complete table.
    return true;
}

} // namespace msggen_test_impl

using namespace msggen_test_impl;

TEST(MessageGenerator, RefusesBadTablesNamingTheKey) {
    struct Case {
        const char* fixture;
        // Part of the error output, with the key in quotes.
        const char* mustName;
    } cases[] = {
        {"duplicate_key", "duplicate key 'bill_add'"},
        {"slot_out_of_order", "'bill_count'"},
        {"english_slot_order", "'bill_count'"},
        {"slot_missing", "'bill_count'"},
        {"not_in_english", "'bill_remove' is missing in en.json"},
        {"colliding_accessor", "'asset_stat_title'"},
    };
    for (const auto& c : cases) {
        const GeneratorRun r = runGenerator(QString::fromLatin1(c.fixture));
        // An uncaught Python exception also ends with 1, so the exit code alone proves little. The
        // key in the error output shows that the table was refused for the expected reason.
        EXPECT_EQ(r.exitCode, 1) << c.fixture;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.mustName))) << c.fixture << ": " << r.err.toStdString();
    }
}

TEST(MessageGenerator, GivesIllegalKeysLegalAccessorNames) {
    QTemporaryDir out;
    const GeneratorRun r = runGenerator(QStringLiteral("good"), out.path());
    // Without a successful run there may be no header to read, so the test stops here.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile h(out.path() + QStringLiteral("/s.h"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(header.contains(QStringLiteral("QString asset_stat_title() const;")));
    // "delete" is a C++ keyword and cannot name a method, so the accessor carries a trailing
    // underscore.
    EXPECT_TRUE(header.contains(QStringLiteral("QString delete_() const;")));
    // A text with two slots gets one parameter for each, in slot order.
    EXPECT_TRUE(header.contains(QStringLiteral("QString bill_count(const QString& a1, const QString& a2) const;")));
    EXPECT_TRUE(header.contains(QStringLiteral("QString common_month() const;")));
}

TEST(MessageLint, EachFaultFailsNamingLocaleAndKey) {
    struct Case {
        const char* locale;
        const char* key;
        const char* text; // nullptr: the key is removed
        // Offending characters are not reported in text order: 帐单 is named as 单帐.
        const char* reason;
    } cases[] = {
        {"zh_TW", "bill_list", nullptr, "missing and not listed"},
        {"zh_CN", "repeattask_repeat_error", "请选择重复周期", "listed in absent_keys.json but present"},
        {"zh_TW", "bill_list", "帐单", "simplified characters 单帐"},
        {"zh_CN", "bill_list", "帳單", "traditional characters 單帳"},
        {"zh_TW", "select_account", "Select Account", "still the English text"},
        {"zh_CN", "category_select", "请选择 category", "English words category"},
        {"zh_CN", "saving_plan_level_1_a", "加油！好的开始是成功的一半", "';;'"},
        {"zh_CN", "common_cancel", "", "empty"},
        {"zh_TW", "x_year", "某年", "the letters X"},
        {"zh_HK", "bill_list", "帐单", "simplified characters 单帐"},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so that only one fault is present and the copy never meets
        // existing files.
        QTemporaryDir dir;
        ASSERT_TRUE(writeLintCase(dir.path(), c.locale, c.key, c.text)) << c.key;
        const GeneratorRun r = runScript({QStringLiteral("--data"), dir.path(), QStringLiteral("--lint")});
        // Gives for example "zh_TW.json: key 'bill_list'", tying the message to both the table and
        // the key.
        const QString named =
            QStringLiteral("%1.json: key '%2'").arg(QString::fromLatin1(c.locale), QString::fromLatin1(c.key));
        EXPECT_EQ(r.exitCode, 1) << c.locale << " " << c.key;
        EXPECT_TRUE(r.err.contains(named)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.reason))) << r.err.toStdString();
    }
}

TEST(MessageLint, CleanFixtureAndExceptionsPass) {
    // The unchanged fixture has to pass, or the failures in the test above could come from the
    // fixture instead of the inserted fault.
    const GeneratorRun clean =
        runScript({QStringLiteral("--data"), here() + QStringLiteral("/fixtures/lint_good"), QStringLiteral("--lint")});
    EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
    // The Hong Kong table may keep its listed simplified characters.
    QTemporaryDir dir;
    ASSERT_TRUE(writeLintCase(dir.path(), "zh_HK", "bill_list", "帳單"));
    QFile en(dir.path() + QStringLiteral("/en.json"));
    ASSERT_TRUE(en.open(QIODevice::ReadOnly));
    QJsonObject english = QJsonDocument::fromJson(en.readAll()).object();
    en.close();
    // A new key has to enter the English table first, since the generator refuses keys that
    // en.json lacks.
    english.insert(QStringLiteral("group_delete"), QStringLiteral("Delete Group"));
    ASSERT_TRUE(en.open(QIODevice::WriteOnly | QIODevice::Truncate));
    en.write(QJsonDocument(english).toJson());
    en.close();
    // Both tables need the key too, because the linter reports a missing key that is not listed as
    // absent.
    for (const char* loc : {"zh_CN", "zh_TW"}) {
        QFile t(dir.path() + QLatin1Char('/') + QString::fromLatin1(loc) + QStringLiteral(".json"));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        QJsonObject table = QJsonDocument::fromJson(t.readAll()).object();
        t.close();
        // Index 3 is the first letter of the country: 'C' in zh_CN, 'T' in zh_TW.
        table.insert(QStringLiteral("group_delete"),
                     loc[3] == 'C' ? QStringLiteral("删除分组") : QStringLiteral("刪除分組"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(QJsonDocument(table).toJson());
    }
    QFile hk(dir.path() + QStringLiteral("/zh_HK.json"));
    ASSERT_TRUE(hk.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The Hong Kong table is replaced whole by this one entry, whose text mixes the simplified 删
    // with the traditional 組.
    hk.write(QStringLiteral("{\"group_delete\": \"删除分組\"}").toUtf8());
    hk.close();
    const GeneratorRun r = runScript({QStringLiteral("--data"), dir.path(), QStringLiteral("--lint")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST(MessageLint, HongKongOverridesOnlyTaiwanKeys) {
    QTemporaryDir dir;
    // Removes the key from the Taiwan table only, so the entry in the Hong Kong table no longer
    // has anything to override.
    ASSERT_TRUE(writeLintCase(dir.path(), "zh_TW", "select_account", nullptr));
    // Runs without --lint, so this rule already holds for ordinary generation.
    const GeneratorRun r = runScript({QStringLiteral("--data"), dir.path()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("zh_HK.json: key 'select_account'"))) << r.err.toStdString();
}
