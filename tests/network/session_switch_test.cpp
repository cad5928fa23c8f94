#include "network_fixture.h"

#include "bean/bean_env.h"
#include "database/db_provider.h"
#include "utils/kv.h"
#include "utils/session.h"

// One session answers for the settings store, the database, the records and the requests:
// switching the signed-in user there switches all of them.
TEST_F(NetworkTest, SwitchingTheSignedInUserSwitchesEveryPartThatAsks) {
    const QString first = signIn("ann@example.com");
    const QString ann = token;
    const QString second = signIn("bob@example.com");
    const QString bob = token;

    struct Case {
        QString user;
        QString token;
    };
    for (const Case& c : {Case{first, ann}, Case{second, bob}}) {
        userId = c.user;
        token = c.token;
        EXPECT_EQ(Session::userId(), c.user);
        KV::saveUserInt("n", 1);
        EXPECT_TRUE(KV::containsKey(c.user + "_n"));
        EXPECT_EQ(DBProvider::loginUserId(), c.user);
        EXPECT_EQ(BeanEnv::loginUserId(), c.user);
        EXPECT_EQ(run(CommonRequest("book", "list").userId(c.user).type(1).post()).ec, 200);
        const auto req = server->lastRequest("book/list");
        ASSERT_TRUE(req && req->field("fr"));
        EXPECT_EQ(*req->field("fr"), c.user.toStdString());
    }
    // Signed out: nobody anywhere.
    token.clear();
    EXPECT_EQ(Session::userId(), "");
    EXPECT_EQ(DBProvider::loginUserId(), "");
    KV::saveUserInt("n", 2);
    EXPECT_EQ(KV::getSysInt("n"), 2);
}
