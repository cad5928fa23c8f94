/*
 * Runs AccountManager through start, sign-in, update and sign-out against the key-value store, the
 * event bus and the recorded calls in ports. Signing in takes two steps, onPreLogin and then
 * afterLogin, and only the second stores and announces the user. Signing out has a fixed order,
 * which is checked from inside the callbacks while it runs. Keys of a signed-in user carry the
 * user's id as a prefix, so many checks look at the raw key names to see whose value was written
 * or removed.
 */
#include "core_ports_fixture.h"

#include "bean/book.h"
#include "utils/encrypt.h"
#include "utils/event_bus.h"
#include "utils/kv.h"

#include <nlohmann/json.hpp>

namespace account_manager_test_impl {

class AccountManagerTest : public CoreStateTest {
protected:
    // The listeners capture this, so they have to leave the event bus before the fixture is
    // destroyed.
    void TearDown() override {
        for (const auto& [event, token] : _listening)
            eventBus().removeListener(event, token);
        CoreStateTest::TearDown();
    }
    // Writes down every value sent with the event.
    QList<QVariant>& listen(const QString& event) {
        // The returned reference points into a QHash, and inserting another event may invalidate
        // it. Hold it only while the test listens to a single event, as the tests here do. The
        // callback looks the list up again by name for the same reason.
        auto& got = _received[event];
        _listening.append(
            {event, eventBus().addListener(event, [this, event](const QVariant& v) { _received[event].append(v); })});
        return got;
    }
    // The key must exist, because the optional is dereferenced without a check.
    static QString decrypted(const char* key) { return Encrypt::aesDecrypt(*KV::getSysString(key)); }
    static AccountManager& am() { return AccountManager::instance(); }

    QHash<QString, QList<QVariant>> _received;
    QList<QPair<QString, EventBus::Token>> _listening;
};

const char* kUserJson =
    R"({"id":"u1","name":"Ann","avatar":null,"phone":null,"email":null,"headerimg":null,"time":1600000000,"platform":2,"weixinid":null,"appleid":null})";

} // namespace account_manager_test_impl

using namespace account_manager_test_impl;

TEST_F(AccountManagerTest, ClearTextUserAndTokenMoveToTheEncryptedKeys) {
    // These are the clear-text keys. The token key ends in the user's id, so the token can only be
    // found once the user has been read.
    KV::saveSysString("u_account_data", QString(kUserJson));
    KV::saveSysString("u_actok_u1", QString("secret-token"));

    am().init();
    ASSERT_TRUE(am().isLogin());
    EXPECT_EQ(am().getLoginUserId(), "u1");
    EXPECT_EQ(am().token(), "secret-token");

    // The old keys have to disappear after the move, or the readable copies would stay on disk.
    EXPECT_FALSE(KV::containsKey("u_account_data"));
    EXPECT_FALSE(KV::containsKey("u_actok_u1"));
    EXPECT_FALSE(KV::getSysString("u_account_datav2")->contains("Ann"));
    EXPECT_EQ(nlohmann::ordered_json::parse(decrypted("u_account_datav2").toStdString())["id"], "u1");
    EXPECT_EQ(decrypted("u_actok2_u1"), "secret-token");

    // The next start reads the encrypted keys.
    am().resetForTest();
    am().init();
    EXPECT_EQ(am().getLoginUserId(), "u1");
    EXPECT_EQ(am().token(), "secret-token");
    EXPECT_EQ(am().user()->name, "Ann");
}

TEST_F(AccountManagerTest, UnreadableValuesLeaveNobodySignedInAndDeleteNothing) {
    struct Case {
        const char* name;
        // A value may also start with "tamper:", which stores its encrypted form with one bit
        // changed. No value at all means that the key is not written.
        std::optional<QString> storedUser; // encrypted as given unless it starts with "raw:"
        std::optional<QString> storedToken;
        // Tells whether a user object is still loaded. It is true in the three cases where the
        // user can be read and only the token fails, and even then nobody counts as signed in.
        bool userHeld;
    } cases[] = {
        {"token not Base64", QString(kUserJson), QString("raw:not base64 at all!"), true},
        {"token changed on disk", QString(kUserJson), QString("tamper:secret-token"), true},
        {"user changed on disk", QString("tamper:") + kUserJson, QString("t"), false},
        {"token missing", QString(kUserJson), std::nullopt, true},
        {"user not decryptable", QString("raw:!!!"), QString("t"), false},
        {"user not JSON", QString("{not json"), QString("t"), false},
        {"user a list", QString("[1,2]"), QString("t"), false},
        {"user JSON null", QString("null"), QString("t"), false},
        {"user without id", QString(R"({"name":"x"})"), QString("t"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts afresh. The two keys are removed as well, so that "token missing" does
        // not find the token of the case before it.
        resetAll();
        for (const char* key : {"u_account_datav2", "u_actok2_u1"})
            KV::removeSys(key);
        auto store = [](const char* key, const std::optional<QString>& v) {
            if (!v) return;
            if (v->startsWith("raw:")) {
                KV::saveSysString(key, v->mid(4));
            } else if (v->startsWith("tamper:")) {
                // One bit of the stored cipher text flipped: it no longer authenticates.
                QByteArray sealed = QByteArray::fromBase64(Encrypt::aesEncrypt(v->mid(7)).mid(3).toLatin1());
                // The text after the "v2:" mark is Base64. Changing a decoded byte and encoding it
                // again keeps the Base64 valid, so the failure comes from the decryption and not
                // from the decoding.
                sealed[sealed.size() / 2] = char(sealed[sealed.size() / 2] ^ 0x01);
                KV::saveSysString(key, "v2:" + QString::fromLatin1(sealed.toBase64()));
            } else {
                KV::saveSysString(key, *v, {.encrypt = true});
            }
        };
        store("u_account_datav2", c.storedUser);
        store("u_actok2_u1", c.storedToken);

        am().init();
        EXPECT_FALSE(am().isLogin());
        EXPECT_EQ(am().getLoginUserId(), "");
        EXPECT_EQ(am().user() != nullptr, c.userHeld);
        EXPECT_EQ(am().token(), std::nullopt);
        // Without a complete sign-in the key gets no prefix, even if a user object is loaded.
        EXPECT_EQ(KV::_getUserKey("k"), "k");
        // Unreadable values stay in the store: a key exists afterwards exactly if the case wrote
        // it.
        EXPECT_EQ(KV::containsKey("u_account_datav2"), c.storedUser.has_value());
        EXPECT_EQ(KV::containsKey("u_actok2_u1"), c.storedToken.has_value());
    }
}

TEST_F(AccountManagerTest, SignInStoresAnnouncesAndKeysFollowTheUser) {
    auto& changes = listen("account.change");
    auto user = std::make_shared<User>();
    user->id = "u7";
    // A user without a token is refused.
    EXPECT_FALSE(am().onPreLogin(user, std::nullopt));
    EXPECT_TRUE(am().onPreLogin(user, QString("tk")));
    // Nothing is stored or announced before afterLogin, but calls may already run as the user.
    EXPECT_FALSE(KV::containsKey("u_account_datav2"));
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(KV::_getUserKey("isQuickOpen"), "u7_isQuickOpen");

    // Blocks until the coroutine has finished, so the checks below see its final state.
    QCoro::waitFor(am().afterLogin());
    EXPECT_EQ(changes, QList<QVariant>{true});
    EXPECT_EQ(decrypted("u_actok2_u7"), "tk");
    EXPECT_EQ(ports.calls, (QStringList{"shortcuts.updateAll", "feedback.init:user"}));
    EXPECT_EQ(BookManager::instance().currentBook().userid, "u7");

    // The value is written under the prefixed key and can be read back there as a system value;
    // the bare key stays unused.
    KV::saveUserInt("k", 5);
    EXPECT_EQ(KV::getSysInt("u7_k"), 5);
    EXPECT_FALSE(KV::containsKey("k"));
}

TEST_F(AccountManagerTest, SignOutRunsItsStepsInOrder) {
    signIn("u1");
    LocalAuthKit::saveSecurityType(2, QString("1234"));
    KV::saveUserBool("isBioAuthOpen", true);
    UserApiConfigs::updateUserSwitch("thousands", 1);
    // Reading the switch once before the sign-out also gives its cache the chance to hold the old
    // answer, which the last check of this test needs.
    EXPECT_TRUE(UserApiConfigs::isThousandsEnabled());
    // Drops the calls made by signIn, so that the comparison below sees those of the sign-out
    // alone.
    ports.calls.clear();

    // When the synchronisation is interrupted, the lock and the token are gone, the user not yet.
    bool checkedAtInterrupt = false;
    // Runs in the middle of onLogout. The flag proves that it was called at all; otherwise its
    // expectations could be skipped without a failure.
    ports.onInterrupt = [&] {
        checkedAtInterrupt = true;
        EXPECT_EQ(LocalAuthKit::securityType(), -1);
        // The lock type is reset to -1 while its key stays in the store; the PIN and the biometric
        // switch lose their keys.
        EXPECT_TRUE(KV::containsKey("u1_securityLock"));
        EXPECT_FALSE(KV::containsKey("u1_securityPinCode"));
        EXPECT_FALSE(KV::containsKey("u1_isBioAuthOpen"));
        EXPECT_FALSE(KV::containsKey("u_actok2_u1"));
        EXPECT_EQ(am().token(), std::nullopt);
        // The pointer is compared here because isLogin cannot show this state: the token is
        // already gone while the user remains.
        ASSERT_NE(am().user(), nullptr);
        EXPECT_TRUE(KV::containsKey("u_account_datav2"));
    };
    // When the change is announced, the user, the stored record and the book are gone too.
    bool checkedAtChange = false;
    listen("account.change");
    // A second listener beside the recording one, because the state has to be checked at the
    // moment of the event and not after onLogout returns.
    const auto token = eventBus().addListener("account.change", [&](const QVariant&) {
        checkedAtChange = true;
        EXPECT_EQ(am().user(), nullptr);
        EXPECT_FALSE(KV::containsKey("u_account_datav2"));
        EXPECT_EQ(BookManager::instance().getCurrentBookId(), -1);
        EXPECT_EQ(BookManager::instance().currentBook().userid, "");
    });

    EXPECT_TRUE(am().onLogout());
    // TearDown only knows the listeners added through listen. This one refers to local variables
    // of the test, so it has to go before they do.
    eventBus().removeListener("account.change", token);
    EXPECT_TRUE(checkedAtInterrupt);
    EXPECT_TRUE(checkedAtChange);
    EXPECT_EQ(_received["account.change"], QList<QVariant>{false});
    // The order is part of the check: synchronisation stops first, and feedback becomes anonymous
    // last.
    EXPECT_EQ(ports.calls, (QStringList{"sync.interrupt", "shortcuts.updateAll", "feedback.init:anonymous"}));

    EXPECT_FALSE(am().isLogin());
    EXPECT_EQ(KV::_getUserKey("k"), "k");
    EXPECT_TRUE(LocalAuthKit::isNotSet());
    // The switch caches were reset: the stored per-user value of u1 is no longer the answer.
    EXPECT_FALSE(UserApiConfigs::isThousandsEnabled());
}

TEST_F(AccountManagerTest, UpdateInfoSavesAndAnnouncesOnRequest) {
    signIn("u1");
    auto& refreshes = listen("account.refresh");
    EXPECT_FALSE(am().updateInfo(nullptr));

    // A copy, so the user held by the manager changes only through updateInfo.
    auto renamed = std::make_shared<User>(*am().user());
    renamed->name = "Renamed";
    // With false the user is stored, but account.refresh is not sent. The token is left as it was.
    EXPECT_TRUE(am().updateInfo(renamed, false));
    EXPECT_TRUE(refreshes.isEmpty());
    EXPECT_TRUE(decrypted("u_account_datav2").contains("Renamed"));
    EXPECT_EQ(am().token(), "token-u1");

    EXPECT_TRUE(am().updateInfo(renamed));
    EXPECT_EQ(refreshes, QList<QVariant>{true});
}

TEST_F(AccountManagerTest, CheckLoginTellsASignedOutUser) {
    EXPECT_FALSE(am().checkLogin());
    EXPECT_FALSE(am().checkLogin(QString("Sign in to share")));
    EXPECT_EQ(ports.toasts, (QStringList{"Please log in first", "Sign in to share"}));
    signIn("u1");
    EXPECT_TRUE(am().checkLogin());
    // Still two messages: a successful check shows none.
    EXPECT_EQ(ports.toasts.size(), 2);
}

TEST_F(AccountManagerTest, CouponDefaultFollowsTheRegistrationTime) {
    // With nobody signed in the coupon option is on, unlike for a signed-in user without a
    // registration time in the table below.
    EXPECT_TRUE(UserApiConfigs::isCouponOpen());
    struct Case {
        std::optional<qint64> registered;
        bool expected;
    } cases[] = {{1655135999, true}, {1655136000, false}, {1700000000, false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registered.value_or(-1));
        signIn("u1", c.registered);
        EXPECT_EQ(UserApiConfigs::isCouponOpen(), c.expected);
    }
    // The last case left the default at off, so the result can only come from the saved setting,
    // which takes precedence.
    UserApiConfigs::saveConfigs(nlohmann::ordered_json{{"couponon", true}});
    EXPECT_TRUE(UserApiConfigs::isCouponOpen());
}
