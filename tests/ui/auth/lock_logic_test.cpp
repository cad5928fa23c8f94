/*
 * Checks the rules behind the PIN lock without widgets. The logic classes get fake views that note
 * what they were told to show, and a callback that collects outcomes; the tests feed digits or
 * keys and read both. An unlock entry is checked on a worker thread after its fourth digit, so
 * waitChecked() stands between typing and reading the outcome. Choosing a PIN is tested through to
 * the settings file, and the last test removes the lock again.
 */
#include "core/core_ports_fixture.h"

#include "generated/s.h"
#include "ui/auth/auth_panel_logic.h"
#include "ui/auth/local_auth_code_set_logic.h"
#include "utils/app_paths.h"
#include "utils/kv.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace lock_logic_test_impl {

// Keeps the whole series of calls as pairs of filled marks and error flag, so shown.last() is what
// a user would see at that moment.
struct FakeCodeView : IAuthPanelCodeView {
    QList<QPair<int, bool>> shown;
    void showEntry(int filled, bool error) override { shown.append({filled, error}); }
};

// Holds just the latest state. The -1 for filled differs from a real count, so an untouched view
// cannot pass for an empty entry.
struct FakeSetView : ILocalAuthCodeSetView {
    int step = 0, filled = -1;
    bool error = false;
    void showStep(int s, int f, bool e) override {
        step = s;
        filled = f;
        error = e;
    }
};

class LockLogicTest : public CoreStateTest {
protected:
    // Four digits are checked on a worker thread.
    static void waitChecked(const AuthPanelCodeLogic& logic) {
        testenv::waitUntil([&] { return !logic.checking(); });
    }
};

} // namespace lock_logic_test_impl

using lock_logic_test_impl::FakeCodeView;
using lock_logic_test_impl::FakeSetView;
using lock_logic_test_impl::LockLogicTest;

TEST_F(LockLogicTest, ContentFollowsTheLockType) {
    struct Case {
        int type;
        bool unreadable;
        LockContent content;
    } cases[] = {
        {-1, false, LockContent::None},       {1, false, LockContent::Bio},        {2, false, LockContent::Code},
        {3, false, LockContent::CodeWithBio}, {2, true, LockContent::SignOutOnly}, {3, true, LockContent::SignOutOnly},
        {7, false, LockContent::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(LocalAuthPageLogic::contentFor(c.type, c.unreadable), c.content);
    }
}

TEST_F(LockLogicTest, DigitsDeleteAndAWrongEntryKeepTheErrorUntilTheRightOne) {
    const QString record = LocalAuthKit::makeSecurityRecord("2580");
    FakeCodeView view;
    QList<bool> outcomes;
    AuthPanelCodeLogic logic(&view, record, [&](bool ok) { outcomes << ok; });

    for (int d : {2, 5, 8})
        logic.onTapNumber(d);
    logic.onDelete();
    EXPECT_EQ(logic.filled(), 2) << "two marks filled, two hollow";
    // Two digits are left, so the third delete meets an empty entry and the count must stop at 0
    // and not go below.
    logic.onDelete();
    logic.onDelete();
    logic.onDelete(); // nothing left to delete
    EXPECT_EQ(logic.filled(), 0);

    // Differs from the right PIN in the last digit alone.
    for (int d : {2, 5, 8, 1})
        logic.onTapNumber(d);
    EXPECT_TRUE(logic.checking()) << "the digest is not made on this thread";
    logic.onTapNumber(3); // taken by nobody while the check runs
    logic.onDelete();
    // Had the tap or the delete been taken during the check, this would not be 4, and the entry
    // under test would have changed.
    EXPECT_EQ(logic.filled(), 4);
    waitChecked(logic);
    EXPECT_EQ(logic.filled(), 0) << "a wrong fourth digit clears the marks";
    EXPECT_TRUE(logic.error());
    // The callback is kept for success; a wrong entry is told to the view and nothing is reported
    // here.
    EXPECT_TRUE(outcomes.isEmpty());
    logic.onTapNumber(2);
    EXPECT_EQ(view.shown.last(), (QPair<int, bool>{1, true})) << "the next digit starts anew, the error stays";
    logic.onDelete();
    EXPECT_TRUE(logic.error());

    // The entry is empty again after the delete, so these four digits form a complete new try.
    for (int d : {2, 5, 8, 0})
        logic.onTapNumber(d);
    waitChecked(logic);
    EXPECT_EQ(outcomes, QList<bool>{true});
    // Further keys are ignored until the page goes.
    for (int d : {1, 2, 3, 4, 2, 5, 8, 0})
        logic.onTapNumber(d);
    logic.onDelete();
    EXPECT_EQ(outcomes, QList<bool>{true});
    EXPECT_TRUE(logic.finished());
}

// Wrong PINs have no limit and no waiting time: after many wrong tries the next entry is checked at
// once and the right one opens.
TEST_F(LockLogicTest, ManyWrongTriesNeitherLockOutNorDelayTheNextEntry) {
    const QString record = LocalAuthKit::makeSecurityRecord("2580");
    FakeCodeView view;
    QList<bool> outcomes;
    AuthPanelCodeLogic logic(&view, record, [&](bool ok) { outcomes << ok; });
    for (int attempt = 0; attempt < 25; ++attempt) {
        // Gives 1110 to 1119 in turn, none of which is the right PIN.
        for (int d : {1, 1, 1, attempt % 10})
            logic.onTapNumber(d);
        EXPECT_TRUE(logic.checking()) << attempt << ": the fourth digit starts its check at once";
        waitChecked(logic);
        ASSERT_EQ(logic.filled(), 0) << attempt;
        EXPECT_TRUE(logic.error()) << attempt;
        logic.onTapNumber(9);
        EXPECT_EQ(logic.filled(), 1) << attempt << ": the next digit is taken right after a wrong try";
        // Takes the 9 back, so the next round starts with an empty entry; otherwise its third
        // digit would already complete four.
        logic.onDelete();
    }
    EXPECT_TRUE(outcomes.isEmpty());
    for (int d : {2, 5, 8, 0})
        logic.onTapNumber(d);
    waitChecked(logic);
    EXPECT_EQ(outcomes, QList<bool>{true});
}

TEST_F(LockLogicTest, HardwareKeysEnterDigitsAndDeleteOthersAreIgnored) {
    FakeCodeView view;
    QList<bool> outcomes;
    AuthPanelCodeLogic logic(&view, LocalAuthKit::makeSecurityRecord("1357"), [&](bool ok) { outcomes << ok; });
    // The return value tells whether the key was used. The letter and Shift give false and leave
    // the count at 2.
    EXPECT_TRUE(logic.onKeyPressed(Qt::Key_1, "1"));
    EXPECT_TRUE(logic.onKeyPressed(Qt::Key_9, "9"));
    EXPECT_FALSE(logic.onKeyPressed(Qt::Key_A, "a"));
    EXPECT_FALSE(logic.onKeyPressed(Qt::Key_Shift, ""));
    EXPECT_EQ(logic.filled(), 2);
    EXPECT_TRUE(logic.onKeyPressed(Qt::Key_Backspace, "\b"));
    EXPECT_EQ(logic.filled(), 1);
    EXPECT_TRUE(logic.onKeyPressed(Qt::Key_Delete, ""));
    EXPECT_EQ(logic.filled(), 0);
    for (const char* d : {"1", "3", "5", "7"})
        logic.onKeyPressed(Qt::Key_0 + (d[0] - '0'), d);
    waitChecked(logic);
    EXPECT_EQ(outcomes, QList<bool>{true});
}

TEST_F(LockLogicTest, WithoutARecordNoEntryMatches) {
    FakeCodeView view;
    QList<bool> outcomes;
    // A missing record has to end like a wrong entry, with an error and no callback, so that it
    // cannot open the lock.
    AuthPanelCodeLogic logic(&view, QString(), [&](bool ok) { outcomes << ok; });
    for (int d : {0, 0, 0, 0})
        logic.onTapNumber(d);
    waitChecked(logic);
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_TRUE(logic.error());
}

TEST_F(LockLogicTest, PinSetUpAsksTwiceAndStoresOnlyARecord) {
    signIn("u1");
    FakeSetView view;
    QStringList done;
    LocalAuthCodeSetLogic logic(&view, [&](const QString& pin) { done << pin; });
    for (const char* d : {"1", "2", "3", "4"})
        logic.onKey(d);
    EXPECT_EQ(view.step, 2);
    EXPECT_EQ(view.filled, 0);
    // If this counted as an entry, the fourth digit would be 7, and the 8 would leave one mark
    // filled instead of none.
    logic.onKey("x"); // not a digit
    for (const char* d : {"5", "6", "7", "8"})
        logic.onKey(d);
    EXPECT_TRUE(view.error);
    EXPECT_EQ(view.step, 2) << "no way back to step 1";
    EXPECT_EQ(view.filled, 0);
    EXPECT_TRUE(done.isEmpty());
    // Repeats the first choice, which the failed repetition must not have replaced.
    for (const char* d : {"1", "2", "3"})
        logic.onKey(d);
    EXPECT_TRUE(view.error) << "the error line stays";
    logic.onKey("4");
    EXPECT_EQ(done, QStringList{"1234"});
    for (const char* d : {"1", "2", "3", "4"})
        logic.onKey(d);
    EXPECT_EQ(done.size(), 1) << "after completion taps do nothing";

    // The logic above just hands the PIN over; storing it is a separate step, which saves a
    // derived record and shows the toast.
    ASSERT_TRUE(LocalAuthCodeSetLogic::storeChosenPin(done.first()));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    EXPECT_TRUE(LocalAuthKit::getSecurityCode().startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("1234"));
    EXPECT_TRUE(ports.toasts.contains(S::of().security_protect_opened()));
    QFile settings(QDir(AppPaths::dataDir()).filePath("settings.json"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray bytes = settings.readAll();
    // An empty file would pass the next check without proving anything.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("1234"));

    // With the biometric lock on the PIN lock keeps the biometric check (type 3).
    LocalAuthKit::storeTypeForTest(1);
    LocalAuthKit::init();
    ASSERT_TRUE(LocalAuthCodeSetLogic::storeChosenPin("9876"));
    EXPECT_EQ(LocalAuthKit::securityType(), 3);
    // Five digits are refused, and the PIN stored before stays valid.
    EXPECT_FALSE(LocalAuthCodeSetLogic::storeChosenPin("98765"));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("9876"));
}

TEST_F(LockLogicTest, TheWayOutResetsTheLockAndSignsOut) {
    signIn("u1");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("1234")));
    // Has to do both parts: drop the stored lock and end the sign-in.
    LocalAuthErrorLogic::clearAndLogOut();
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), "");
    // Lock data is kept under the user's id, so the same user is set again to look for leftovers.
    // A remaining type would make init() return something other than -1, and a remaining PIN
    // record would still be found under its key.
    Session::setUserIdForTest("u1");
    EXPECT_EQ(LocalAuthKit::init(), -1);
    EXPECT_FALSE(KV::containsKey("u1_securityPinCode"));
}
