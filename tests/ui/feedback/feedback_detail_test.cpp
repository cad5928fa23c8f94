/*
 * Checks the feedback detail presenter, the comment list it fills and the comment input state,
 * mostly against a test server in the same process. Fixture tests write feedbacks and comments
 * straight into the server's store, let the presenter work through the shared client, and compare
 * the presenter's state, a recording view and the server's request log. Coroutines are run to
 * their end with run(), while loads started by start() or setSort() are awaited by polling.
 * Badges, reply prefixes and the input state are tested at the end without a server.
 */
#include "pellora_client/pellora_client.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_change_provider.h"
#include "ui/feedback/feedback_comment_logic.h"
#include "ui/feedback/feedback_detail_presenter.h"
#include "utils/json_input.h"

#include <QtCore/QStringList>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// gtest calls this overload when a check on a QString fails, which makes the message readable. The
// macro keeps it from being defined twice when another source with the same helper lands in one
// translation unit.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace feedback_detail_test {

using Json = nlohmann::ordered_json;

struct FakeDetailView : IFeedbackDetailView {
    QStringList snacks, toasts;
    QList<pellora::Comment> replyTargets;
    // The flags in order of arrival; {true, false} is one send that began and ended.
    QList<bool> sending;
    int clears = 0;
    void redraw() override {}
    void showSnack(const QString& t) override { snacks << t; }
    void showToast(const QString& t) override { toasts << t; }
    void inputReplyTo(const pellora::Comment& c) override { replyTargets << c; }
    void inputSetSending(bool s) override { sending << s; }
    void inputClear() override { ++clears; }
};

QStringList contents(FeedbackCommentModel* m) {
    QStringList out;
    for (const auto& c : m->rows())
        out << c.content;
    return out;
}

} // namespace feedback_detail_test

using namespace feedback_detail_test;

class FeedbackDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server is up before the client is initialised from the app config, and the reset in
        // between drops client state left by an earlier test. The client speaks as Ann, whereas
        // comment() writes as Lin, so own and foreign comments can be told apart.
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", "Ann", std::nullopt});
    }
    void TearDown() override {
        // The client lets go of its state while the server still exists.
        PelloraClient::instance().resetForTest();
        session.reset();
    }
    std::string put(Json f) {
        // The store is shared with the running server, so its mutex is held for the whole write.
        // The returned id is what tests hand to the presenter.
        std::lock_guard lock(session->server().store().mutex());
        return standin::putFeedback(session->server().store(), std::move(f));
    }
    std::string comment(const std::string& feedback, const std::string& text,
                        const std::optional<std::string>& parent = std::nullopt) {
        // Writes past the HTTP interface, so seeding leaves no trace in the request log that other
        // checks count.
        std::lock_guard lock(session->server().store().mutex());
        return standin::commentOn(session->server().store(), feedback, Json{{"id", "u-lin"}, {"username", "Lin"}}, text,
                                  parent);
    }
    pellora::Feedback fetch(const std::string& id) {
        // Goes through the client and is therefore logged as a request. Take request counts after
        // this call.
        return QCoro::waitFor(PelloraClient::instance().getFeedback(QString::fromStdString(id)));
    }
    static void run(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }
    int commentRequests() const {
        int n = 0;
        for (const auto& r : session->server().requests())
            if (r.path.find("/comments") != std::string::npos && r.method == "GET") ++n;
        return n;
    }

    std::unique_ptr<testsupport::StandinSession> session;
    FakeDetailView view;
};

TEST_F(FeedbackDetailTest, ByIdTheRecordAndFirstCommentsLoadTogether) {
    const std::string id = put({{"content", "Opened by link"}, {"author", {{"id", "u-bob"}, {"username", "Bob"}}}});
    comment(id, "first");
    // With an id and no record the presenter has to fetch both the feedback and its comments.
    // Tests that pass a fetched record instead skip the first part.
    FeedbackDetailPresenter p(&view, QString::fromStdString(id), std::nullopt);
    p.start();
    // No event loop has run since start(), so neither answer can have arrived yet.
    EXPECT_FALSE(p.feedback()) << "nothing shown until the record comes";
    EXPECT_TRUE(p.loading()) << "the comments are asked for at once";
    ASSERT_TRUE(testenv::waitUntil([&] { return p.feedback() && p.loadedOnce(); }));
    EXPECT_EQ(p.feedback()->content, "Opened by link");
    EXPECT_EQ(contents(p.model()), QStringList{"first"});
    EXPECT_TRUE(view.snacks.isEmpty());
}

TEST_F(FeedbackDetailTest, AnUnknownIdSaysSoAndCanBeAskedAgain) {
    FeedbackDetailPresenter p(&view, QStringLiteral("fb-nothing"), std::nullopt);
    run(p._loadFeedback());
    ASSERT_TRUE(p.feedbackError());
    EXPECT_TRUE(p.feedbackError()->startsWith(QStringLiteral("加载反馈失败："))) << p.feedbackError()->toStdString();
    EXPECT_EQ(view.snacks.value(0), *p.feedbackError());
    EXPECT_FALSE(p.feedback());
    // The stored error must not block another attempt. The repeated failure is announced again,
    // hence two snacks.
    run(p._loadFeedback());
    EXPECT_EQ(view.snacks.size(), 2) << "Retry asks again";
}

TEST_F(FeedbackDetailTest, LinkIdsReachTheServiceAsOneSegment) {
    // An id from a link may hold slashes and dots. Put into the path as it stands,
    // ../projects/config would climb out of feedbacks and reach another route.
    for (const QString& id : {QStringLiteral("unknown"), QStringLiteral("../projects/config")}) {
        FeedbackDetailPresenter p(&view, id, std::nullopt);
        run(p._loadFeedback());
        EXPECT_TRUE(p.feedbackError()) << id.toStdString();
    }
    for (const auto& r : session->server().requests())
        EXPECT_NE(r.path, "api/v2/projects/config") << "never the configuration route";
    const auto last = session->server().lastRequest();
    ASSERT_TRUE(last);
    // The last request belongs to the second id of the loop. Its slashes travel as %2F, so the
    // whole id stays one path segment under feedbacks.
    EXPECT_EQ(last->target, "/api/v2/feedbacks/..%2Fprojects%2Fconfig");
    // An empty id counts as no id at all.
    FeedbackDetailPresenter none(&view, QString(), std::nullopt);
    EXPECT_FALSE(none.getFeedbackId());
}

TEST_F(FeedbackDetailTest, PagesOfTwentyUntilAnEmptyPage) {
    const std::string id = put({{"content", "busy"}});
    // Twenty comments fill the first page exactly. A full page leaves hasMore() true, so the next
    // request is needed to find the end: it returns no rows, yet page() still moves from 1 to 2.
    for (int i = 0; i < 20; ++i)
        comment(id, "c" + std::to_string(i));
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    run(p._loadComments(true));
    EXPECT_TRUE(p.hasMore());
    EXPECT_EQ(p.page(), 1);
    run(p.loadMore());
    EXPECT_FALSE(p.hasMore());
    EXPECT_EQ(p.page(), 2);
    EXPECT_EQ(p.model()->rowCount(), 20);
    // Taken after the empty page, so any later rise would be a request made past the end.
    const int asked = commentRequests();
    run(p.loadMore());
    EXPECT_EQ(commentRequests(), asked) << "nothing more is asked at the end";
}

TEST_F(FeedbackDetailTest, TheOrderReloadsOnlyWhenItChanges) {
    const std::string id = put({{"content", "ordered"}});
    comment(id, "one");
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    run(p._loadComments(true));
    const int asked = commentRequests();
    // created_asc is the order the presenter starts with, which makes this call a change to the
    // same value.
    p.setSort(QStringLiteral("created_asc"));
    EXPECT_EQ(commentRequests(), asked) << "the same order reloads nothing";
    p.setSort(QStringLiteral("created_desc"));
    ASSERT_TRUE(testenv::waitUntil([&] { return !p.loading() && p.model()->rowCount() == 1; }));
    const auto last = session->server().lastRequest();
    EXPECT_EQ(last->query.at("sort"), "created_desc");
    // A new order invalidates the pages read so far, so loading starts over from page 0 although
    // page() had reached 1.
    EXPECT_EQ(last->query.at("page"), "0");
}

TEST_F(FeedbackDetailTest, AnOrderChangeDuringALoadEndsInTheNewOrderOnly) {
    const std::string id = put({{"content", "slow"}});
    for (int i = 0; i < 3; ++i)
        comment(id, "c" + std::to_string(i));
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    // Holds the next answer back for 300 ms, so the order changes while the first load is still
    // under way.
    session->server().failNext({.path = "", .delayMs = 300});
    QCoro::Task<void> first = p._loadComments(true);
    p.setSort(QStringLiteral("created_desc"));
    // The outdated load is awaited as well, to be sure its answer had its chance to do damage. If
    // both answers were kept there would be 3 + 3 = 6 rows and page() would be 2.
    QCoro::waitFor(std::move(first));
    ASSERT_TRUE(testenv::waitUntil([&] { return !p.loading(); }));
    EXPECT_EQ(p.model()->rowCount(), 3) << "the old order's answer is dropped, not added";
    EXPECT_EQ(p.page(), 1);
    EXPECT_EQ(session->server().lastRequest()->query.at("sort"), "created_desc");
}

TEST_F(FeedbackDetailTest, ASentCommentGoesLastOrFirstByOrderAndRaisesTheCount) {
    const std::string id = put({{"content", "talk"}, {"commentCount", 0}});
    for (int i = 0; i < 20; ++i)
        comment(id, "c" + std::to_string(i));
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    run(p._loadComments(true));
    ASSERT_TRUE(p.hasMore());
    // Read from the presenter instead of assuming a number, because only the rise by one matters
    // here.
    const int before = p.feedback()->commentCount;
    std::optional<pellora::Feedback> announced;
    // The listener is the context object of the connection. Being declared after announced, it is
    // destroyed first, so the lambda cannot run once its target is gone.
    QObject listener;
    QObject::connect(&refreshFeedbackProvider(), &StateNode::changed, &listener,
                     [&] { announced = refreshFeedbackProvider().value(); });
    run(p._submitComment(QStringLiteral("mine, oldest first"), std::nullopt, {}));
    // hasMore() is still true here, so the own comment joins the 20 loaded rows without waiting
    // for the pages after them.
    EXPECT_EQ(p.model()->rows().last().content, "mine, oldest first") << "after the pages loaded so far";
    EXPECT_EQ(p.feedback()->commentCount, before + 1);
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->commentCount, before + 1);
    EXPECT_EQ(view.clears, 1);
    // The input is locked while the comment is on its way and released afterwards.
    EXPECT_EQ(view.sending, (QList<bool>{true, false}));

    p.setSort(QStringLiteral("created_desc"));
    ASSERT_TRUE(testenv::waitUntil([&] { return !p.loading() && p.model()->rowCount() > 0; }));
    // With the newest first, the same action has to put the comment at the top.
    run(p._submitComment(QStringLiteral("mine, newest first"), std::nullopt, {}));
    EXPECT_EQ(p.model()->rows().first().content, "mine, newest first");
}

TEST_F(FeedbackDetailTest, ARepliesParentIsSentAndAnEmptyTextIsRefused) {
    const std::string id = put({{"content", "thread"}});
    const std::string parent = comment(id, "question");
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    run(p._loadComments(true));
    // A tap only reports the comment to the view. The view hands its id back with the text on
    // submit, as the next lines do.
    p.tapComment(0);
    ASSERT_EQ(view.replyTargets.size(), 1);
    run(p._submitComment(QStringLiteral("answer"), view.replyTargets[0].id, {}));
    // This works because the post is the last request on record: a reload after sending would put
    // a GET without this body there.
    const Json body = json_input::parse(session->server().lastRequest()->body, "test");
    EXPECT_EQ(body["parentId"], parent);
    EXPECT_EQ(feedback_card::commentText(p.model()->rows().last()), "回复@Lin:answer");

    // The count is compared across the call to show that the refusal happens before anything goes
    // out.
    const size_t requests = session->server().requests().size();
    run(p._submitComment(QString(), std::nullopt,
                         {pellora::Attachment{"a.png", "https://files.test/a", pellora::FileType::img}}));
    EXPECT_EQ(view.toasts, QStringList{"Please enter comment content"});
    EXPECT_EQ(session->server().requests().size(), requests) << "images alone are not sent";

    // A parent of another feedback is refused by the service; the input stays.
    const std::string other = put({{"content", "other"}});
    const std::string stranger = comment(other, "elsewhere");
    run(p._submitComment(QStringLiteral("wrong thread"), QString::fromStdString(stranger), {}));
    EXPECT_TRUE(view.snacks.last().startsWith(QStringLiteral("发送评论失败："))) << view.snacks.last().toStdString();
    // The single clear comes from the accepted reply above. A refused send adds none, so the typed
    // text is not lost.
    EXPECT_EQ(view.clears, 1);
}

TEST_F(FeedbackDetailTest, AFeedbackWithoutCommentsTakesNoReplyTarget) {
    const std::string id = put({{"content", "closed"}, {"allowComment", false}});
    comment(id, "old one");
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    // Comments written earlier still load when new ones are not allowed; only the reply by tapping
    // is switched off.
    run(p._loadComments(true));
    EXPECT_FALSE(p.allowComment());
    p.tapComment(0);
    EXPECT_TRUE(view.replyTargets.isEmpty());
}

TEST_F(FeedbackDetailTest, AFailedLoadKeepsTheCommentsShown) {
    const std::string id = put({{"content", "kept"}});
    for (int i = 0; i < 20; ++i)
        comment(id, "c" + std::to_string(i));
    FeedbackDetailPresenter p(&view, std::nullopt, fetch(id));
    run(p._loadComments(true));
    // The body is HTML and carries no message the client could show, so the text expected below
    // comes from the client itself, chosen for status 500.
    session->server().failNext({.path = "", .status = 500, .rawBody = "<html>down</html>"});
    run(p.loadMore());
    EXPECT_EQ(view.snacks.value(0), "加载评论失败：PelloraApiException: 服务器内部错误 (status: 500)");
    EXPECT_EQ(p.model()->rowCount(), 20);
    // A failed page must not move the counter. With page() at 1 and hasMore() still true, the next
    // loadMore() can ask for the same page again.
    EXPECT_EQ(p.page(), 1);
    EXPECT_TRUE(p.hasMore());
}

TEST(FeedbackCommentLines, BadgesAndReplyPrefix) {
    // withMark decides whether the comment has a mark at all, which is a different case from a
    // mark whose isAdmin is 0.
    auto make = [](std::optional<int> isAdmin, bool withMark, bool pinned, const QString& author) {
        pellora::Comment c;
        c.author.id = author;
        c.pinned = pinned;
        if (withMark) c.mark = pellora::CommentMark{isAdmin, std::nullopt};
        return c;
    };
    auto texts = [](const QList<feedback_card::Badge>& b) {
        QStringList out;
        for (const auto& x : b)
            out << x.text;
        return out;
    };
    // Official needs a mark with isAdmin 1; a 0 or a missing mark gives none. The last row meets
    // every condition and so fixes the order Pinned, Official, Author. Author appears there
    // because the comment's author id equals the one passed in below.
    const struct {
        pellora::Comment c;
        QStringList badges;
    } cases[] = {
        {make(1, true, false, "u-x"), {"Official"}},
        {make(0, true, false, "u-x"), {}},
        {make(std::nullopt, false, false, "u-x"), {}},
        {make(1, true, true, "u-author"), {"Pinned", "Official", "Author"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(feedback_card::commentBadgesOf(c.c, "u-author")), c.badges);

    pellora::Comment reply;
    reply.content = "yes";
    // The prefix needs both a parent id and a parent name. The three checks run with the id alone,
    // with both, and with the name alone.
    reply.parentId = "cm1";
    EXPECT_EQ(feedback_card::commentText(reply), "yes") << "no name, no prefix";
    reply.parentUserName = "Ann";
    EXPECT_EQ(feedback_card::commentText(reply), "回复@Ann:yes");
    reply.parentId.reset();
    EXPECT_EQ(feedback_card::commentText(reply), "yes");
}

TEST(FeedbackCommentStateTest, ReplyRowSendAndClear) {
    // Keeps the text, the parent id and the number of attachments of each send.
    QList<std::tuple<QString, std::optional<QString>, int>> sent;
    FeedbackCommentState state(
        [&](const QString& content, const std::optional<QString>& parent, const QList<pellora::Attachment>& a) {
            sent.append({content, parent, int(a.size())});
        },
        {.upload = [](QString) -> QCoro::Task<QString> { co_return QStringLiteral("https://f/1"); }});
    pellora::Comment nameless;
    // The comment has an id but no user name, so the banner falls back to Anonymous while the id
    // still travels with the reply.
    nameless.id = "cm9";
    state.updateReplyToComment(nameless);
    EXPECT_EQ(state.replyBanner(), "Reply to: @Anonymous ");
    state._onSubmit(QStringLiteral("  hi  "));
    ASSERT_EQ(sent.size(), 1);
    // The text is trimmed before it is sent.
    EXPECT_EQ(std::get<0>(sent[0]), "hi");
    EXPECT_EQ(std::get<1>(sent[0]), QStringLiteral("cm9"));
    state.cancelReply();
    state._onSubmit(QStringLiteral("again"));
    EXPECT_FALSE(std::get<1>(sent.last())) << "Cancel drops the parent";
    state._onSubmit(QStringLiteral("   "));
    EXPECT_EQ(sent.size(), 2) << "spaces without images do nothing";

    // Starting from the built-in default and switching one flag ties the result to that flag
    // alone.
    pellora::ProjectConfig c = pellora::ProjectConfig::builtInDefault();
    c.commentAttachmentEnabled = false;
    state.setConfig(c);
    EXPECT_FALSE(state.canAddImages());
    state.updateReplyToComment(nameless);
    // Clearing drops the reply target together with the picked images, leaving nothing of the old
    // draft for the next comment.
    state.clear();
    EXPECT_FALSE(state.replyTo());
    EXPECT_TRUE(state.picker().shown().isEmpty());
}
