#include "account_fixture.h"
#include "utils/digests.h"

#include "core/network/api/account_api.h"
#include "core/network/parser/login_data_parser.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "support/browser_host.h"
#include "ui/account/account_info_logic.h"
#include "ui/account/delete_account_logic.h"
#include "ui/account/weibo_auth_helper_logic.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

namespace profile_test_impl {

// Keeps the callbacks in the order they came. The message follows the "alreadyBound:" prefix, so a
// test can filter on the prefix without knowing the text.
struct FakeInfoView : IAccountInfoView {
    QStringList calls;
    void rebuild() override { calls << "rebuild"; }
    void close() override { calls << "close"; }
    void showAlreadyBound(const QString& m) override { calls << "alreadyBound:" + m; }
};

class ProfileTest : public AccountTest {
protected:
    // The user must exist before a token can be issued, because the token is made for the uid that
    // addUser returns. The uid goes back to the caller, which needs it to change the server's row
    // or to sign in again.
    std::string signInAs(const std::string& account, const std::string& password = "secret12") {
        const std::string uid = server->addUser(account, password);
        holdSignIn(uid, server->issueToken(uid));
        return uid;
    }
    // Changes the server's row behind the client's back. A column name cannot be bound as an SQL
    // parameter, so it is joined into the statement and has to be a literal from the test; value
    // and uid are bound.
    void setColumn(const std::string& uid, const std::string& column, const nlohmann::ordered_json& value) {
        std::lock_guard lock(server->store().mutex());
        server->store().run("UPDATE users SET " + column + "=? WHERE uid=?", {value, uid});
    }
    FakeInfoView view;
};

// What a browser gets for an address: status and body.
std::pair<int, QString> browse(const QString& url) {
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(url)));
    // Spins an event loop until the reply has finished, so the caller gets a plain synchronous
    // result.
    QCoro::waitFor(qCoro(reply).waitForFinished());
    // Without an HTTP answer the attribute is invalid and toInt gives 0, so a failed connection
    // shows up as a status other than 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return {status, body};
}

// The Weibo account of "wb-dan", signed in; Weibo's pages and the relay are the stand-in's.
class WeiboDeletionTest : public ProfileTest {
protected:
    // Runs after the base set-up and replaces parts of it. Both Weibo hosts must point at the
    // server, and the listener must be attached, before a test calls startAuth.
    void SetUp() override {
        ProfileTest::SetUp();
        Clock::reset(); // the relay poll runs on the real clock
        const QString host = QString::fromStdString(server->baseUrl());
        AppConfig::overlayForTest(
            {{"weibo",
              {{"app_key", "wbtest"}, {"open_host", host.toStdString()}, {"relay_host", host.toStdString()}}}});
        {
            // createWeiboUser works on the store directly and therefore runs under its mutex. The
            // inner scope ends the lock before issueToken is called on the server itself.
            std::lock_guard lock(server->store().mutex());
            uid = standin::createWeiboUser(server->store(), "wbdan", "Dan");
        }
        holdSignIn(uid, server->issueToken(uid));
        helper.listen([this](const WeiboAuthResponse& r) { answers << r; });
        // From here on the tests read opened addresses from browser.opened and toasts from
        // browser.toasts.
        ports::install<IUiHost>(&browser);
    }
    // Starts the authorisation and answers Weibo's page in the browser as the user would.
    void authoriseInTheBrowser(const QString& answer) {
        ASSERT_TRUE(helper.startAuth());
        ASSERT_EQ(browser.opened.size(), 1);
        const QUrl page(browser.opened.first());
        EXPECT_EQ(page.path(), "/oauth2/authorize");
        const QUrlQuery asked(page);
        EXPECT_EQ(asked.queryItemValue("client_id"), "wbtest");
        // The same state is sent back with the confirmation below, so the opened address and the
        // helper must agree on it.
        EXPECT_EQ(asked.queryItemValue("state"), helper.state());
        ASSERT_EQ(browse(page.toString()).first, 200);
        // The path is joined without a leading slash, so baseUrl has to end in one.
        QUrl confirm(QString::fromStdString(server->baseUrl()) + "oauth2/authorize/confirm");
        QUrlQuery form;
        // The default decoding may leave percent escapes in this nested address, and they would be
        // carried over into the new query. Full decoding lets the form encode the plain address
        // afresh.
        form.addQueryItem("redirect_uri", asked.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        form.addQueryItem("state", helper.state());
        form.addQueryItem("wbuid", "wbdan");
        form.addQueryItem("answer", answer);
        confirm.setQuery(form);
        const auto [status, body] = browse(confirm.toString());
        ASSERT_EQ(status, 200);
        // The page answers 200 and names the next address in its body instead of redirecting by
        // status, so the address is cut out of the text, from "url=" up to the closing quote.
        const QRegularExpression refresh(QStringLiteral("url=([^\"]+)\""));
        const auto m = refresh.match(body);
        ASSERT_TRUE(m.hasMatch()) << body.toStdString();
        QString relay = m.captured(1);
        // The address comes from an HTML attribute, where an ampersand is written as an entity.
        // Left as it is, every parameter after the first would arrive under a wrong name.
        relay.replace("&amp;", "&");
        ASSERT_EQ(browse(relay).first, 200);
        // The helper learns of the answer by polling the relay, so it arrives some time after the
        // page was fetched. The wait ends at the first answer or fails after 8000 ms.
        ASSERT_TRUE(testenv::waitUntil([this] { return !answers.isEmpty(); }, 8000));
    }
    std::string uid;
    testsupport::BrowserHost browser;
    WeiboAuthHelper helper;
    QList<WeiboAuthResponse> answers;
};

// Gives the type numbers of the rows, not their captions, in the order bindRows returns them, for
// example 2, 7, 6 for a phone user.
QStringList titlesOf(const User& u) {
    QStringList out;
    for (const AccountBind& b : AccountInfoLogic::bindRows(u))
        out << QString::number(b.type);
    return out;
}

} // namespace profile_test_impl

using namespace profile_test_impl;

TEST(ProfileRows, RowsFollowTheRegistrationTypeAndTheBoundMethods) {
    User phone;
    phone.platform = 2;
    phone.phone = "138";
    EXPECT_EQ(titlesOf(phone), (QStringList{"2", "7", "6"}));
    User email;
    email.platform = 6;
    email.email = "a@x.io";
    EXPECT_EQ(titlesOf(email), (QStringList{"7"}));
    User wechat;
    wechat.platform = 7;
    wechat.weixinid = "o1";
    EXPECT_EQ(titlesOf(wechat), (QStringList{"6"}));
    // The WeChat row says "Bound" only with a WeChat id; an unbound e-mail has no value.
    const auto rows = AccountInfoLogic::bindRows(phone);
    // The indexes follow the order checked above: row 1 is type 7 and row 2 is type 6.
    EXPECT_FALSE(rows[1].value);
    EXPECT_FALSE(rows[2].value);
    phone.weixinid = "o2";
    EXPECT_EQ(AccountInfoLogic::bindRows(phone)[1].value, S::of().bind_has());
}

TEST_F(ProfileTest, APhoneOnlyUserGetsTheExplanationAndNoCall) {
    signInAs("13800000000");
    AccountInfoLogic logic(&view);
    // Empties the log after the sign-in, so the last check covers phoneAction alone.
    server->clearRequests();
    EXPECT_EQ(logic.phoneAction(), AccountInfoLogic::PhoneAction::Explain);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(ProfileTest, UnbindingTheLastMethodIsRefusedAndAnotherWorks) {
    const std::string uid = signInAs("13800000000");
    setColumn(uid, "email", "ann@x.io");
    // Signs in afresh after the server's row gained an e-mail, so that phoneAction judges a user
    // with two methods and asks for confirmation, where the phone-only user above gets Explain.
    AccountManager::instance().resetForTest();
    holdSignIn(uid, server->issueToken(uid));
    AccountInfoLogic logic(&view);
    EXPECT_EQ(logic.phoneAction(), AccountInfoLogic::PhoneAction::ConfirmUnbind);
    run(logic.unBindAccount(2));
    EXPECT_FALSE(logic.inProgress(2));
    EXPECT_FALSE(AccountManager::instance().user()->phone);
    run(logic.unBindAccount(6));
    EXPECT_EQ(AccountManager::instance().user()->email, "ann@x.io"); // the last one stays
}

TEST_F(ProfileTest, TwoAvatarChangesSaveOnlyTheSecondAndOnlyAfterTheServerTookIt) {
    const std::string uid = signInAs("ann@x.io");
    {
        AccountInfoLogic logic(&view);
        // setPendingAvatar only remembers the choice and a later one replaces it. The request is
        // made by closing, which returns true once the server has accepted, so two choices lead to
        // one update.
        logic.setPendingAvatar(QString("https://res/avatar/randv1_1.png"));
        logic.setPendingAvatar(QString("https://res/avatar/randv1_2.png"));
        EXPECT_TRUE(run(logic.closing()));
    }
    EXPECT_EQ(count("user/update"), 1);
    EXPECT_EQ(nlohmann::ordered_json::parse(field("user/update", "v")),
              (nlohmann::ordered_json{{"avatar", "https://res/avatar/randv1_2.png"}}));
    EXPECT_EQ(AccountManager::instance().user()->avatar, "https://res/avatar/randv1_2.png");
    EXPECT_EQ(UserLogDao().listAllRaw({"tag"}, {"ChangeAvatar"}).size(), 1);

    // Refused: the old avatar and no log entry stay.
    server->failNext({.path = "user/update", .ec = 500, .em = "refused"});
    AccountInfoLogic logic(&view);
    logic.setPendingAvatar(QString("https://res/avatar/randv1_3.png"));
    EXPECT_FALSE(run(logic.closing()));
    EXPECT_EQ(AccountManager::instance().user()->avatar, "https://res/avatar/randv1_2.png");
    EXPECT_EQ(UserLogDao().listAllRaw({"tag"}, {"ChangeAvatar"}).size(), 1);
    // The same avatar again sends nothing.
    logic.setPendingAvatar(QString("https://res/avatar/randv1_2.png"));
    EXPECT_FALSE(run(logic.closing()));
    // Two is the accepted update plus the refused one; the repeated avatar added none.
    EXPECT_EQ(count("user/update"), 2);
}

TEST_F(ProfileTest, NicknamesUnchangedOrBlankSendNothingAndARefusedOneReverts) {
    signInAs("ann@x.io");
    AccountManager::instance().resetForTest();
    // The logic is built while nobody is signed in and bob follows later, so the updates below
    // must work on the user held at the time of the call.
    AccountInfoLogic logic(&view);
    const std::string uid = server->addUser("bob@x.io", "secret12");
    holdSignIn(uid, server->issueToken(uid));
    const QString name = logic.shownName();
    run(logic._onSetName(name));
    run(logic._onSetName("   "));
    EXPECT_EQ(count("user/update"), 0);

    run(logic._onSetName(" Bobby "));
    EXPECT_EQ(nlohmann::ordered_json::parse(field("user/update", "v")), (nlohmann::ordered_json{{"name", "Bobby"}}));
    EXPECT_EQ(AccountManager::instance().user()->name, "Bobby");

    // After the refusal both the shown name and the held user must be "Bobby", the last name the
    // server took, not the name bob started with.
    server->failNext({.path = "user/update", .ec = 500, .em = "refused"});
    run(logic._onSetName("Robert"));
    EXPECT_EQ(logic.shownName(), "Bobby");
    EXPECT_EQ(AccountManager::instance().user()->name, "Bobby");
}

TEST_F(ProfileTest, WeChatBoundElsewhereShowsTheDialogAndNoToast) {
    std::string first;
    std::string second;
    {
        std::lock_guard lock(server->store().mutex());
        // Both codes stand for the same WeChat identity. Signing in with the first ties it to an
        // account of its own, so ann's attempt to bind with the second collides.
        first = standin::makeWeChatCode(server->store(), "wx-shared");
        second = standin::makeWeChatCode(server->store(), "wx-shared");
    }
    AccountAPI api;
    ASSERT_TRUE(run(api.loginByWX(QString::fromStdString(first), true)).isSuccess());
    signInAs("ann@x.io");
    AccountInfoLogic logic(&view);
    const int toastsBefore = toasts().size();
    run(logic._doBindWeiXin(QString::fromStdString(second), true));
    EXPECT_EQ(view.calls.filter("alreadyBound:").size(), 1);
    EXPECT_EQ(toasts().size(), toastsBefore);
    // A refused binding must also clear the progress mark of its row, or the row would stay busy.
    EXPECT_FALSE(logic.inProgress(7));
    EXPECT_FALSE(AccountManager::instance().user()->weixinid);
}

TEST_F(ProfileTest, ALateUnbindAnswerAfterSigningOutStoresNothing) {
    const std::string uid = signInAs("13800000000");
    setColumn(uid, "email", "ann@x.io");
    // The 300 ms hold the answer back until after onLogout below.
    server->failNext({.path = "account/unbind", .delayMs = 300});
    AccountInfoLogic logic(&view);
    auto task = logic.unBindAccount(2);
    AccountManager::instance().onLogout();
    // The late answer has to be processed before the checks. Without this wait they would pass
    // merely because nothing had arrived yet.
    QCoro::waitFor(std::move(task));
    EXPECT_EQ(AccountManager::instance().user(), nullptr);
    EXPECT_FALSE(KV::containsKey("u_account_datav2"));
}

TEST_F(ProfileTest, SigningOutHappensEvenWhenLogoutIsRefused) {
    signInAs("ann@x.io");
    AccountInfoLogic logic(&view);
    // _logout is static and is given no view, so the close checked below has to reach this logic
    // by way of a notification.
    logic.start();
    server->failNext({.path = "account/logout", .ec = 500, .em = "no"});
    run(AccountInfoLogic::_logout());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_EQ(view.calls.last(), "close");
}

TEST_F(ProfileTest, DeletionByPasswordSignsOutAndTheAccountCannotSignIn) {
    EXPECT_TRUE(delete_account::usesPassword(2));
    EXPECT_TRUE(delete_account::usesPassword(6));
    for (int p : {3, 5, 7, 10})
        EXPECT_FALSE(delete_account::usesPassword(p));
    // The length counts after trimming: " abc " has five characters, of which three remain, and
    // that is too few; four are enough.
    EXPECT_FALSE(delete_account::passwordEnabled(" abc "));
    EXPECT_TRUE(delete_account::passwordEnabled("abcd"));

    signInAs("ann@x.io", "secret12");
    KV::saveSysString("login_account", QString("ann@x.io"));
    EXPECT_FALSE(run(delete_account::deleteByPassword("wrongpass")));
    EXPECT_TRUE(AccountManager::instance().isLogin());
    // The padding is trimmed before the digest is made, so the request carries the MD5 of
    // "secret12" without spaces.
    EXPECT_TRUE(run(delete_account::deleteByPassword(" secret12 ")));
    EXPECT_EQ(field("account/cancelaccount", "pwd"), functions::md5_encode("secret12").toStdString());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_FALSE(KV::containsKey("login_account"));
    // A new login attempt shows that the server dropped the account, not just that the client
    // forgot it.
    AccountAPI api;
    EXPECT_FALSE(run(api.login("ann@x.io", "secret12")).isSuccess());
}

TEST_F(ProfileTest, WeChatDeletionSendsTypeSevenNoOutsideIdAndWebauth) {
    std::string login;
    std::string again;
    {
        std::lock_guard lock(server->store().mutex());
        // One code signs the user in; the other is kept for the deletion, where it goes out as the
        // access token.
        login = standin::makeWeChatCode(server->store(), "wx-dan");
        again = standin::makeWeChatCode(server->store(), "wx-dan");
    }
    AccountAPI api;
    const auto data = *run(api.loginByWX(QString::fromStdString(login), true)).dataAs<LoginData>();
    // loginByWX only returns the user and token. onPreLogin and then afterLogin, in this order,
    // turn them into a sign-in on the client.
    AccountManager::instance().onPreLogin(data.user, data.token);
    run(AccountManager::instance().afterLogin());
    // The arguments map to the request as follows: 7 becomes pt, the outside id ptuid, the second
    // code access_token, and true a webauth of "1".
    EXPECT_TRUE(run(delete_account::deleteThird(7, QString(), QString::fromStdString(again), true)));
    EXPECT_EQ(field("account/cancelthirdaccount", "pt"), "7");
    EXPECT_EQ(field("account/cancelthirdaccount", "ptuid"), "");
    EXPECT_EQ(field("account/cancelthirdaccount", "webauth"), "1");
    EXPECT_EQ(field("account/cancelthirdaccount", "access_token"), again);
    EXPECT_FALSE(AccountManager::instance().isLogin());
}

TEST_F(WeiboDeletionTest, TheBrowserAuthorisationAnsweredOnTheRelayDeletesTheAccount) {
    authoriseInTheBrowser("allow");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].errCode, 0);
    EXPECT_EQ(answers[0].uid, "wbdan");
    // Stored beforehand, so that its absence at the end proves the deletion removed it.
    KV::saveSysString("login_account", QString("wbdan"));
    EXPECT_TRUE(run(delete_account::onWeiboAnswer(answers[0])));
    EXPECT_EQ(field("account/cancelthirdaccount", "pt"), "3");
    EXPECT_EQ(field("account/cancelthirdaccount", "ptuid"), "wbdan");
    EXPECT_EQ(field("account/cancelthirdaccount", "webauth"), "0");
    EXPECT_EQ(field("account/cancelthirdaccount", "access_token"), answers[0].accessToken.toStdString());
    EXPECT_FALSE(AccountManager::instance().isLogin());
    EXPECT_FALSE(KV::containsKey("login_account"));
    std::lock_guard lock(server->store().mutex());
    // The server keeps the row and marks it, so the query still finds the user and its deleted
    // column reads 1.
    EXPECT_EQ((*server->store().queryOne("SELECT deleted FROM users WHERE uid=?", {uid}))["deleted"], 1);
}

// Takes the error codes in turn: -1, the user's refusal, shows the cancel toast and sends no
// deletion; 1 shows a toast made of the service's name and a suffix; 0 goes on to the deletion,
// which returns false for the forged token.
TEST_F(WeiboDeletionTest, ACancelledAuthorisationOnlyToastsAndAStaleTokenIsRefused) {
    authoriseInTheBrowser("deny");
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].errCode, -1);
    EXPECT_FALSE(run(delete_account::onWeiboAnswer(answers[0])));
    EXPECT_EQ(browser.toasts, QStringList{S::of().auth_weibo_cancel()});
    EXPECT_EQ(count("account/cancelthirdaccount"), 0);
    // A failed authorisation names the service; a token the relay never gave deletes nothing.
    EXPECT_FALSE(run(delete_account::onWeiboAnswer({1, {}, {}})));
    EXPECT_EQ(browser.toasts.last(), S::of().platform_weibo() + " " + S::of().auth_cancel_suffix());
    EXPECT_FALSE(run(delete_account::onWeiboAnswer({0, "wbdan", "forged"})));
    EXPECT_TRUE(AccountManager::instance().isLogin());
}

TEST_F(ProfileTest, WeiboWithoutAnApplicationKeyAndQQOnlyToastTheMissingKit) {
    WeiboAuthHelper helper;
    // startAuth returns false without a toast of its own; the two toasts expected below belong to
    // the two toastUnsupported calls.
    EXPECT_FALSE(helper.startAuth());
    delete_account::toastUnsupported(3);
    delete_account::toastUnsupported(5);
    EXPECT_EQ(toasts(),
              (QStringList{S::of().not_support() + ": " + S::of().platform_weibo(), S::of().not_support() + ": QQ"}));
    EXPECT_TRUE(server->requests().empty());
}
