/*
 * Tests the app lock, which each user has as one encrypted seal of user, lock type and PIN record
 * in the settings store. The tests write keys through KV or edit the closed settings file, call
 * init() as a program start does, and then ask for the type, try codes and see whether signing out
 * is the only way left. Keys of an earlier release are taken into the seal by init() and removed.
 * The current Session user selects the lock, so a test sets the user before it saves or reads one.
 * Several tests rely on one rule: a damaged or lost seal keeps the lock on and opens for no PIN.
 */
#include "core_ports_fixture.h"

#include "utils/clock.h"
#include "utils/encrypt.h"
#include "utils/kv.h"

#include <QtCore/QFile>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace local_auth_test_impl {

class LocalAuthTest : public CoreStateTest {
protected:
    using Json = nlohmann::ordered_json;
    // One test fixes the clock, and the clock is shared by the whole program, so it has to run
    // freely again before the next test.
    void TearDown() override {
        Clock::reset();
        CoreStateTest::TearDown();
    }
    // The seal of a user's lock as it lies in the store, opened.
    static Json seal(const QString& user) {
        // Only for a user whose seal exists and still opens: a missing key would be an empty
        // optional, and text that is not JSON makes parse throw.
        return Json::parse(Encrypt::aesDecrypt(*KV::getSysString(user + "_securityLock")).toStdString());
    }
    // settings.json edited by hand while the program is closed: the next read is a new start.
    static void editSettings(const std::function<void(Json&)>& edit) {
        // The order counts: the path is asked for while the store is open, and the store is closed
        // before the file is touched, so that its next use reads the edited file.
        const QString path = KV::filePath();
        KV::closeForTest();
        QFile f(path);
        // A failed ASSERT leaves only this helper and not the test that called it; the test runs
        // on with the unedited file.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        Json j = Json::parse(f.readAll().toStdString());
        f.close();
        edit(j);
        // Truncated, because an edit that removes keys makes the text shorter and the old tail
        // would spoil the JSON.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::fromStdString(j.dump()));
        f.close();
        // Drops what LocalAuthKit remembers; the caller has to call init() next to read the edited
        // store.
        LocalAuthKit::resetForTest();
    }
};

} // namespace local_auth_test_impl

using namespace local_auth_test_impl;

TEST_F(LocalAuthTest, NothingStoredMeansNoLock) {
    EXPECT_EQ(LocalAuthKit::init(), -1);
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_EQ(LocalAuthKit::getSecurityCode(), "");
    // With no record stored, even the empty code must not count as equal to it.
    EXPECT_FALSE(LocalAuthKit::checkSecurityCode(""));
}

// The old biometric flag matters only where no other type is set: missing or -1 with the flag
// gives 1, while a stored 2 stays 2 despite the flag.
TEST_F(LocalAuthTest, TypeIsReadPerUserWithTheLegacyBiometricFlag) {
    struct Case {
        // No value means that the key is not written at all, which is different from a stored -1.
        std::optional<int> stored;
        bool bioFlag;
        int expected;
    } cases[] = {
        {std::nullopt, false, -1}, {std::nullopt, true, 1}, {-1, true, 1}, {2, true, 2}, {3, false, 3},
    };
    // Each user's keys of an earlier release are read once, into that user's seal.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.value_or(0) << " " << c.bioFlag);
        // Each case needs a user of its own, as the old keys are read once per user and a second
        // case under the same name would meet the first one's seal.
        const QString user = QString("u%1").arg(++n);
        Session::setUserIdForTest(user);
        if (c.stored) KV::saveUserInt("securityProtect", *c.stored);
        if (c.bioFlag) KV::saveUserBool("isBioAuthOpen", true);
        EXPECT_EQ(LocalAuthKit::init(), c.expected);
        EXPECT_EQ(LocalAuthKit::isNotSet(), c.expected == -1);
        // Reading the old keys also removes them; from then on the seal is the only source of the
        // type.
        EXPECT_FALSE(KV::containsKey(user + "_securityProtect"));
        EXPECT_FALSE(KV::containsKey(user + "_isBioAuthOpen"));
        EXPECT_EQ(seal(user)["type"], c.expected);
        EXPECT_EQ(seal(user)["user"], user.toStdString());
    }
    // Another user has a lock of their own.
    Session::setUserIdForTest("u9");
    EXPECT_EQ(LocalAuthKit::init(), -1);
}

TEST_F(LocalAuthTest, SavingTypesAndThePinRecord) {
    Session::setUserIdForTest("u1");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2580")));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    EXPECT_EQ(seal("u1")["type"], 2);

    // The stored value is an encrypted seal of the type and a record of salt and digest, never
    // the digits.
    const QString raw = *KV::getSysString("u1_securityLock");
    EXPECT_FALSE(raw.contains("2580"));
    const QString record = QString::fromStdString(seal("u1")["pin"].get<std::string>());
    EXPECT_TRUE(record.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(record.contains("2580"));
    // What comes back is the record and not the PIN, so callers have to compare codes through
    // checkSecurityCode.
    EXPECT_EQ(LocalAuthKit::getSecurityCode(), record);
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("2580"));
    // Covers a wrong last digit, the right digits in another order, no digits, and the right PIN
    // with one digit too many, which a comparison of beginnings would let through.
    for (const char* wrong : {"2581", "0258", "", "25800"}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(LocalAuthKit::checkSecurityCode(wrong));
    }

    // The same PIN set again gets a new salt.
    EXPECT_NE(LocalAuthKit::makeSecurityRecord("2580"), record);

    // Biometrics are unavailable: type 1 and unknown types change nothing.
    EXPECT_FALSE(LocalAuthKit::saveSecurityType(1));
    // A refused type must leave the lock as it was, in memory and in the seal, which the next two
    // lines check.
    EXPECT_FALSE(LocalAuthKit::saveSecurityType(7));
    EXPECT_EQ(LocalAuthKit::securityType(), 2);
    EXPECT_EQ(seal("u1")["type"], 2);

    // Type 3 without a code keeps the PIN.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(3));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("2580"));

    // Sets the old flag once more to see that turning the lock off clears it too, along with the
    // PIN record.
    KV::saveUserBool("isBioAuthOpen", true);
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(-1));
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    EXPECT_EQ(seal("u1")["type"], -1);
    EXPECT_EQ(seal("u1")["pin"], "");
    EXPECT_FALSE(KV::containsKey("u1_isBioAuthOpen"));
    EXPECT_EQ(LocalAuthKit::getSecurityCode(), "");
    // Reads the state back once more: no lock must also be what init() finds.
    EXPECT_EQ(LocalAuthKit::init(), -1);
}

// A PIN is exactly four ASCII digits. The last two codes are digits in other scripts, which
// Unicode also classes as digits, so a test by that class alone would accept them.
TEST_F(LocalAuthTest, ACodeThatIsNotFourDigitsIsRefusedAndChangesNothing) {
    Session::setUserIdForTest("u1");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2580")));
    const QString record = LocalAuthKit::getSecurityCode();
    for (const QString& bad : {QString(""), QString("123"), QString("12345"), QString("12a4"), QString(" 123"),
                               QString::fromUtf8("１２３４"), QString::fromUtf8("١٢٣٤")}) {
        SCOPED_TRACE(bad.toStdString());
        // Types 2 and 3 both take a code. A bad one must stop the whole call, so neither the type
        // nor the record may change.
        for (int type : {2, 3}) {
            EXPECT_FALSE(LocalAuthKit::saveSecurityType(type, bad));
            EXPECT_EQ(LocalAuthKit::securityType(), 2);
            EXPECT_EQ(LocalAuthKit::getSecurityCode(), record);
        }
    }
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("2580"));
    // The code is text and not a number: leading zeros belong to it.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(3, QString("0007")));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("0007"));
}

// Whatever form the old PIN was stored in, init() has to end with the same result: a seal holding
// a salted record that matches 1357, and no trace of the old key.
TEST_F(LocalAuthTest, PinOfAnEarlierReleaseIsReplacedByItsRecordAtStart) {
    struct Case {
        const char* name;
        QString stored;
    } cases[] = {
        {"readable", QStringLiteral("1357")},
        {"encrypted", Encrypt::aesEncrypt("1357")},
        {"encrypted by an earlier release", Encrypt::legacyEncryptForTest("1357")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString user = QString("u%1").arg(++n);
        Session::setUserIdForTest(user);
        KV::saveUserInt("securityProtect", 2);
        // Written under the full key, because _setString does not add the user's name as
        // saveUserInt does.
        KV::_setString(user + "_securityPinCode", c.stored);
        EXPECT_EQ(LocalAuthKit::init(), 2);
        const QString record = QString::fromStdString(seal(user)["pin"].get<std::string>());
        EXPECT_TRUE(record.startsWith("pbkdf2-sha256$"));
        EXPECT_FALSE(record.contains("1357"));
        EXPECT_FALSE(KV::containsKey(user + "_securityPinCode"));
        EXPECT_TRUE(LocalAuthKit::checkSecurityCode("1357"));
        EXPECT_FALSE(LocalAuthKit::checkSecurityCode("7531"));
    }
    // Taken once: a readable PIN put there again is no key to the lock.
    Session::setUserIdForTest("u1");
    // The user u1 has had a seal since the first case, so neither the new PIN nor the type beside
    // it may count any more.
    KV::_setString("u1_securityPinCode", "2222");
    KV::saveUserInt("securityProtect", 2);
    EXPECT_EQ(LocalAuthKit::init(), 2);
    EXPECT_FALSE(LocalAuthKit::checkSecurityCode("2222"));
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("1357"));
    // Nor once the seal is removed: the store marks the migration beside its key.
    editSettings([](Json& j) {
        j.erase("u1_securityLock");
        j["u1_securityProtect"] = 2;
        j["u1_securityPinCode"] = "2222";
    });
    // The lock stays on without a seal, but no code fits it: neither the planted 2222 nor a PIN
    // that is no longer known.
    EXPECT_EQ(LocalAuthKit::init(), 2);
    EXPECT_FALSE(LocalAuthKit::checkSecurityCode("2222"));
    EXPECT_TRUE(LocalAuthKit::lockOffersSignOutOnly());
    EXPECT_FALSE(KV::containsKey("u1_securityPinCode"));
}

// settings.json edited by hand to clear or replace the lock: the next start still locks, and a
// seal that no longer opens, names another user or is gone leaves only the way out.
TEST_F(LocalAuthTest, ALockEditedInTheSettingsFileStillLocksAtTheNextStart) {
    Session::setUserIdForTest("u2");
    // Gives u2 a genuine seal that says "no lock", for the case that copies it into u1's place.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(-1));
    Session::setUserIdForTest("u1");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2580")));
    // Kept as sealed text in a JSON string, ready to be put back into the file before each case.
    const Json u1Seal = Json(KV::getSysString("u1_securityLock")->toStdString());
    const Json u2Seal = Json(KV::getSysString("u2_securityLock")->toStdString());
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        // True where u1's seal is untouched, so that the real PIN still works; false where the
        // seal is unusable and only signing out is offered.
        bool pinOpens;
    };
    const QList<Case> cases = {
        {"the type of an earlier release set to none", [](Json& j) { j["u1_securityProtect"] = -1; }, true},
        {"the type set to 0", [](Json& j) { j["u1_securityProtect"] = 0; }, true},
        {"the PIN replaced by readable digits", [](Json& j) { j["u1_securityPinCode"] = "1234"; }, true},
        {"the seal removed", [](Json& j) { j.erase("u1_securityLock"); }, false},
        {"the seal removed, the type set to none",
         [](Json& j) {
             j.erase("u1_securityLock");
             j["u1_securityProtect"] = -1;
         },
         false},
        {"the seal changed",
         [](Json& j) {
             std::string v = j["u1_securityLock"].get<std::string>();
             // Changes a single character and makes sure that it really differs: an A becomes a B,
             // anything else becomes an A.
             v[v.size() - 3] = v[v.size() - 3] == 'A' ? 'B' : 'A';
             j["u1_securityLock"] = v;
         },
         false},
        {"the seal replaced by readable text", [](Json& j) { j["u1_securityLock"] = R"({"type":-1})"; }, false},
        {"another user's seal of no lock", [&](Json& j) { j["u1_securityLock"] = u2Seal; }, false},
        {"the seal removed, the earlier release's readable PIN put back",
         [](Json& j) {
             j.erase("u1_securityLock");
             j["u1_securityProtect"] = 2;
             j["u1_securityPinCode"] = "1234";
         },
         false},
        {"every key of the lock removed",
         [](Json& j) {
             // Erasing makes the current iterator invalid, so the loop goes on from the one that
             // erase returns. The match takes the lock keys of every user, not only those of u1.
             for (auto it = j.begin(); it != j.end();)
                 it = QString::fromStdString(it.key()).contains("security") ? j.erase(it) : std::next(it);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the seal change of the case before; the init() that follows proves that each case
        // starts from a working lock.
        editSettings([&](Json& j) { j["u1_securityLock"] = u1Seal; });
        EXPECT_EQ(LocalAuthKit::init(), 2);
        editSettings(c.edit);
        EXPECT_EQ(LocalAuthKit::init(), 2) << "still locked";
        EXPECT_FALSE(LocalAuthKit::isNotSet());
        // 1234 is the readable PIN that some of the edits plant, and it must not open the lock in
        // any case.
        EXPECT_FALSE(LocalAuthKit::checkSecurityCode("1234"));
        EXPECT_EQ(LocalAuthKit::checkSecurityCode("2580"), c.pinOpens);
        EXPECT_EQ(LocalAuthKit::lockOffersSignOutOnly(), !c.pinOpens);
    }
    // Signing out is the way out: it seals "no lock" anew.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE));
    // An edit that changes nothing is simply a restart, so this checks that the open lock was
    // stored and not just remembered.
    editSettings([](Json&) {});
    EXPECT_EQ(LocalAuthKit::init(), -1);
}

// A sign-in proves the user: a seal lost with the settings file, or copied from another user,
// becomes no lock then; the user's own readable seal is kept.
TEST_F(LocalAuthTest, ASignInAfterTheSealWasLostStartsWithoutALock) {
    Session::setUserIdForTest("u2");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(-1));
    Session::setUserIdForTest("u1");
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2580")));
    const Json u2Seal = Json(KV::getSysString("u2_securityLock")->toStdString());

    // The seal is readable and belongs to u1, so signing in leaves it alone and the PIN still
    // works after a restart.
    LocalAuthKit::signedIn();
    editSettings([](Json&) {});
    EXPECT_EQ(LocalAuthKit::init(), 2);
    EXPECT_TRUE(LocalAuthKit::checkSecurityCode("2580"));

    for (const std::function<void(Json&)>& edit : std::initializer_list<std::function<void(Json&)>>{
             [](Json& j) { j = Json::object(); }, [&](Json& j) { j["u1_securityLock"] = u2Seal; }}) {
        // Each round ends without a lock, so the next one has to set it again.
        ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2580")));
        editSettings(edit);
        EXPECT_EQ(LocalAuthKit::init(), 2);
        // Before the sign-in the lost seal still locks; it is signedIn() that turns it into no
        // lock, and the restart below shows that this was stored.
        EXPECT_TRUE(LocalAuthKit::lockOffersSignOutOnly());
        LocalAuthKit::signedIn();
        editSettings([](Json&) {});
        EXPECT_EQ(LocalAuthKit::init(), -1);
    }
}

TEST_F(LocalAuthTest, ALostKeyFileNeverTurnsTheStoredRecordIntoThePin) {
    Session::setUserIdForTest("u1");
    for (const char* form : {"current", "earlier release"}) {
        SCOPED_TRACE(form);
        // The current form is an encrypted record, the older one an encrypted PIN. Neither can be
        // decrypted once the key file is gone.
        const QString stored = QString(form) == "current"
                                   ? Encrypt::aesEncrypt(LocalAuthKit::makeSecurityRecord("2468"))
                                   : Encrypt::legacyEncryptForTest("2468");
        KV::saveUserInt("securityProtect", 2);
        KV::_setString("u1_securityPinCode", stored);
        // Removing the file is not enough, as the key is also held in memory; reloading it and
        // closing the store makes both start afresh.
        QFile::remove(Encrypt::keyFilePath());
        Encrypt::reloadKeyForTest();
        KV::closeForTest();

        EXPECT_EQ(LocalAuthKit::init(), 2); // the lock stays on
        EXPECT_EQ(LocalAuthKit::getSecurityCode(), "");
        EXPECT_FALSE(LocalAuthKit::checkSecurityCode("2468"));
        // The text that can no longer be decrypted must not be taken for a readable PIN, or typing
        // it in would open the lock.
        EXPECT_FALSE(LocalAuthKit::checkSecurityCode(stored));
        EXPECT_TRUE(LocalAuthKit::lockOffersSignOutOnly());
    }
    // A seal under the lost key opens no more either.
    ASSERT_TRUE(LocalAuthKit::saveSecurityType(2, QString("2468")));
    QFile::remove(Encrypt::keyFilePath());
    Encrypt::reloadKeyForTest();
    KV::closeForTest();
    EXPECT_EQ(LocalAuthKit::init(), 2);
    EXPECT_TRUE(LocalAuthKit::lockOffersSignOutOnly());
    // The lock's way out is signing out, which clears the lock.
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    // Saving "none" works without the old key, because it writes a new seal instead of opening the
    // old one.
    EXPECT_EQ(LocalAuthKit::securityType(), -1);
    EXPECT_FALSE(LocalAuthKit::lockOffersSignOutOnly());
    EXPECT_FALSE(KV::containsKey("u1_securityPinCode"));
    EXPECT_EQ(LocalAuthKit::init(), -1);
}

// Takes a good record apart at the $ signs and rebuilds it with one flaw at a time: a second field
// that is no number or is zero, an empty third field, a wrong or missing last field. Bare digits
// and an empty record come last, and digits equal to the code must not match either.
TEST_F(LocalAuthTest, DamagedRecordsMatchNothing) {
    const QString good = LocalAuthKit::makeSecurityRecord("1111");
    const QStringList parts = good.split('$');
    for (const QString& bad :
         {QString("pbkdf2-sha256$x$%1$%2").arg(parts[2], parts[3]),
          QString("pbkdf2-sha256$0$%1$%2").arg(parts[2], parts[3]), QString("pbkdf2-sha256$1000$$%1").arg(parts[3]),
          QString("pbkdf2-sha256$1000$%1$AAAA").arg(parts[2]), QString("pbkdf2-sha256$1000$%1").arg(parts[2]),
          QString("1111"), QString()}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(LocalAuthKit::matchesSecurityCode(bad, "1111"));
    }
    // The untouched record does match, so the refusals above come from the damage and not from the
    // code.
    EXPECT_TRUE(LocalAuthKit::matchesSecurityCode(good, "1111"));
}

TEST_F(LocalAuthTest, LockComesBackAfterMoreThanAMinute) {
    // With a running clock the case of exactly 60 000 ms could slip over the limit between taking
    // the time and asking needAuth.
    Clock::setFixedMs(1'800'000'000'000);
    const qint64 now = Clock::nowMs();
    struct Case {
        // Exactly a minute ago is still open and one millisecond more locks. A last time of -1
        // locks too, while one 5 seconds in the future, as after the clock was set back, does not.
        qint64 lastTime;
        bool expected;
    } cases[] = {{now, false}, {now - 60'000, false}, {now - 60'001, true}, {-1, true}, {now + 5'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastTime);
        EXPECT_EQ(LocalAuthKit::needAuth(c.lastTime), c.expected);
    }
}

TEST_F(LocalAuthTest, BiometricCheckIsUnavailable) {
    EXPECT_FALSE(LocalAuthKit::isSecurityBioSupported());
    // The check is a coroutine, so waitFor runs it to its end before the toast is looked at; the
    // result 0 stands for no success.
    EXPECT_EQ(QCoro::waitFor(LocalAuthKit::showBioAuth()), 0);
    // The list holds a single toast, so merely asking whether biometrics are supported must stay
    // silent.
    EXPECT_EQ(ports.toasts, QStringList{"Fingerprint/Face recognition not supported on this device"});
}
