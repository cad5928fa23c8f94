#include "pellora_fixture.h"

#include "pellora_client/project_config_provider.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QObject>
#include <QtTest/QTest>

namespace project_config_test {

using Json = nlohmann::ordered_json;
constexpr qint64 kNow = 1'790'000'000'000;

} // namespace project_config_test

using namespace project_config_test;

class ProjectConfigTest : public PelloraTest {
protected:
    void SetUp() override {
        PelloraTest::SetUp();
        // The clock stands still, so the stamp ages in the cases are exact.
        Clock::setFixedMs(kNow);
        KV::removeSys(QString::fromLatin1(project_config::kStoreKey));
        KV::removeSys(QString::fromLatin1(gates::feedbackProjectConfig.key));
        // Held to the end of SetUp, so the store is changed under its mutex.
        std::lock_guard lock(server().store().mutex());
        standin::setPelloraConfig(server().store(), Json{{"feedbackPrompt", "Tell us"}, {"maxAttachments", 3}});
    }
    void TearDown() override {
        Clock::reset();
        PelloraTest::TearDown();
    }
    void offline() {
        PelloraConfig c = PelloraConfig::fromAppConfig();
        c.baseUrl = QStringLiteral("http://127.0.0.1:9");
        client().init(c, ann());
    }
    // The gate is stamped with the clock's present time, so the clock goes back to stampedAt for
    // the stamp and then forward to kNow again. An age of 7,300,000 ms puts the stamp 2 h 1 min 40
    // s before kNow.
    void store(const QString& text, qint64 stampedAt) {
        KV::saveSysString(QString::fromLatin1(project_config::kStoreKey), text);
        Clock::setFixedMs(stampedAt);
        gateStamp(gates::feedbackProjectConfig);
        Clock::setFixedMs(kNow);
    }
    // Counts all arrivals so far; a caller takes the difference of two readings.
    int fetches() const { return session->server().arrivedCount("api/v2/projects/config"); }
    static QString storedText() {
        return KV::getSysString(QString::fromLatin1(project_config::kStoreKey)).value_or(QString());
    }
};

TEST_F(ProjectConfigTest, StoredFetchedOrBuiltInAsTheCacheAndTheNetworkAllow) {
    const QString storedJson = QString::fromStdString(Json{{"feedbackPrompt", "stored"}}.dump());
    struct Case {
        const char* name;
        std::optional<QString> stored;
        qint64 stampAgeMs;
        bool online;
        QString prompt;
        bool fetched;
    };
    // Two hours are 7,200,000 ms, so 60,000 is fresh and 7,300,000 is old. Old text still serves
    // when the network fails, while unreadable text is fetched again even with a stamp one minute
    // old.
    const std::vector<Case> cases = {
        {"nothing stored, no network", std::nullopt, 0, false, QStringLiteral("请描述您的问题或建议..."), true},
        {"stored, over two hours old, no network", storedJson, 7'300'000, false, "stored", true},
        {"stored and fresh", storedJson, 60'000, true, "stored", false},
        {"stored and old, online", storedJson, 7'300'000, true, "Tell us", true},
        {"stored text no JSON, online", QStringLiteral("{not json"), 60'000, true, "Tell us", true},
        {"stored text no JSON, no network", QStringLiteral("{not json"), 60'000, false,
         QStringLiteral("请描述您的问题或建议..."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An online case before this one may have stored and stamped its answer.
        KV::removeSys(QString::fromLatin1(project_config::kStoreKey));
        KV::removeSys(QString::fromLatin1(gates::feedbackProjectConfig.key));
        if (c.stored) store(*c.stored, kNow - c.stampAgeMs);
        if (c.online)
            client().init(PelloraConfig::fromAppConfig(), ann());
        else
            offline();
        const int before = fetches();
        const pellora::ProjectConfig got = run(project_config::load());
        EXPECT_EQ(got.feedbackPrompt.value_or(QString()), c.prompt);
        if (c.online) {
            EXPECT_EQ(fetches() - before, c.fetched ? 1 : 0);
        }
        if (c.online && c.fetched) {
            EXPECT_EQ(got.maxAttachments, 3);
            EXPECT_EQ(pellora::ProjectConfig::fromJson(Json::parse(storedText().toStdString())), got)
                << "the answer is stored";
            EXPECT_FALSE(gateOpen(gates::feedbackProjectConfig)) << "and stamped";
        }
        // With nothing stored there was no stamp beforehand, so an open gate proves the failed
        // load set none. The other offline cases were stamped by store() and would prove nothing.
        if (!c.online && !c.stored) {
            EXPECT_TRUE(gateOpen(gates::feedbackProjectConfig)) << "no stamp on failure";
        }
    }
}

TEST_F(ProjectConfigTest, TheSharedValueLoadsForItsFirstWatcherAndGoesWithTheLast) {
    // Held by pointer, so the test can end the owner before it looks at the provider.
    auto owner = std::make_unique<QObject>();
    auto p = projectConfigProvider().watch(owner.get());
    EXPECT_TRUE(p->value().isLoading());
    EXPECT_EQ(project_config::configOrDefault(p->value()), pellora::ProjectConfig::builtInDefault())
        << "screens use the default meanwhile";
    // Runs the event loop while it waits, without which the answer could not arrive.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->value().hasData(); }, 5000));
    EXPECT_EQ(project_config::configOrDefault(p->value()).feedbackPrompt, QStringLiteral("Tell us"));
    p.reset();
    owner.reset();
    EXPECT_FALSE(projectConfigProvider().isAlive()) << "dropped with its last watcher";
}
