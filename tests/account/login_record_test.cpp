/*
 * Checks how a sign-in record is recognised as the current one, and how the presenter loads,
 * removes and keeps records. The fixture tests write sign-ins straight into the server's store,
 * hold one of the tokens through the account manager and then drive the presenter, comparing its
 * rows with the requests that arrived. Server failures are queued just before the call that should
 * meet them.
 */
#include "account_fixture.h"

#include "ui/account/loginrecord/login_record_manage_presenter.h"

namespace login_record_test_impl {

// Confirms every removal at once, counting the questions.
struct FakeRecordView : ILoginRecordView {
    // Stays 0 when the presenter turns a removal down before asking.
    int asked = 0;
    void confirmDelete(const LoginRecord&, std::function<void()> confirmed) override {
        ++asked;
        confirmed();
    }
};

class LoginRecordTest : public AccountTest {
protected:
    // Signs the user in on a device named by its id, as that device's sign-in would.
    std::string signInOn(const std::string& uid, const std::string& device) {
        // One lock covers both calls, so the record and the token tied to it enter the store
        // together. The device string is passed twice, as id and as name.
        std::lock_guard lock(server->store().mutex());
        const long long record = standin::addLoginRecord(server->store(), uid, device, device);
        return standin::createTokenFor(server->store(), uid, record);
    }
    FakeRecordView view;
};

} // namespace login_record_test_impl

using namespace login_record_test_impl;

TEST(LoginRecordRead, CurrentByFlagOrByThisDevice) {
    const auto r =
        LoginRecord::fromJson({{"id", 5}, {"time", 100}, {"deviceid", "dev-1"}, {"iscurrent", 0}, {"name", "PC"}});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->iscurrent);
    // The flag is 0 here, so only the matching device id makes the record current; without an id
    // to compare, the flag alone decides.
    EXPECT_TRUE(r->isCurrentLogin(QString("dev-1")));
    EXPECT_FALSE(r->isCurrentLogin(QString("dev-2")));
    EXPECT_FALSE(r->isCurrentLogin(std::nullopt));
    const auto flagged = LoginRecord::fromJson({{"id", 6}, {"iscurrent", 1}});
    EXPECT_TRUE(flagged->isCurrentLogin(std::nullopt));
    // A record without an id, or with one that is not a number, is not read at all.
    EXPECT_FALSE(LoginRecord::fromJson({{"time", 1}}));
    EXPECT_FALSE(LoginRecord::fromJson({{"id", "x"}}));
}

TEST_F(LoginRecordTest, AnOlderRecordOfThisDeviceIsCurrentAndDeletingAnotherDropsItsRowAndToken) {
    const std::string uid = server->addUser("ann@x.io", "secret12");
    signInOn(uid, "dev-1"); // an older sign-in of this device
    // The clock stands still unless moved, so this gives the three sign-ins different times. The
    // checks below expect them oldest first.
    Clock::advanceMs(1000);
    const std::string other = signInOn(uid, "dev-2");
    Clock::advanceMs(1000);
    holdSignIn(uid, signInOn(uid, "dev-1"));

    LoginRecordManagePresenter logic(&view);
    EXPECT_FALSE(logic.shown());
    run(logic.load());
    ASSERT_TRUE(logic.shown());
    // A copy, because remove changes the presenter's own list and the old rows are still needed
    // for comparison.
    const QList<LoginRecord> list = *logic.shown();
    ASSERT_EQ(list.size(), 3);
    EXPECT_FALSE(list[0].iscurrent);
    EXPECT_TRUE(list[0].isCurrentLogin(QString("dev-1")));
    EXPECT_FALSE(list[1].isCurrentLogin(QString("dev-1")));
    EXPECT_TRUE(list[2].iscurrent);

    // The same count after the removal shows that the row was dropped locally, without loading the
    // list again.
    const int lists = count("account/loginrecords2");
    ASSERT_TRUE(run(logic.remove(list[1])));
    EXPECT_EQ(count("account/loginrecords2"), lists);
    EXPECT_EQ(field("account/removelogin", "did"), std::to_string(list[1].id));
    EXPECT_EQ(field("account/removelogin", "v"), "dev-2");
    ASSERT_EQ(logic.shown()->size(), 2);
    EXPECT_EQ((*logic.shown())[0].id, list[0].id);
    EXPECT_EQ((*logic.shown())[1].id, list[2].id);

    // The removed device's token is signed out.
    AccountManager::instance().resetForTest();
    // Only onPreLogin is called with the removed device's token, so the next request carries it
    // without the remaining steps of a sign-in.
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(other));
    // Sent directly instead of through the presenter, so that the server's raw answer can be
    // examined.
    run(CommonRequest("account", "loginrecords2").userId(QString::fromStdString(uid)).post());
    const auto answer = nlohmann::ordered_json::parse(server->lastRequest("account/loginrecords2")->response);
    EXPECT_EQ(answer["ec"], 8888);
    EXPECT_NE(answer["em"].get<std::string>().find("40005"), std::string::npos);
}

TEST_F(LoginRecordTest, ARefusedListIsAnErrorAndRetryLoadsANoListAnswerAsEmpty) {
    const std::string uid = server->addUser("ann@x.io", "secret12");
    holdSignIn(uid, signInOn(uid, "dev-1"));
    LoginRecordManagePresenter logic(&view);
    // The state is loading from the start, before load() is called.
    EXPECT_TRUE(logic.records().value().isLoading());
    server->failNext({.path = "account/loginrecords2", .ec = 500, .em = "busy"});
    run(logic.load());
    EXPECT_TRUE(logic.records().value().hasError());
    EXPECT_FALSE(logic.records().value().error.isEmpty());
    EXPECT_FALSE(logic.shown());
    // An answer that succeeds but holds no list counts as an empty list: shown() then has a value
    // with no rows, whereas after the error above it has none.
    server->failNext({.path = "account/loginrecords2", .rawBody = std::string(R"({"ec":200,"em":"","data":{}})")});
    run(logic.load());
    ASSERT_TRUE(logic.shown());
    EXPECT_TRUE(logic.shown()->isEmpty());
}

TEST_F(LoginRecordTest, ThisDevicesRecordIsNeverRemovedAndARefusedRemovalKeepsTheRow) {
    const std::string uid = server->addUser("ann@x.io", "secret12");
    signInOn(uid, "dev-2");
    holdSignIn(uid, signInOn(uid, "dev-1"));
    LoginRecordManagePresenter logic(&view);
    run(logic.load());
    ASSERT_EQ(logic.shown()->size(), 2);
    const QList<LoginRecord> list = *logic.shown();
    // Both sign-ins happen at the same fixed time, so the test assumes no order; the other record
    // is at 1 - mine.
    const int mine = list[0].iscurrent ? 0 : 1;
    ASSERT_TRUE(list[mine].isCurrentLogin());
    // The fake view confirms at once, so any question would also have led to a request; both
    // counts must stay 0.
    logic.askDelete(list[mine]);
    EXPECT_EQ(view.asked, 0);
    EXPECT_EQ(count("account/removelogin"), 0);

    server->failNext({.path = "account/removelogin", .ec = 500, .em = "busy"});
    // Calls remove directly, past the question, so what is tested is the server's refusal: the
    // result is false and both rows remain.
    EXPECT_FALSE(run(logic.remove(list[1 - mine])));
    EXPECT_EQ(logic.shown()->size(), 2);
}
