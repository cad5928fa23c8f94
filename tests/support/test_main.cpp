// Test entry point: an offscreen QApplication and a private data folder per test process.
#include "support/test_env.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dataDir;
    qputenv("ZELVO_DATA_DIR", dataDir.path().toUtf8());
    qunsetenv("ZELVO_CONFIG");

    QApplication app(argc, argv);
    QApplication::setOrganizationName("ZelvoTest");
    QApplication::setApplicationName("ZelvoTest");
    testenv::setProcessDataDir(dataDir.path());

    // A child process of a test runs its one task instead of the tests.
    if (const int code = testenv::runChildTaskFromArguments(argc, argv); code >= 0) return code;

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
