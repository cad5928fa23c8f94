// Test entry point: an offscreen QApplication and a private data folder per test process.
#include "support/test_env.h"
#include "support/test_services.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace test_main_impl {

// Every test starts and ends with the recording stand-ins of the services installed.
class ServicesPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::installTestServices(); }
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::installTestServices(); }
};

} // namespace test_main_impl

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

    testsupport::installTestServices();
    // A child process of a test runs its one task instead of the tests.
    if (const int code = testenv::runChildTaskFromArguments(argc, argv); code >= 0) return code;

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_main_impl::ServicesPerTest);
    return RUN_ALL_TESTS();
}
