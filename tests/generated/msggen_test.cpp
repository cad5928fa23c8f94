#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include "l10n_test_util.h"

namespace {

QString here() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath(); }

struct GeneratorRun {
    int exitCode = -1;
    QString err;
};

GeneratorRun runGenerator(const QString& fixture, const QString& out = QString()) {
    QStringList args = {here() + QStringLiteral("/../../tools/msggen/msggen.py"), QStringLiteral("--data"),
                        here() + QStringLiteral("/fixtures/") + fixture};
    if (!out.isEmpty()) args << QStringLiteral("--out") << out;
    QProcess p;
    p.start(QStringLiteral("python3"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

TEST(MessageGenerator, RefusesBadTablesNamingTheKey) {
    struct Case {
        const char* fixture;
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
        EXPECT_EQ(r.exitCode, 1) << c.fixture;
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.mustName))) << c.fixture << ": " << r.err.toStdString();
    }
}

TEST(MessageGenerator, GivesIllegalKeysLegalAccessorNames) {
    QTemporaryDir out;
    const GeneratorRun r = runGenerator(QStringLiteral("good"), out.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile h(out.path() + QStringLiteral("/s.h"));
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    const QString header = QString::fromUtf8(h.readAll());
    EXPECT_TRUE(header.contains(QStringLiteral("QString asset_stat_title() const;")));
    EXPECT_TRUE(header.contains(QStringLiteral("QString delete_() const;")));
    EXPECT_TRUE(header.contains(QStringLiteral("QString bill_count(const QString& a1, const QString& a2) const;")));
    EXPECT_TRUE(header.contains(QStringLiteral("QString common_month() const;")));
}
