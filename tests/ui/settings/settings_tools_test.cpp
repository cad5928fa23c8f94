/*
 * Tests the proxy settings, the labs reset, the list of unsynced bills and the user log. The proxy
 * tests check splitting and validation of text alone, then saving through ServerHostConfig, and
 * then a request sent over a loopback socket to RecordingProxy. The database tests share one
 * shape: save rows that differ in owner, state, book or tag, call the logic, and compare what is
 * listed or left. The proxy is set through a static call, so the fixture clears it before the base
 * class tears down.
 */
#include "settings_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/book.h"
#include "bean/user_log.h"
#include "core/bills/ledger.h"
#include "core/network/http_client.h"
#include "core/server_host_config.h"
#include "core/sync/pull/data_sync_pull_impl.h"
#include "database/book_dao.h"
#include "database/user_log_dao.h"
#include "generated/s.h"
#include "ui/settings/labs_logic.h"
#include "ui/settings/proxy_settings_logic.h"
#include "ui/settings/unsync_bill_list_logic.h"
#include "ui/userlog/user_log_logic.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace settings_tools_test {

// An HTTP proxy on loopback that answers every request itself with 200 and keeps its request line.
class RecordingProxy : public QObject {
public:
    RecordingProxy() {
        // No port is given, so the system picks a free one, which port() hands to the test.
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray data = s->readAll();
                    lines << QString::fromLatin1(data.left(data.indexOf("\r\n")));
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                             "Connection: close\r\n\r\n{}");
                    // Closing through disconnectFromHost() lets the buffered reply go out first;
                    // abort() would drop it.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString port() const { return QString::number(_server.serverPort()); }
    QStringList lines;

private:
    QTcpServer _server;
};

} // namespace settings_tools_test

using namespace settings_tools_test;

class SettingsToolsTest : public SettingsTest {
protected:
    void TearDown() override {
        ServerHostConfig::setServerProxy(std::nullopt);
        SettingsTest::TearDown();
    }
};

TEST_F(SettingsToolsTest, StoredProxySplitsIntoExactlyTwoParts) {
    struct Case {
        const char* stored;
        const char* host;
        const char* port;
    } const cases[] = {{"10.0.0.2:8080", "10.0.0.2", "8080"}, {"a:b:c", "", ""}, {"10.0.0.2", "", ""}, {"", "", ""}};
    for (const Case& c : cases) {
        const proxy_settings::Fields f = proxy_settings::splitStored(QString::fromLatin1(c.stored));
        EXPECT_EQ(f.host, QString::fromLatin1(c.host)) << c.stored;
        EXPECT_EQ(f.port, QString::fromLatin1(c.port)) << c.stored;
    }
}

TEST_F(SettingsToolsTest, HostAndPortChecksOnSave) {
    const S& s = S::of();
    struct HostCase {
        const char* text;
        std::optional<QString> error;
    } const hosts[] = {{"", s.proxy_domain_empty()},          {"  ", s.proxy_domain_empty()},
                       {"localhost", s.proxy_domain_wrong()}, {" 1.2.3.4", s.proxy_domain_wrong()},
                       {"1.2.3.4 ", s.proxy_domain_wrong()},  {"999.1.1.1", std::nullopt},
                       {"proxy.example.com", std::nullopt},   {"my-proxy.lan.io", std::nullopt}};
    for (const HostCase& c : hosts)
        EXPECT_EQ(proxy_settings::hostError(QString::fromLatin1(c.text)), c.error) << c.text;
    struct PortCase {
        const char* text;
        std::optional<QString> error;
    } const ports[] = {{"", s.proxy_port_empty()},      {" ", s.proxy_port_empty()},     {"0", s.proxy_port_wrong()},
                       {"70000", s.proxy_port_wrong()}, {"65536", s.proxy_port_wrong()}, {"1", std::nullopt},
                       {"8080", std::nullopt},          {"65535", std::nullopt}};
    for (const PortCase& c : ports)
        EXPECT_EQ(proxy_settings::portError(QString::fromLatin1(c.text)), c.error) << c.text;
}

TEST_F(SettingsToolsTest, SaveStoresTheTrimmedProxyAndSwitchingOffCancelsOnlyAStoredOne) {
    const S& s = S::of();
    EXPECT_EQ(proxy_settings::save(true, QStringLiteral("10.0.0.2"), QStringLiteral(" 8080 "), QString()),
              s.proxy_save_success());
    EXPECT_EQ(ServerHostConfig::getServerProxy(), QStringLiteral("10.0.0.2:8080"));
    // The last argument is the proxy stored so far: with one present, switching off removes the
    // key and reports it; with none, as below, there is no message at all.
    EXPECT_EQ(proxy_settings::save(false, QStringLiteral("10.0.0.2"), QStringLiteral("8080"),
                                   QStringLiteral("10.0.0.2:8080")),
              s.proxy_cancel_success());
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
    EXPECT_FALSE(KV::containsKey(QStringLiteral("server_proxy")));
    EXPECT_EQ(proxy_settings::save(false, QString(), QString(), QString()), std::nullopt);
}

TEST_F(SettingsToolsTest, TestGoesThroughTheTypedProxyAndLeavesTheSharedClient) {
    signIn();
    RecordingProxy proxy;
    const int built = SharedHttpClient::buildCount();
    EXPECT_TRUE(run(proxy_settings::test(QStringLiteral("127.0.0.1"), proxy.port())));
    ASSERT_EQ(proxy.lines.size(), 1);
    EXPECT_TRUE(proxy.lines[0].startsWith(QStringLiteral("GET "))) << proxy.lines[0].toStdString();
    EXPECT_TRUE(proxy.lines[0].contains(QStringLiteral("/clientweb/currencylist"))) << proxy.lines[0].toStdString();
    EXPECT_EQ(SharedHttpClient::buildCount(), built);
    EXPECT_EQ(ProxyHttpOverrides::testProxy(), std::nullopt);
    EXPECT_TRUE(ServerHostConfig::getServerProxy().isEmpty());
}

TEST_F(SettingsToolsTest, TestThroughAnUnreachableProxyFails) {
    signIn();
    QString port;
    {
        // Binding a port and closing it again at the end of the scope yields an address on which
        // nothing should be listening.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        port = QString::number(closed.serverPort());
    }
    EXPECT_FALSE(run(proxy_settings::test(QStringLiteral("127.0.0.1"), port)));
    EXPECT_EQ(ProxyHttpOverrides::testProxy(), std::nullopt);
}

TEST_F(SettingsToolsTest, ResetDeletesOnlyWhatThePullBringsBackAndIsGated) {
    signIn();
    // The clock is fixed because the reset gate depends on it: at 0 and 30 seconds after the reset
    // the answer is TooQuick, at 61 seconds it is Ask.
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    Book mine;
    mine.bookid = 5;
    mine.userid = uid;
    mine.name = QStringLiteral("Mine");
    BookDao().insertOrReplace(mine);
    QList<Bill> bills;
    for (int i = 0; i < labs_tools::kResetChunk + 10; ++i)
        bills << bill(100000 + i, uid, 1, -1);
    // Bills 1 and 6 go, since both are in state 1 and in book 5, whoever wrote them. Bills 2 and 3
    // stay for their states 2 and 0, bill 4 as another user's in book -1, and bill 5 because book
    // 9 is not the user's.
    bills << bill(1, uid, 1, 5) << bill(2, uid, 2, -1) << bill(3, uid, 0, 5) << bill(4, QStringLiteral("other"), 1, -1)
          << bill(5, QStringLiteral("other"), 1, 9) << bill(6, QStringLiteral("other"), 1, 5);
    BillDao().saveAll(bills);
    ASSERT_EQ(labs_tools::checkReset(), labs_tools::ResetCheck::Ask);
    // The pull times are gone from the file before each chunk is deleted, also when a pull stored
    // them again between two chunks.
    const QString timesKey = QString::fromLatin1(DataSyncPullImpl::kTimesKey);
    const QString times = QStringLiteral(R"({"-1":1760000000})");
    KV::saveUserString(timesKey, times);
    QList<bool> timesStoredAtCommits;
    ledger::setBeforeCommit([&] {
        // Closing the store makes the next read come from the file, so a removal that was only
        // held in memory would show up as true.
        KV::closeForTest();
        timesStoredAtCommits << KV::getUserString(timesKey).has_value();
        // The zero timer fires once the event loop runs again, after the first commit and before
        // the second, and so plays the pull that stores the times anew.
        if (timesStoredAtCommits.size() == 1) QTimer::singleShot(0, [&] { KV::saveUserString(timesKey, times); });
    });
    int syncs = 0;
    const qint64 gone = run(labs_tools::confirmReset([&] { ++syncs; }));
    ledger::setBeforeCommit({});
    EXPECT_EQ(timesStoredAtCommits, (QList<bool>{false, false}));
    EXPECT_EQ(syncs, 1);
    // The user's synced bills of book -1 and every synced bill of the user's book 5 go.
    EXPECT_EQ(gone, labs_tools::kResetChunk + 10 + 2);
    QList<qint64> left;
    for (const Bill& b : BillDao().listAll())
        left << b.id;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (QList<qint64>{2, 3, 4, 5}));

    EXPECT_EQ(labs_tools::checkReset(), labs_tools::ResetCheck::TooQuick);
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0, 30)));
    EXPECT_EQ(labs_tools::checkReset(), labs_tools::ResetCheck::TooQuick);
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 1, 1)));
    EXPECT_EQ(labs_tools::checkReset(), labs_tools::ResetCheck::Ask);
}

TEST_F(SettingsToolsTest, UnsyncedListsWaitingBillsOfTheUserOrOfNobody) {
    signIn();
    // State 1 is synced, so bill 3 is left out, as are bill 6 of another user and bill 4 with 22
    // as its last argument. Bill 5 has no user and is listed whether signed in or out.
    BillDao().saveAll({bill(1, uid, 0), bill(2, uid, 2), bill(3, uid, 1), bill(4, uid, 2, -1, 22), bill(5, "", 2),
                       bill(6, QStringLiteral("other"), 2)});
    auto ids = [] {
        QList<qint64> out;
        for (const Bill& b : unsync_bills::load()->bills())
            out << b.id;
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 5}));
    signOut();
    EXPECT_EQ(ids(), (QList<qint64>{5}));
    EXPECT_EQ(unsync_bills::titleOf(0), S::of().title_un_sync_bills());
    EXPECT_EQ(unsync_bills::titleOf(3), S::of().title_un_sync_bills() + QStringLiteral("(3)"));
}

TEST_F(SettingsToolsTest, LogShowsTheNewest400AndNarrowsByTag) {
    signIn();
    // Entry 0 is the 401st newest, so the limit of 400 drops it and its tag with it. Odd entries
    // carry AssetDelete and even ones ClearBook, so 2 to 400 leaves 200 for ClearBook, and the
    // newest, 400, puts ClearBook first among the tags.
    for (int i = 0; i < 401; ++i) {
        UserLog l;
        l.logid = i + 1;
        l.userid = uid;
        l.time = 1'700'000'000'000 + qint64(i) * 1000;
        l.tag = i == 0  ? std::optional<QString>(QStringLiteral("Oldest"))
                : i % 2 ? QStringLiteral("AssetDelete")
                        : QStringLiteral("ClearBook");
        l.message = QStringLiteral("entry %1").arg(i);
        UserLogDao::write(l);
    }
    UserLog other;
    other.logid = 9999;
    other.userid = QStringLiteral("other");
    // Later than every entry above, so this row would come first if the user were not filtered.
    other.time = 1'800'000'000'000;
    other.tag = QStringLiteral("ChangeAvatar");
    UserLogDao::write(other);

    const user_log::Entries all = user_log::load(std::nullopt);
    ASSERT_EQ(all.logs.size(), user_log::kLimit);
    EXPECT_EQ(all.logs.first().message, QStringLiteral("entry 400"));
    EXPECT_EQ(all.logs.last().message, QStringLiteral("entry 1"));
    EXPECT_EQ(all.tags, (QStringList{QStringLiteral("ClearBook"), QStringLiteral("AssetDelete")}));
    const user_log::Entries one = user_log::load(QStringLiteral("ClearBook"));
    EXPECT_EQ(one.logs.size(), 200);
    EXPECT_EQ(one.tags, QStringList{QStringLiteral("ClearBook")});
    EXPECT_EQ(user_log::load(QString()).logs.size(), user_log::kLimit);
}
