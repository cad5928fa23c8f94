#include "core_ports_fixture.h"

#include "bean/book.h"
#include "core/proxy_setting.h"
#include "utils/kv.h"

#include <QtNetwork/QNetworkProxy>

namespace server_host_config_test_impl {

class ServerHostConfigTest : public CoreStateTest {};

// After a restart every value is read from the store again.
void restart() { ServerHostConfig::resetForTest(); }

} // namespace server_host_config_test_impl

using namespace server_host_config_test_impl;

TEST_F(ServerHostConfigTest, NothingStoredGivesTheMainlandDefaultHost) {
    EXPECT_FALSE(ImageHostConfig::isOverseas());
    EXPECT_EQ(ImageHostConfig::getLocationConfig(), "");
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://api-cn.zelvo.invalid/");
    EXPECT_EQ(ServerHostConfig::getSelectHost(), "");
    EXPECT_EQ(ServerHostConfig::getResUrl("a/b.png"), "https://res.zelvo.invalid/a/b.png");
    EXPECT_EQ(ServerHostConfig::getServerProxy(), "");
    EXPECT_EQ(ImageHostConfig::getLocationName(), "Mainland China");

    ImageHostConfig::updateLocation(true);
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://api.zelvo.invalid/");
    EXPECT_EQ(ImageHostConfig::getLocationName(), "Non-Mainland China");
}

TEST_F(ServerHostConfigTest, ChosenThenConfiguredThenDefaultHost) {
    // An empty chosen host falls back to the configured one.
    KV::saveSysString("select_api_host", QString(""));
    KV::saveSysString("configkit__api_host", QString("https://conf.example.com"));
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://conf.example.com/");

    // A chosen host read from the store gets its "/".
    KV::saveSysString("select_api_host", QString("https://pick.example.com"));
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://pick.example.com/");

    // A configured host saved during the run is used unchanged; after a restart it has the "/".
    KV::removeSys("select_api_host");
    restart();
    EXPECT_TRUE(ServerHostConfig::updateConfigHost("https://fresh.example.com"));
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://fresh.example.com");
    EXPECT_EQ(KV::getSysString("configkit__api_host"), "https://fresh.example.com");
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://fresh.example.com/");

    // Each region keeps its own keys.
    EXPECT_TRUE(ServerHostConfig::updateOverSeasConfigHost("https://abroad.example.com/"));
    EXPECT_EQ(KV::getSysString("configkit_overseas_api_host"), "https://abroad.example.com/");
    ImageHostConfig::updateLocation(true);
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://abroad.example.com/");
    EXPECT_TRUE(ServerHostConfig::updateSelectHost("https://api.zelvo.invalid/"));
    EXPECT_EQ(KV::getSysString("overseasselect_api_host"), "https://api.zelvo.invalid/");
    EXPECT_FALSE(KV::containsKey("select_api_host"));
}

TEST_F(ServerHostConfigTest, OnlyHttpsOrLoopbackHostsAreTaken) {
    struct Case {
        const char* host;
        bool allowed;
    } cases[] = {
        {"https://api.example.com/", true},
        {"https://api.example.com:8443/v2/", true},
        {"http://127.0.0.1:8080/", true},
        {"http://127.9.9.9/", true},
        {"http://localhost:9000/", true},
        {"http://[::1]:9000/", true},
        {"http://api.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://10.0.0.1/", false},
        {"ftp://api.example.com/", false},
        {"https:///", false},
        {"https://user:pw@api.example.com/", false},
        {"api.example.com", false},
        {"", false},
    };
    const QString before = ServerHostConfig::getCurrentHost();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        restart();
        KV::removeSys("configkit__api_host");
        EXPECT_EQ(ServerHostConfig::updateConfigHost(c.host), c.allowed);
        EXPECT_EQ(ServerHostConfig::getCurrentHost(), c.allowed ? QString(c.host) : before);
        EXPECT_EQ(KV::containsKey("configkit__api_host"), c.allowed);
        EXPECT_EQ(ServerHostConfig::updateResHost(c.host), c.allowed);
    }

    // A refused host already in the store is ignored when read.
    KV::saveSysString("configkit__api_host", QString("http://api.example.com/"));
    KV::saveSysString("configkit_res_host", QString("http://res.example.com/"));
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://api-cn.zelvo.invalid/");
    EXPECT_EQ(ServerHostConfig::getResUrl("x"), "https://res.zelvo.invalid/x");
}

TEST_F(ServerHostConfigTest, DefaultHostsComeFromTheConfigurationWhenAllowed) {
    AppConfig::overlayForTest(
        {{"api", {{"host_cn", "http://127.0.0.1:9"}, {"host_global", "http://evil.example.com"}}}});
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "http://127.0.0.1:9/");
    ImageHostConfig::updateLocation(true);
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://api.zelvo.invalid/");

    // The system setting api_host replaces the mainland default.
    ImageHostConfig::updateLocation(false);
    KV::saveSysString("api_host", QString("https://own.example.com"));
    restart();
    EXPECT_EQ(ServerHostConfig::getCurrentHost(), "https://own.example.com/");
    EXPECT_EQ(ServerHostConfig::mainland().hostOptions().last(), "https://own.example.com/");
}

TEST_F(ServerHostConfigTest, RegionHostOrProxyChangesDropTheSharedClient) {
    ImageHostConfig::updateLocation(true);
    EXPECT_EQ(ports.drops, 1);
    EXPECT_TRUE(ServerHostConfig::updateSelectHost("https://api.zelvo.invalid/"));
    EXPECT_EQ(ports.drops, 2);
    ServerHostConfig::setServerProxy(QString("127.0.0.1:3128"));
    EXPECT_EQ(ports.drops, 3);
    ServerHostConfig::setServerProxy(std::nullopt);
    EXPECT_EQ(ports.drops, 4);

    // A refused pick and the hosts of the remote configuration keep the client.
    EXPECT_FALSE(ServerHostConfig::updateSelectHost("http://api.example.com/"));
    EXPECT_TRUE(ServerHostConfig::updateConfigHost("https://conf.example.com/"));
    EXPECT_TRUE(ServerHostConfig::updateOverSeasConfigHost("https://conf.example.com/"));
    EXPECT_TRUE(ServerHostConfig::updateResHost("https://res.example.com/"));
    EXPECT_EQ(ports.drops, 4);
}

TEST_F(ServerHostConfigTest, BookCoversFollowANewResourceHost) {
    for (const QString host : {"https://res-a.example.com/", "https://res-b.example.com/"}) {
        ASSERT_TRUE(ServerHostConfig::updateResHost(host));
        EXPECT_TRUE(Book::DEFAULT_COVER().startsWith(host + "headerimages2/")) << Book::DEFAULT_COVER().toStdString();
        EXPECT_TRUE(Book::CUSTOM_COVER_BG().startsWith(host)) << Book::CUSTOM_COVER_BG().toStdString();
    }
}

TEST_F(ServerHostConfigTest, RegionSwitchStoresTheMarkAndLogsOldAndNew) {
    ImageHostConfig::updateLocation(true);
    EXPECT_EQ(KV::getSysString("client_location_mark"), "xp");
    EXPECT_TRUE(ImageHostConfig::isOverseas());
    ImageHostConfig::updateLocation(false);
    EXPECT_FALSE(KV::containsKey("client_location_mark"));
    EXPECT_FALSE(ImageHostConfig::isOverseas());

    ASSERT_EQ(ports.locationLogs.size(), 2);
    EXPECT_EQ(ports.locationLogs[0].first, "");
    EXPECT_EQ(ports.locationLogs[0].second, "xp");
    EXPECT_EQ(ports.locationLogs[1].first, "xp");
    EXPECT_EQ(ports.locationLogs[1].second, std::nullopt);
    // The client is dropped before the entry is written.
    EXPECT_EQ(ports.calls.mid(0, 2), (QStringList{"http.drop", "userlog.switchLocation"}));

    // Any stored mark counts as overseas.
    KV::saveSysString("client_location_mark", QString("other"));
    restart();
    EXPECT_TRUE(ImageHostConfig::isOverseas());
}

TEST_F(ServerHostConfigTest, HostListFollowsTheRegion) {
    const QList<Host> cn = ServerHostConfig::getSelectHostList();
    ASSERT_EQ(cn.size(), 2);
    EXPECT_EQ(cn[0].address, "https://api-cn2.zelvo.invalid/");
    EXPECT_EQ(cn[0].label, "client-api-cn2");
    EXPECT_EQ(cn[1].address, ServerHostConfig::mainland().defaultHost());
    EXPECT_EQ(cn[1].label, "client-api-cn");

    ImageHostConfig::updateLocation(true);
    const QList<Host> abroad = ServerHostConfig::getSelectHostList();
    ASSERT_EQ(abroad.size(), 1);
    EXPECT_EQ(abroad[0].address, "https://api.zelvo.invalid/");
    EXPECT_EQ(abroad[0].label, "client-api");
}

TEST_F(ServerHostConfigTest, ProxyTextIsKeptSplitAndCleared) {
    ServerHostConfig::setServerProxy(proxy_setting::join(" 10.1.2.3 ", " 8080 "));
    EXPECT_EQ(KV::getSysString("server_proxy"), "10.1.2.3:8080");
    restart();
    EXPECT_EQ(ServerHostConfig::getServerProxy(), "10.1.2.3:8080");
    const auto fields = proxy_setting::split(ServerHostConfig::getServerProxy());
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->first, "10.1.2.3");
    EXPECT_EQ(fields->second, "8080");
    const QNetworkProxy proxy = proxy_setting::currentProxy();
    EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(proxy.hostName(), "10.1.2.3");
    EXPECT_EQ(proxy.port(), 8080);

    ServerHostConfig::setServerProxy(proxy_setting::join("", " "));
    EXPECT_FALSE(KV::containsKey("server_proxy"));
    EXPECT_EQ(ServerHostConfig::getServerProxy(), "");
    EXPECT_EQ(proxy_setting::currentProxy().type(), QNetworkProxy::NoProxy);

    for (const char* bad : {"host", "a:b:c", "host:0", "host:70000", ":80", "host:port"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(proxy_setting::toNetworkProxy(bad));
    }
    EXPECT_FALSE(proxy_setting::split("a:b:c"));
}

TEST(ImageHostConfig, MainlandLocaleIsTheOnlyOneNotMaybeOverseas) {
    EXPECT_FALSE(ImageHostConfig::maybeOverseas("zh_CN"));
    EXPECT_TRUE(ImageHostConfig::maybeOverseas("zh_TW"));
    EXPECT_TRUE(ImageHostConfig::maybeOverseas("en_US"));
}
