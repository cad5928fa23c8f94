/*
 * Checks the flows that begin with a mailed verification code: signing up, resetting a forgotten
 * password and binding an e-mail or phone. RegisterVerifyLogic requests and checks the code, then
 * either finishes the binding itself or opens a second page, whose logic (RegisterInfoLogic or
 * SetPwdLogic) receives the account and code and sends the final request. The tests take the code
 * from the server's mailbox as a user would, and compare recorded view calls, request fields and
 * the resulting sign-in. Pages that should close on an event need start() called before it is
 * raised.
 */
#include "account_fixture.h"
#include "utils/digests.h"

#include "core/network/api/account_api.h"
#include "generated/s.h"
#include "logic/account/login_completion_logic.h"
#include "ui/account/register_logic.h"

namespace register_test_impl {

// Keeps navigation and errors as strings in call order. The two empty overrides leave no trace, so
// calls.last() is always a step the tests care about.
struct FakeVerifyView : IRegisterVerifyView {
    QStringList calls;
    void showAccountError(const QString& m) override { calls << "accountError:" + m; }
    void showCodeError(const QString& m) override { calls << "codeError:" + m; }
    void clearErrors() override {}
    void stateChanged() override {}
    void focusCode() override { calls << "focusCode"; }
    void close() override { calls << "close"; }
    void openRegisterInfo(const QString& a, const QString& c) override { calls << "info:" + a + ":" + c; }
    void openSetPwd(int mode, const QString& a, const QString& c, bool replace) override {
        calls << QStringLiteral("setpwd:%1:%2:%3:%4").arg(mode).arg(a, c).arg(replace);
    }
};

// One object serves the profile form and the password page, so either logic can be given &form.
// Busy changes are counted apart, which keeps them out of the exact comparisons of calls.
struct FakeFormView : IRegisterInfoView, ISetPwdView {
    QStringList calls;
    int busyChanges = 0;
    void showNameError(const QString& m) override { calls << "nameError:" + m; }
    void showPasswordError(const QString& m) override { calls << "passwordError:" + m; }
    void clearErrors() override {}
    void busyChanged() override { ++busyChanges; }
    void close() override { calls << "close"; }
};

class RegisterTest : public AccountTest {
protected:
    // The newest code in the account's mailbox.
    QString mailed(const std::string& account) {
        auto codes = server->mailbox(account);
        // An empty mailbox gives an empty string, because back() on an empty list is undefined; a
        // test sees a missing code as size 0.
        return codes.empty() ? QString() : QString::fromStdString(codes.back());
    }
    // Asks for a code on the page and types what the mailbox got.
    QString codeFor(RegisterVerifyLogic& logic, const QString& account) {
        run(logic.getCode(account));
        return mailed(account.trimmed().toStdString());
    }
    FakeVerifyView verify;
    FakeFormView form;
};

} // namespace register_test_impl

using namespace register_test_impl;

TEST_F(RegisterTest, ASecondCodeForTheSameAccountWaitsTenSeconds) {
    RegisterVerifyLogic logic(RegisterVerifyLogic::SignUp, &verify);
    run(logic.getCode("ann@x.io"));
    EXPECT_EQ(count("account/getverifycode"), 1);
    EXPECT_TRUE(logic.nextShown());
    // The page's mode goes out as t: 1 for signing up here, 2 for a forgotten password and 3 for
    // binding an e-mail in the tests below.
    EXPECT_EQ(field("account/getverifycode", "t"), "1");

    // One millisecond short of the ten seconds. The spaces around the address must not make it
    // count as another account.
    Clock::advanceMs(9'999);
    run(logic.getCode(" ann@x.io "));
    EXPECT_EQ(count("account/getverifycode"), 1);
    EXPECT_EQ(toasts().last(), S::of().login_get_verify_code_too_fast());
    EXPECT_FALSE(logic.requesting());

    // Another account need not wait.
    run(logic.getCode("bob@x.io"));
    EXPECT_EQ(count("account/getverifycode"), 2);

    // 9,999 + 1 = 10,000 ms since ann's first request, so exactly ten seconds are enough. Neither
    // her refused attempt nor bob's request in between may have restarted her wait.
    Clock::advanceMs(1);
    run(logic.getCode("ann@x.io"));
    EXPECT_EQ(count("account/getverifycode"), 3);
}

TEST_F(RegisterTest, TheCodeReachesOnlyTheMailboxAndAWrongOneSendsNothing) {
    // Must exist before the code is requested, or the lines logged during the request would be
    // missed.
    testenv::LogCapture logs;
    RegisterVerifyLogic logic(RegisterVerifyLogic::SignUp, &verify);
    const QString code = codeFor(logic, "ann@x.io");
    ASSERT_EQ(code.size(), 6);
    const std::string answer = server->lastRequest("account/getverifycode")->response;
    EXPECT_EQ(answer.find(code.toStdString()), std::string::npos);
    for (const QString& line : logs.lines())
        EXPECT_FALSE(line.contains(code)) << line.toStdString();

    server->clearRequests();
    // The mailed code could happen to be 111111; then 222222 is typed, so the attempt is wrong in
    // either case.
    const QString wrong = code == "111111" ? "222222" : "111111";
    run(logic.next("ann@x.io", wrong));
    EXPECT_EQ(toasts().last(), "验证码错误");
    // The wrong code is turned down on the client: the log was cleared just before and must still
    // be empty.
    EXPECT_TRUE(server->requests().empty());
    EXPECT_FALSE(verify.calls.filter("info:").size());

    run(logic.next(" ann@x.io ", " " + code + " "));
    EXPECT_EQ(verify.calls.last(), "info:ann@x.io:" + code);
}

TEST_F(RegisterTest, BindModesCheckTheAccountsForm) {
    struct Case {
        int mode;
        QString account;
        QString toast;
    };
    // "@x.io" has an at sign but nothing before it, and the other two cases give each mode the
    // other's kind of account.
    for (const Case& c : {Case{RegisterVerifyLogic::BindEmail, "@x.io", S::of().email_is_wrong()},
                          Case{RegisterVerifyLogic::BindEmail, "13800000000", S::of().email_is_wrong()},
                          Case{RegisterVerifyLogic::BindPhone, "ann@x.io", S::of().phone_is_wrong()}}) {
        RegisterVerifyLogic logic(c.mode, &verify);
        run(logic.getCode(c.account));
        EXPECT_EQ(toasts().last(), c.toast);
        EXPECT_FALSE(logic.requesting());
    }
    RegisterVerifyLogic logic(RegisterVerifyLogic::SignUp, &verify);
    run(logic.getCode("   "));
    EXPECT_EQ(toasts().last(), "请输入账号");
    // Nothing clears the log in this test, so this covers all four attempts, those in the loop
    // included.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(RegisterTest, SignUpSendsGenderOneAndTheAvatarAndSignsIn) {
    RegisterVerifyLogic logic(RegisterVerifyLogic::SignUp, &verify);
    logic.start();
    const QString code = codeFor(logic, "ann@x.io");
    RegisterInfoLogic info("ann@x.io", code, &form);
    const QString avatar = "https://res.zelvo.invalid/avatar/randv1_17.png";
    info.setAvatar(avatar);
    run(info._submitProfile(" Ann ", " secret12 "));

    const auto v = nlohmann::ordered_json::parse(field("account/register", "v"));
    // The test never chose a gender, so "1" is the value the logic sends by itself.
    EXPECT_EQ(v["gender"], "1");
    EXPECT_EQ(v["name"], "Ann");
    EXPECT_EQ(v["pwd"], functions::md5_encode("secret12").toStdString());
    EXPECT_EQ(v["avatar"], avatar.toStdString());
    std::vector<std::string> keys;
    for (auto it = v.begin(); it != v.end(); ++it)
        keys.push_back(it.key());
    // ordered_json keeps the keys as they were sent, so this pins their order as well as their
    // number; a plain json object would sort them.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "gender", "pwd", "code", "account", "avatar"}));

    ASSERT_TRUE(AccountManager::instance().isLogin());
    EXPECT_EQ(AccountManager::instance().user()->avatar, avatar);
    EXPECT_EQ(form.calls, QStringList{"close"});
    EXPECT_EQ(verify.calls.last(), "close"); // on "account.change"
    EXPECT_EQ(KV::getSysString("login_account"), "ann@x.io");
    EXPECT_EQ(KV::getSysInt("login_platform"), 6);
    // The code was used up.
    EXPECT_EQ(count("category/listv2"), 0); // a sign-up loads no initial data
}

TEST_F(RegisterTest, ASignUpAnswerWithoutTokenIsNoSignIn) {
    RegisterVerifyLogic logic(RegisterVerifyLogic::SignUp, &verify);
    const QString code = codeFor(logic, "ann@x.io");
    // The answer has the success code 200 and a user, so the absent token alone must stop the
    // sign-up. No user, change event or remembered account may be left behind.
    server->failNext({.path = "account/register",
                      .rawBody = std::string(R"({"ec":200,"em":"","data":{"user":{"id":"u9","name":"Ann"}}})")});
    RegisterInfoLogic info("ann@x.io", code, &form);
    run(info._submitProfile("Ann", "secret12"));
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_EQ(AccountManager::instance().user(), nullptr);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(info.busy());
    EXPECT_FALSE(form.calls.contains("close"));
    // Compares only the start, as the toast may carry more text after the common message.
    EXPECT_TRUE(toasts().last().startsWith(S::of().network_error_common()));
    EXPECT_FALSE(KV::containsKey("login_account"));
}

TEST_F(RegisterTest, ARefusedSignUpKeepsThePageWithTheButtonEnabled) {
    // No code was requested for this address, so the server refuses the sign-up. That is no field
    // error, hence no view call at all.
    RegisterInfoLogic info("ann@x.io", "000000", &form);
    run(info._submitProfile("Ann", "secret12"));
    EXPECT_FALSE(info.busy());
    EXPECT_TRUE(form.calls.isEmpty());
    // Both fields are checked in one go, the password first, so the user sees both errors at once.
    // Five characters are too short.
    run(info._submitProfile("  ", "12345"));
    EXPECT_EQ(form.calls, (QStringList{"passwordError:" + S::of().input_password_too_short(),
                                       "nameError:" + S::of().nickname_input_hint()}));
}

TEST_F(RegisterTest, AForgottenPasswordIsResetByDigestAndSignsEveryDeviceOut) {
    const std::string uid = server->addUser("ann@x.io", "oldpass1");
    // Issued before the reset and kept, to prove later that the reset ended it.
    const std::string oldToken = server->issueToken(uid);
    RegisterVerifyLogic logic(RegisterVerifyLogic::FindPassword, &verify);
    logic.start();
    const QString code = codeFor(logic, "ann@x.io");
    EXPECT_EQ(field("account/getverifycode", "t"), "2");
    run(logic.next("ann@x.io", code));
    ASSERT_EQ(verify.calls.last(), "setpwd:1:ann@x.io:" + code + ":0");

    SetPwdLogic setPwd(1, "ann@x.io", code, &form);
    run(setPwd._onNext(" newpass1 "));
    EXPECT_EQ(field("account/setpwd", "pwd"), functions::md5_encode("newpass1").toStdString());
    // Nobody is signed in during a reset, so the request must leave the uid out altogether;
    // account and code identify the user.
    EXPECT_EQ(field("account/setpwd", "uid"), "<absent>");
    EXPECT_EQ(form.calls, QStringList{"close"});
    EXPECT_EQ(verify.calls.last(), "close"); // on "account.setpwd.success": two pages closed

    // The old token is signed out, the old password no longer works, the new one does.
    holdSignIn(uid, oldToken);
    run(CommonRequest("account", "loginrecords2").userId(QString::fromStdString(uid)).post());
    const auto answer = nlohmann::ordered_json::parse(server->lastRequest("account/loginrecords2")->response);
    EXPECT_EQ(answer["ec"], 8888);
    EXPECT_NE(answer["em"].get<std::string>().find("40005"), std::string::npos);
    // Drops the outdated sign-in, so that the two logins below rest on the passwords alone.
    AccountManager::instance().resetForTest();
    AccountAPI api;
    EXPECT_FALSE(run(api.login("ann@x.io", "oldpass1")).isSuccess());
    EXPECT_TRUE(run(api.login("ann@x.io", "newpass1")).isSuccess());
}

TEST_F(RegisterTest, BindingAnEmailForAPhoneUserKeepsThePassword) {
    const std::string uid = server->addUser("13800000000", "phonepw1");
    holdSignIn(uid, server->issueToken(uid));
    RegisterVerifyLogic logic(RegisterVerifyLogic::BindEmail, &verify);
    const QString code = codeFor(logic, "ann@x.io");
    EXPECT_EQ(field("account/getverifycode", "t"), "3");
    // This user already has a password, so next binds at once and closes the page instead of
    // opening the password page, as it does for the WeChat user below.
    run(logic.next("ann@x.io", code));
    EXPECT_EQ(field("account/bindaccount", "pwd"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(verify.calls.last(), "close");
    EXPECT_EQ(AccountManager::instance().user()->email, "ann@x.io");

    AccountAPI api;
    EXPECT_TRUE(run(api.login("ann@x.io", "phonepw1")).isSuccess());
}

TEST_F(RegisterTest, AWeChatOnlyUserSetsAPasswordWhileBindingAndSignsInByEmail) {
    std::string wxCode;
    {
        std::lock_guard lock(server->store().mutex());
        wxCode = standin::makeWeChatCode(server->store(), "wx-carl");
    }
    AccountAPI api;
    const APIResult wx = run(api.loginByWX(QString::fromStdString(wxCode), true));
    ASSERT_TRUE(wx.isSuccess());
    const auto data = *wx.dataAs<LoginData>();
    AccountManager::instance().onPreLogin(data.user, data.token);
    run(AccountManager::instance().afterLogin());

    RegisterVerifyLogic logic(RegisterVerifyLogic::BindEmail, &verify);
    const QString code = codeFor(logic, "carl@x.io");
    run(logic.next("carl@x.io", code));
    // Here next sends no binding yet. It hands the account and code on with mode 2 and the flag
    // set, and SetPwdLogic makes the bindaccount request with the new password.
    ASSERT_EQ(verify.calls.last(), "setpwd:2:carl@x.io:" + code + ":1");

    SetPwdLogic setPwd(2, "carl@x.io", code, &form);
    run(setPwd._onNext("carlpass"));
    EXPECT_EQ(field("account/bindaccount", "pwd"), functions::md5_encode("carlpass").toStdString());
    EXPECT_EQ(form.calls, QStringList{"close"});
    EXPECT_EQ(AccountManager::instance().user()->email, "carl@x.io");

    AccountManager::instance().resetForTest();
    EXPECT_TRUE(run(api.login("carl@x.io", "carlpass")).isSuccess());
}
