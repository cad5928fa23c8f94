// Test entry point: an offscreen QApplication, a private data folder per test process, and the
// kit's animations off.
#include "core/l10n/language_provider.h"
#include "generated/s.h"
#include "support/test_env.h"
#include "support/test_services.h"
#include "ui/theme/animation_switch.h"
#include "utils/app_locale.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace test_main_impl {

// Every test starts and ends with the recording stand-ins of the services installed, and ends
// with the display language the process started with (a test that read the stored language, or
// chose one, would leave its texts to the tests after it).
class ServicesPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit ServicesPerTest(QString startLocale) : _startLocale(std::move(startLocale)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::installTestServices(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (S::localeName() != _startLocale) {
            languageProvider().resetForTest();
            languageProvider().setValue(l10n::AppLocale::fromName(_startLocale));
        }
        languageProvider().resetForTest();
        testsupport::installTestServices();
        kit::setAnimationsOn(false);
    }
    QString _startLocale;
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
    // Controls reach their final state at once: no test waits for an animation to end.
    kit::setAnimationsOn(false);
    // A child process of a test runs its one task instead of the tests.
    if (const int code = testenv::runChildTaskFromArguments(argc, argv); code >= 0) return code;

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_main_impl::ServicesPerTest(S::localeName()));
    return RUN_ALL_TESTS();
}
