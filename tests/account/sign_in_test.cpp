/*
 * Runs the sign-in logic by password and by WeChat, the desktop plug-in's wait for a relayed code,
 * the region choice and the token check against the fixture's server. The fakes write what reaches
 * them into ordered string lists, so a test can compare a whole list and notice an extra call as
 * well as a lost one. A typical test adds a user or arranges a failure, builds a LoginLogic over
 * the fakes with chosen LoginInitSteps, runs the returned task to its end, and then reads the
 * request fields, AccountManager and KV. Those last two are reached through static calls, so what
 * a sign-in leaves behind can be checked without asking the logic object.
 */
#include "account_fixture.h"
#include "utils/digests.h"

#include "generated/s.h"
#include "logic/account/location_provider.h"
#include "logic/account/login_completion_logic.h"
#include "ui/account/login_logic.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "utils/ui_hooks.h"

#include <QtCore/QRegularExpression>

namespace sign_in_test_impl {

// Keeps calls in the order they arrive. clearErrors and busyChanged leave no trace, so tests can
// compare the list exactly without caring how often the logic refreshes the view.
struct FakeLoginView : ILoginView {
    QStringList calls;
    // One account error makes two entries, the message and then the focus move, and expected lists
    // must name both.
    void showAccountError(const QString& m) override { calls << "accountError:" + m << "focus:account"; }
    void showPasswordError(const QString& m) override { calls << "passwordError:" + m; }
    void clearErrors() override {}
    void busyChanged() override {}
    void showThirdNotSupported() override { calls << "thirdNotice"; }
    void close() override { calls << "close"; }
};

// Plays the plug-in: answers are delivered by the test.
struct FakePlugin : WeChatAuthPlugin {
    // No test sets this, so the helper finds WeChat not installed and the sign-in goes through the
    // QR page in the browser.
    bool installed = false;
    QStringList watched;
    Handler handler;
    // An empty application id is the one thing that makes registration fail here.
    bool registerApp(const QString& appId, const QString&) override { return !appId.isEmpty(); }
    bool isInstalled() override { return installed; }
    // The prefix keeps the installed app's route apart from the web route, which writes the bare
    // state into the same list.
    void authorize(const QString&, const QString& state) override { watched << "app:" + state; }
    void watchWebAuth(const QString& state) override { watched << state; }
    // Holds a single handler: a second subscribe replaces the first, and unsubscribe clears it
    // whatever id it is given.
    int subscribe(Handler h) override {
        handler = std::move(h);
        return 1;
    }
    void unsubscribe(int) override { handler = nullptr; }
};

// Opens links by writing them down.
struct LinkRecorder : IUiHost {
    QStringList opened;
    void showToast(const ToastRequest&) override {}
    void setClipboardText(const QString&) override {}
    bool canOpenUrl(const QUrl&) override { return true; }
    bool openUrl(const QUrl& url) override {
        opened << url.toString();
        return true;
    }
};

// No client configuration or books: the sign-in's own steps only.
LoginInitSteps quietSteps() {
    LoginInitSteps s;
    // Finishes at once without a request, so the requests a test counts come from the sign-in
    // itself.
    s.refreshClientConfigs = [](bool) -> QCoro::Task<void> { co_return; };
    // The empty optional stands for no book list at all, which is different from a list with no
    // books in it.
    s.loadBooks = [](int) -> QCoro::Task<std::optional<QList<Book>>> { co_return std::nullopt; };
    s.saveNewBookList = [](const QList<Book>&, int) {};
    return s;
}

// GoogleTest builds a new fixture for each test, so the fakes start empty. They also outlive a
// LoginLogic declared in the test body, which holds plain pointers to them.
class SignInTest : public AccountTest {
protected:
    FakeLoginView view;
    FakePlugin plugin;
};

} // namespace sign_in_test_impl

using namespace sign_in_test_impl;

TEST_F(SignInTest, PasswordSignInSendsTheTrimmedAccountAndTheDigestAndRemembersTheAccountAfterTheAnnouncement) {
    server->addUser("ann@x.io", "secret12");
    // Has to exist before the sign-in starts, or the lines written on the way would be missed.
    testenv::LogCapture logs;
    LoginLogic logic(&view, &plugin, quietSteps());
    logic.start();
    // Both arguments carry outer spaces; the request fields checked below must hold the account
    // without them and the digest of the bare password.
    run(logic._gotoLogin(" ann@x.io ", " secret12 "));
    // The digest is what the server accepts as the password, so it must stay out of the log just
    // like the plain text.
    for (const QString& line : logs.lines()) {
        EXPECT_FALSE(line.contains("secret12")) << line.toStdString();
        EXPECT_FALSE(line.contains(functions::md5_encode("secret12"))) << line.toStdString();
    }

    EXPECT_EQ(field("account/login", "v"), "ann@x.io");
    EXPECT_EQ(field("account/login", "pwd"), functions::md5_encode("secret12").toStdString());
    // A list with one true means the sign-in was announced exactly once.
    ASSERT_EQ(changes, QList<bool>{true});
    EXPECT_EQ(loginAccountAtChange, QList<bool>{false}); // the announcement comes first
    EXPECT_TRUE(view.calls.contains("close"));
    EXPECT_EQ(KV::getSysString("login_account"), "ann@x.io");
    // The e-mail account is stored under 6, while the phone number in the next test is stored
    // under 2.
    EXPECT_EQ(KV::getSysInt("login_platform"), 6);
    EXPECT_FALSE(AccountManager::instance().getLoginUserId().isEmpty());
    EXPECT_EQ(LoginLogic::initialAccount(), "ann@x.io");
}

TEST_F(SignInTest, APhoneAccountIsRememberedWithPlatformTwo) {
    server->addUser("13800000000", "secret12");
    LoginLogic logic(&view, &plugin, quietSteps());
    run(logic._gotoLogin("13800000000", "secret12"));
    EXPECT_EQ(KV::getSysInt("login_platform"), 2);
    EXPECT_EQ(KV::getSysString("login_account"), "13800000000");
}

TEST_F(SignInTest, ValidationRefusesBlankAccountsAndPasswordsOutsideSixToTwenty) {
    // An empty expected list also means that validate must return true, so one field drives both
    // checks.
    struct Case {
        QString account;
        QString password;
        QStringList expected;
    };
    // Taken from the string table so that the expectation follows the language in use; the account
    // message below is a literal.
    const QString tooShort = "passwordError:" + S::of().input_password_too_short();
    const QString tooLong = "passwordError:" + S::of().input_password_too_long();
    // Length is measured after trimming: " 12345 " has seven characters but counts as five and is
    // refused, " 123456 " counts as six and passes. Six blanks trim to nothing and are too short.
    // At the upper end 20 passes and 21 does not.
    const QList<Case> cases = {
        {"   ", "secret12", {"accountError:账号不能为空", "focus:account"}},
        {"ann", "      ", {tooShort}},
        {"ann", " 12345 ", {tooShort}},
        {"ann", QString(21, 'a'), {tooLong}},
        {"ann", QString(20, 'a'), {}},
        {"ann", " 123456 ", {}},
    };
    for (const Case& c : cases) {
        // A new view for each case, since calls would otherwise still hold the messages of the
        // case before.
        FakeLoginView v;
        LoginLogic logic(&v, &plugin, quietSteps());
        const bool ok = logic.validate(c.account, c.password);
        EXPECT_EQ(ok, c.expected.isEmpty()) << c.password.toStdString();
        EXPECT_EQ(v.calls, c.expected) << c.password.toStdString();
    }
    // An existing 20-character password still signs in.
    server->addUser("long@x.io", QString(20, 'p').toStdString());
    LoginLogic logic(&view, &plugin, quietSteps());
    run(logic._gotoLogin("long@x.io", QString(20, 'p')));
    EXPECT_TRUE(AccountManager::instance().isLogin());
    // One request shows that the 20-character password got past validation and was sent.
    EXPECT_EQ(count("account/login"), 1);
}

TEST_F(SignInTest, ARefusedCategoryListLeavesNobodySignedInAndNothingStoredOrSent) {
    server->addUser("ann@x.io", "secret12");
    server->failNext({.path = "category/listv2", .ec = 500, .em = "no categories"});
    // The program's own steps run here, with the book load alone replaced, so that the refused
    // category list is what ends this sign-in.
    LoginInitSteps steps = LoginInitSteps::program();
    steps.loadBooks = quietSteps().loadBooks;
    LoginLogic logic(&view, &plugin, steps);
    logic.start();
    run(logic._gotoLogin("ann@x.io", "secret12"));

    EXPECT_FALSE(view.calls.contains("close"));
    EXPECT_EQ(AccountManager::instance().getLoginUserId(), "");
    EXPECT_EQ(AccountManager::instance().user(), nullptr);
    // The announcement may go out only once everything has succeeded; listeners told earlier would
    // have to be told again that nobody is signed in.
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_FALSE(KV::containsKey("u_account_datav2"));
    EXPECT_FALSE(KV::containsKey("login_account"));
    // The busy mark must fall on failure too, because a sign-in started while it is set is
    // ignored.
    EXPECT_FALSE(logic.isBusy(6));

    // The next request carries no token of the half-done sign-in.
    run(CommonRequest("client", "init").post());
    // lastRequest picks the post made just above, even if the sign-in sent a client/init of its
    // own before it failed.
    EXPECT_FALSE(server->lastRequest("client/init")->hasHeader("utoken"));
    EXPECT_FALSE(server->lastRequest("client/init")->has("fr"));
}

TEST_F(SignInTest, AUserRecordStoredByTheConfigurationRefreshGoesWhenTheBooksFail) {
    server->addUser("ann@x.io", "secret12");
    LoginInitSteps steps = LoginInitSteps::program();
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // exception is therefore kept in the task and appears where the task is awaited, not at the
    // call that creates it.
    steps.loadBooks = [](int) -> QCoro::Task<std::optional<QList<Book>>> {
        throw std::runtime_error("books failed");
        co_return std::nullopt;
    };
    LoginLogic logic(&view, &plugin, steps);
    run(logic._gotoLogin("ann@x.io", "secret12"));
    EXPECT_EQ(count("client/init"), 1); // it stored the user record on its way
    // The record was written before the books were asked for, so the failure path has to delete it
    // again and not merely skip a later write.
    EXPECT_FALSE(KV::containsKey("u_account_datav2"));
    EXPECT_EQ(AccountManager::instance().user(), nullptr);
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(SignInTest, QQAndWeiboOnlyShowTheNotice) {
    LoginLogic logic(&view, &plugin, quietSteps());
    logic.start();
    logic._loginByQQ();
    logic._loginByWeiBo();
    // Without a WeChat application id WeChat shows the notice too.
    logic._loginByWeiXin();
    EXPECT_EQ(view.calls, (QStringList{"thirdNotice", "thirdNotice", "thirdNotice"}));
    EXPECT_TRUE(logic.busy().isEmpty());
    // Covers start() as well: neither it nor the three refused methods may contact the server.
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(SignInTest, OnlyTheLatestStateIsAcceptedAndAQrCodeSignsInWithWebauth) {
    // Both hosts point at the test server, so the links and the relay address stay local.
    AppConfig::overlayForTest(
        {{"wechat", {{"app_id", "wxtest"}, {"open_host", server->baseUrl()}, {"relay_host", server->baseUrl()}}}});
    LinkRecorder links;
    ports::install<IUiHost>(&links);
    LoginLogic logic(&view, &plugin, quietSteps());
    logic.start();
    QStringList codes;
    int errors = 0;
    // A helper owned by the test, so that its state can be read and answers handed to it directly.
    WeChatAuthHelper helper(&plugin);
    helper.init([&](const QString& code, bool) { codes << code; }, [&] { ++errors; });

    // Two starts in a row: the second replaces the state of the first, which is kept here to play
    // a late answer.
    ASSERT_TRUE(helper.startAuth());
    const QString first = helper.state();
    ASSERT_TRUE(helper.startAuth());
    const QString second = helper.state();
    const QRegularExpression hex32("^[0-9a-f]{32}$");
    EXPECT_TRUE(hex32.match(first).hasMatch());
    EXPECT_TRUE(hex32.match(second).hasMatch());
    EXPECT_NE(first, second);
    // Both opened the QR page in the browser.
    const QStringList opened = links.opened;
    ASSERT_EQ(opened.size(), 2);
    // Checked in pieces because the host and the redirect address depend on where the test server
    // listens.
    EXPECT_TRUE(opened[0].contains("connect/qrconnect?appid=wxtest&redirect_uri="));
    EXPECT_TRUE(opened[0].contains("&response_type=code&scope=snsapi_login&state=" + first + "#wechat_redirect"));

    // The answer carries 0 and a code, yet it is refused for its outdated state and counted as an
    // error, and the code is not passed on.
    helper.onResponse({0, "c1", first, true});
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(errors, 1);
    helper.onResponse({0, "c2", second, true});
    EXPECT_EQ(codes, QStringList{"c2"});

    // A code of the QR page reaches loginwx with webauth 1 and signs in.
    KV::saveSysString("login_account", QString("old@x.io"));
    std::string code;
    {
        // The code is made under the store's mutex, and the block releases it before the sign-in
        // request needs the server.
        std::lock_guard lock(server->store().mutex());
        code = standin::makeWeChatCode(server->store(), "wx-ann");
    }
    run(logic._doWeiXinLogin(QString::fromStdString(code), true));
    EXPECT_EQ(field("account/loginwx", "webauth"), "1");
    EXPECT_TRUE(AccountManager::instance().isLogin());
    EXPECT_EQ(AccountManager::instance().user()->platform, 7);
    EXPECT_FALSE(KV::containsKey("login_account"));
    EXPECT_EQ(KV::getSysInt("login_platform"), 7);
    EXPECT_FALSE(logic.isBusy(7));
}

TEST_F(SignInTest, TheDesktopPluginCollectsTheRelayedCodeOfItsState) {
    AppConfig::overlayForTest({{"wechat", {{"app_id", "wxtest"}, {"relay_host", server->baseUrl()}}}});
    Clock::reset(); // the poll's time limit follows the real clock here
    // Hides the fixture's fake of the same name: from here on the real desktop plug-in is used.
    DesktopWeChatPlugin plugin;
    QList<WeChatAuthResponse> got;
    // Subscribed before the watch begins, so that no answer can arrive without a receiver.
    plugin.subscribe([&](const WeChatAuthResponse& r) { got << r; });
    plugin.watchWebAuth("abc123");
    // The QR page's Authorise and the relay page, as the browser would go through them.
    std::string code;
    {
        std::lock_guard lock(server->store().mutex());
        code = standin::makeWeChatCode(server->store(), "wx-bob");
        // The row is added after the watch has started, so the plug-in has to find it by asking
        // again. Its state must equal the watched one.
        server->store().run("INSERT INTO wxrelay(state, code, time) VALUES(?,?,?)",
                            {"abc123", code, standin::nowSeconds()});
    }
    // An ASSERT, because got[0] below would read from an empty list if nothing arrived in time.
    ASSERT_TRUE(testenv::waitUntil([&] { return !got.isEmpty(); }, 8000));
    EXPECT_EQ(got[0].code.toStdString(), code);
    EXPECT_EQ(got[0].state, "abc123");
    EXPECT_TRUE(got[0].web);
}

TEST_F(SignInTest, TheRegionGuessMovesOnlyTowardsOverseasAndAChoiceIsAlwaysApplied) {
    // zh_CN leaves the region as it is and en_US moves it. Only the move has side effects, which
    // is why two guesses give a single log entry and a single client drop below.
    EXPECT_FALSE(LoginLogic::_guessLocation("zh_CN"));
    EXPECT_FALSE(ImageHostConfig::isOverseas());
    EXPECT_TRUE(LoginLogic::_guessLocation("en_US"));
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    EXPECT_EQ(testsupport::services().calls.filter("userlog.switchLocation").size(), 1);
    EXPECT_EQ(testsupport::services().calls.filter("http.drop").size(), 1);
    // Choosing the region that is already set still drops the client and writes the log entry,
    // and a watching row shows the new name.
    auto shown = locationProvider().get();
    chooseLocation(true);
    EXPECT_EQ(testsupport::services().calls.filter("userlog.switchLocation").size(), 2);
    EXPECT_EQ(testsupport::services().calls.filter("http.drop").size(), 2);
    // The row was fetched before both choices, so its new text shows that it follows a change
    // without being fetched again.
    chooseLocation(false);
    EXPECT_EQ(shown->value(), S::of().location_option_china());
}

TEST_F(SignInTest, ASecondStartWhileASignInRunsIsIgnored) {
    server->addUser("ann@x.io", "secret12");
    // Only a delay is set, so the first request is slow but still succeeds.
    server->failNext({.path = "account/login", .delayMs = 200});
    LoginLogic logic(&view, &plugin, quietSteps());
    // The task runs up to its first wait as soon as it is called, so the busy mark is already set
    // on the next line.
    auto first = logic._gotoLogin("ann@x.io", "secret12");
    EXPECT_TRUE(logic.isBusy(6));
    // Returns while the first sign-in is still waiting; the request count below would be 2 if it
    // had sent its own.
    run(logic._gotoLogin("ann@x.io", "secret12"));
    QCoro::waitFor(std::move(first));
    EXPECT_EQ(count("account/login"), 1);
    EXPECT_TRUE(AccountManager::instance().isLogin());
}

TEST_F(SignInTest, TokenRefresherAsksForANewSignInOnlyForAnEmptyToken) {
    // With nobody signed in there is nothing to refresh.
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    auto user = std::make_shared<User>();
    user->id = "u1";
    // An empty string is a token known to be missing, and it asks for a new sign-in; nullopt,
    // passed at the end, does not.
    AccountManager::instance().onPreLogin(user, QString());
    EXPECT_TRUE(LoginTokenRefresher::needRefresh());
    EXPECT_FALSE(LoginTokenRefresher::hasToken());
    AccountManager::instance().onPreLogin(user, QString("t"));
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
    AccountManager::instance().onPreLogin(user, std::nullopt);
    EXPECT_FALSE(LoginTokenRefresher::needRefresh());
}
