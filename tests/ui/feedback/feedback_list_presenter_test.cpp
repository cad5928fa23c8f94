#include "pellora_client/pellora_client.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "ui/feedback/feedback_change_provider.h"
#include "ui/feedback/feedback_list_presenter.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the global
// namespace beside QString. The macro guard prevents a second definition when several test sources
// are joined into one translation unit.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace feedback_list_presenter_test {

using Json = nlohmann::ordered_json;

// Keeps error texts in the order they arrive, so comparing the whole list also proves how many
// were shown.
struct FakeListView : IFeedbackListView {
    int redraws = 0;
    QStringList errors;
    void redraw() override { ++redraws; }
    void showLoadError(const QString& text) override { errors << text; }
};

// Keeps the row order, so a comparison with a QStringList checks the order as well as the
// contents.
QStringList contents(const FeedbackListModel* m) {
    QStringList out;
    for (const auto& f : m->rows())
        out << f.content;
    return out;
}

} // namespace feedback_list_presenter_test

using namespace feedback_list_presenter_test;

// The two lists against the stand-in's feedback service, signed in as "u-ann".
class FeedbackListPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", "Ann", std::nullopt});
    }
    void TearDown() override {
        // The client is reset while the session still exists, the reverse of the order in SetUp.
        PelloraClient::instance().resetForTest();
        session.reset();
    }
    std::string put(Json f) {
        // The running server uses the same store, so the lock is held until putFeedback() has
        // returned.
        std::lock_guard lock(session->server().store().mutex());
        return standin::putFeedback(session->server().store(), std::move(f));
    }
    // Times fall by one millisecond per record, which makes record 0 the newest: three records
    // from 1'780'000'000'000 end at 1'779'999'999'998. The tests expect the newest first, so the
    // rows come back as 0, 1, 2.
    void putMany(int n, const std::string& prefix, long long from) {
        for (int i = 0; i < n; ++i)
            put({{"content", prefix + std::to_string(i)}, {"createdMs", from - i}});
    }
    template <class T>
    static T run(QCoro::Task<T> t) {
        // waitFor() runs an event loop until the task ends, so network replies and timers still
        // arrive while the test stands here.
        return QCoro::waitFor(std::move(t));
    }
    static void run(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }
    std::optional<std::string> lastKeyword() const {
        const auto r = session->server().lastRequest("api/v2/feedbacks");
        if (!r) return std::nullopt;
        const auto k = r->target.find("keyword=");
        if (k == std::string::npos) return std::nullopt;
        // The 8 is the length of "keyword=". Everything up to the end of the target is taken, so
        // the comparison relies on the keyword being the last parameter.
        return r->target.substr(k + 8);
    }

    std::unique_ptr<testsupport::StandinSession> session;
    // Belongs to the fixture and so outlives the presenters, which are locals of the test bodies
    // and are given its address.
    FakeListView view;
};

TEST_F(FeedbackListPresenterTest, PagesOfTwentyUntilAnEmptyPageEndTheList) {
    // Exactly one full page: the presenter cannot tell from 20 rows that nothing follows, so it
    // has to fetch page 1 and find it empty.
    putMany(20, "row ", 1'780'000'000'000);
    FeedbackListPresenter p(&view);
    run(p._loadData(true));
    EXPECT_EQ(p.list(FeedbackListPresenter::All).model->rowCount(), 20);
    EXPECT_TRUE(p.shown().hasMore) << "a full page may have a next one";
    EXPECT_EQ(p.shown().page, 0);
    run(p.loadMore());
    EXPECT_FALSE(p.shown().hasMore) << "the empty page ends it";
    EXPECT_EQ(p.shown().page, 1) << "raised to the empty page";
    EXPECT_EQ(p.list(FeedbackListPresenter::All).model->rowCount(), 20);
    const int asked = session->server().arrivedCount("api/v2/feedbacks");
    run(p.loadMore());
    EXPECT_EQ(session->server().arrivedCount("api/v2/feedbacks"), asked) << "nothing more is asked";
}

TEST_F(FeedbackListPresenterTest, SearchAndItsClearingStartAgainAtPageZero) {
    putMany(3, "sync ", 1'780'000'000'000);
    // These times lie below those of the "sync" rows, so the search has to pick 3 of 6 records by
    // their text.
    putMany(3, "budget ", 1'770'000'000'000);
    FeedbackListPresenter p(&view);
    run(p._loadData(true));
    run(p.search(QStringLiteral("sync")));
    EXPECT_EQ(contents(p.list(0).model), (QStringList{"sync 0", "sync 1", "sync 2"}));
    EXPECT_EQ(lastKeyword(), "sync");
    run(p.refresh());
    EXPECT_EQ(lastKeyword(), "sync") << "a pull fetches the same search";
    run(p.search(QString()));
    EXPECT_EQ(p.list(0).model->rowCount(), 6);
    EXPECT_EQ(lastKeyword(), std::nullopt) << "cleared: no keyword sent";
    EXPECT_NE(session->server().lastRequest("api/v2/feedbacks")->target.find("page=0"), std::string::npos);
}

TEST_F(FeedbackListPresenterTest, AFailedLoadKeepsTheRowsAndSaysWhy) {
    putMany(2, "kept ", 1'780'000'000'000);
    FeedbackListPresenter p(&view);
    run(p._loadData(true));
    // Armed after a good load, so there are rows to lose. The HTML body holds no message, so the
    // text expected below cannot come from it.
    session->server().failNext(
        {.path = "api/v2/feedbacks", .status = 500, .rawBody = "<html></html>", .contentType = "text/html"});
    run(p._loadData(true));
    EXPECT_EQ(contents(p.list(0).model), (QStringList{"kept 0", "kept 1"}));
    EXPECT_EQ(view.errors, QStringList{"加载失败：PelloraApiException: 服务器内部错误 (status: 500)"});
    EXPECT_FALSE(p.loading());
}

TEST_F(FeedbackListPresenterTest, OneLoadAtATimeAndTheOwnListLoadsWhenFirstShown) {
    put({{"content", "mine"}, {"author", {{"id", "u-ann"}}}, {"status", "PENDING"}});
    putMany(2, "public ", 1'780'000'000'000);
    // The delay keeps the first request running while the second load and the change of tab are
    // tried.
    session->server().failNext({.path = "api/v2/feedbacks", .delayMs = 300});
    FeedbackListPresenter p(&view);
    p.start();
    ASSERT_TRUE(p.loading());
    run(p._loadData(true)); // dropped while the first runs
    p.setTab(FeedbackListPresenter::Mine);
    EXPECT_EQ(p.list(FeedbackListPresenter::Mine).model->rowCount(), 0) << "its load waits for the running one";
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.list(FeedbackListPresenter::Mine).model->rowCount() == 1; }, 5000))
        << "then follows";
    // Still 1 although both lists have loaded by now: the second load was dropped, and the own
    // list is fetched from another path.
    EXPECT_EQ(session->server().arrivedCount("api/v2/feedbacks"), 1);
    EXPECT_EQ(contents(p.list(FeedbackListPresenter::Mine).model), QStringList{"mine"});
    p.setTab(FeedbackListPresenter::All);
    EXPECT_EQ(session->server().arrivedCount("api/v2/feedbacks"), 1) << "a loaded list is not asked again";
}

TEST_F(FeedbackListPresenterTest, AnnouncedRecordsTopTheOwnListOrReplaceTheirRow) {
    const std::string id = put({{"content", "public one"}});
    FeedbackListPresenter p(&view);
    run(p._loadData(true));
    // Copied from a loaded row so that the other fields hold real values; a new id makes it a
    // different record.
    pellora::Feedback made = p.list(0).model->rows().first();
    made.id = QStringLiteral("new-id");
    made.content = QStringLiteral("just made");
    // The check follows without any wait, so the presenter has to take the record within set().
    // The own list has not been loaded here and still gets the row.
    submitFeedbackProvider().set(made);
    EXPECT_EQ(contents(p.list(FeedbackListPresenter::Mine).model), QStringList{"just made"});
    EXPECT_EQ(contents(p.list(FeedbackListPresenter::All).model), QStringList{"public one"}) << "own list only";

    pellora::Feedback changed = p.list(0).model->rows().first();
    changed.commentCount = 5;
    refreshFeedbackProvider().set(changed);
    EXPECT_EQ(p.list(0).model->rows().first().commentCount, 5);
    pellora::Feedback unknown = changed;
    unknown.id = QStringLiteral("nobody");
    unknown.content = QStringLiteral("x");
    refreshFeedbackProvider().set(unknown);
    EXPECT_EQ(contents(p.list(0).model), QStringList{"public one"}) << "an unknown id changes nothing";

    // Both providers have been given values by now. A presenter that replayed the last one would
    // start with "just made" in its own list.
    FeedbackListPresenter later(&view);
    EXPECT_EQ(later.list(FeedbackListPresenter::Mine).model->rowCount(), 0) << "a new listener hears only new values";
}
