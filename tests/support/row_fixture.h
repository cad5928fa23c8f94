#pragma once

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QStringList>

namespace testsupport {

// Compares a list's rows, one line each, with the stored file tests/data/lists/<name>; with
// ZELVO_RECORD_ROWS set it writes them there instead.
inline void compareWithRowFixture(const QStringList& rows, const char* name) {
    QFile f(QStringLiteral(ZELVO_TEST_DATA_DIR "/lists/") + QLatin1String(name));
    if (qEnvironmentVariableIsSet("ZELVO_RECORD_ROWS")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((rows.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QStringList stored = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(rows, stored);
}

} // namespace testsupport
