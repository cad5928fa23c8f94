/*
 * Checks what a sign-in does to the local database: bills recorded while signed out pass to the
 * user, and the categories of every book are fetched. Each test prepares rows, signs in through
 * LoginLogic with the program's own initial steps, and then compares the local tables with the
 * expected or the server's rows. The first test also pushes the bills, which must follow the
 * sign-in because only then do they have an owner.
 */
#include "account_fixture.h"

#include "bean/bill.h"
#include "bean/category.h"
#include "core/sync/data_syncer_v2.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "logic/account/login_completion_logic.h"
#include "ui/account/login_logic.h"
#include "ui/account/wechat_auth_helper_logic.h"
#include "utils/database/sqlite_db.h"

#include <map>

namespace sign_in_data_test_impl {

// Ignores everything, because these tests judge the sign-in by the databases and not by the page.
struct QuietLoginView : ILoginView {
    void showAccountError(const QString&) override {}
    void showPasswordError(const QString&) override {}
    void clearErrors() override {}
    void busyChanged() override {}
    void showThirdNotSupported() override {}
    void close() override {}
};

// Acts as a device without WeChat. It never calls a handler, so nothing but the password login can
// complete here.
struct NoPlugin : WeChatAuthPlugin {
    bool registerApp(const QString&, const QString&) override { return false; }
    bool isInstalled() override { return false; }
    void authorize(const QString&, const QString&) override {}
    void watchWebAuth(const QString&) override {}
    int subscribe(Handler) override { return 0; }
    void unsubscribe(int) override {}
};

// A bill as the entry stores it while nobody is signed in.
Bill signedOutBill(qint64 id, const QString& remark, int status = Bill::Changed) {
    Bill b;
    b.id = id;
    b.bookId = -1;
    b.type = Bill::Spend;
    b.money = 12.5;
    b.remark = remark;
    b.time = 1'764'000'000 + id;
    b.createtime = b.time;
    b.updatetime = b.time;
    b.status = status;
    return b;
}

class SignInDataTest : public AccountTest {
public:
    // Signs in through the sign-in page's logic with the program's own steps.
    QString signInAsAnn() {
        const std::string uid = server->addUser("ann@x.io", "secret12");
        // With the program's steps the logic also does the work that follows a login; it has to
        // live until run returns, and only then are the local rows ready to be compared.
        LoginLogic logic(&view, &plugin, LoginInitSteps::program());
        run(logic._gotoLogin("ann@x.io", "secret12"));
        EXPECT_EQ(AccountManager::instance().getLoginUserId().toStdString(), uid);
        return QString::fromStdString(uid);
    }
    // userid and status of every local bill.
    std::map<qint64, std::pair<QString, int>> localRows() {
        std::map<qint64, std::pair<QString, int>> out;
        for (const auto& r : DBProvider::db().database().query("SELECT id, userid, status FROM user_bill")) {
            // A NULL userid reads as an empty string, so a bill without an owner can be compared
            // like the others.
            const QString user =
                r["userid"].is_string() ? QString::fromStdString(r["userid"].get<std::string>()) : QString();
            out[r["id"].get<qint64>()] = {user, r["status"].get<int>()};
        }
        return out;
    }
    QuietLoginView view;
    NoPlugin plugin;
};

} // namespace sign_in_data_test_impl

using namespace sign_in_data_test_impl;

TEST_F(SignInDataTest, BillsRecordedSignedOutBecomeTheUsersAtSignInAndArePushedAsTheirs) {
    // The second bill counts as synced although it has no owner. At sign-in it must go back to
    // Changed, or the push would pass it by.
    BillDao().saveAll({signedOutBill(1, "tried out"), signedOutBill(2, "left by an older push", Bill::Synced)});
    // A bill with another owner is the counter-check: neither its userid nor its status may
    // change.
    Bill someoneElses = signedOutBill(3, "bo's");
    someoneElses.userid = QStringLiteral("bo");
    someoneElses.status = Bill::Synced;
    BillDao().saveAll({someoneElses});

    const QString uid = signInAsAnn();
    using Row = std::pair<QString, int>;
    EXPECT_EQ(localRows(),
              (std::map<qint64, Row>{
                  {1, {uid, Bill::Changed}}, {2, {uid, Bill::Changed}}, {3, {QStringLiteral("bo"), Bill::Synced}}}));
    // The signed-in lists read them by the user's id.
    QList<qint64> listed;
    for (const Bill& b : BillDao().listAll({QStringLiteral("userid")}, {uid}))
        listed << b.id;
    // The order of listAll is not part of this check, only which bills it finds.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<qint64>{1, 2}));

    DataSyncerV2 syncer;
    EXPECT_TRUE(run(syncer.startPush()));
    EXPECT_EQ(localRows(),
              (std::map<qint64, Row>{
                  {1, {uid, Bill::Synced}}, {2, {uid, Bill::Synced}}, {3, {QStringLiteral("bo"), Bill::Synced}}}));
    std::lock_guard lock(server->store().mutex());
    const auto owners = server->store().query("SELECT id, userid FROM bills ORDER BY id");
    // Exactly two: bo's bill must not have been sent under ann's sign-in.
    ASSERT_EQ(owners.size(), 2u);
    for (const auto& r : owners)
        EXPECT_EQ(r["userid"].get<std::string>(), uid.toStdString()) << r["id"];
}

TEST_F(SignInDataTest, SignInStoresTheWholeCategoryTreeOfEveryBook) {
    const std::string uid = server->addUser("ann@x.io", "secret12");
    const long long trip = 4242;
    server->store().run("INSERT INTO books(bookid, userid, name, visible) VALUES(?,?,?,1)", {trip, uid, "Trip"});
    server->store().run("INSERT INTO book_members(bookid, uid) VALUES(?,?)", {trip, uid});
    LoginLogic logic(&view, &plugin, LoginInitSteps::program());
    run(logic._gotoLogin("ann@x.io", "secret12"));
    ASSERT_EQ(AccountManager::instance().getLoginUserId().toStdString(), uid);

    // The server files categories by tree and the client by book id. The user's default book -1
    // belongs to the tree "u:" plus uid, book 4242 to "b:4242".
    for (const auto& [book, tree] : {std::pair<long long, std::string>{-1, "u:" + uid}, {trip, "b:4242"}}) {
        SCOPED_TRACE(book);
        std::map<qint64, qint64> serverParents;
        for (const auto& r : server->store().query("SELECT id, parentid FROM categories WHERE tree=?", {tree}))
            serverParents[r["id"].get<qint64>()] = r["parentid"].get<qint64>();
        // Two empty maps would compare equal, so the server's tree must have rows before the
        // comparison below means anything.
        ASSERT_FALSE(serverParents.empty());
        // A parent id above 0 marks a sub-category. Without one, a sign-in that stored only the
        // top level would pass unnoticed.
        EXPECT_TRUE(std::any_of(serverParents.begin(), serverParents.end(), [](auto& p) { return p.second > 0; }))
            << "the tree has sub-categories";
        std::map<qint64, qint64> localParents;
        for (const auto& r :
             DBProvider::db().database().query("SELECT id, parentid FROM category WHERE bookid=?", {qint64(book)}))
            localParents[r["id"].get<qint64>()] = r["parentid"].get<qint64>();
        // Compares id and parent together, so a missing, surplus or wrongly attached category
        // fails.
        EXPECT_EQ(localParents, serverParents);
    }
}
