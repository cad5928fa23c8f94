/*
 * Runs the feedback board in a test window against a test server, covering keyboard use, paging by
 * scrolling, a failed load, a click on a painted link, and screenshots. Tests fill the server's
 * store first and then open the page, which loads through the shared client, and poll the
 * presenter until that load is done. Tab 0 is the public board and tab 1 the user's own feedbacks.
 * Their rows are read from the presenter's models, since the cards are painted by a delegate. The
 * clock is fixed and the seeded times count back from it.
 */
#include "logic/doors/feedback_doors.h"
#include "logic/doors/home_routes.h"
#include "pellora_client/pellora_client.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/screen_shots.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_item_delegate.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_list_presenter.h"
#include "ui/feedback/rich_text_links_logic.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/theme/metrics.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/clock.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <gtest/gtest.h>

namespace feedback_list_page_test {

using Json = nlohmann::ordered_json;
// In milliseconds, like the createdMs values derived from it: an offset of 3'600'000 is one hour.
constexpr qint64 kNow = 1'790'000'000'000;

// Reads the loaded rows, whether or not they are scrolled into view.
QStringList shown(FeedbackListPage* page, int tab) {
    QStringList out;
    for (const auto& f : page->presenter()->list(tab).model->rows())
        out << f.content;
    return out;
}

// Makes a picture of one plain colour in memory, so no image files are needed. A different hue per
// call lets the pictures be told apart in a screenshot.
std::string png(int w, int h, int hue) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue, 120, 220));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toStdString();
}

} // namespace feedback_list_page_test

using namespace feedback_list_page_test;

class FeedbackListPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed before the server and the page exist, so whatever reads the time sees kNow from
        // the start.
        Clock::setFixedMs(kNow);
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        // Ann is also the author of the pending question in seedBoard(), which is why that one
        // entry makes up her own list.
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", "Ann", std::nullopt});
    }
    void TearDown() override {
        PelloraClient::instance().resetForTest();
        session.reset();
        // install() in the first test adds the page to a table shared by the process; without this
        // reset it would leak into later tests.
        home_routes::resetForTest();
        Clock::reset();
    }
    std::string put(Json f) {
        std::lock_guard lock(session->server().store().mutex());
        return standin::putFeedback(session->server().store(), std::move(f));
    }
    std::string file(const std::string& name, int w, int h, int hue) {
        std::lock_guard lock(session->server().store().mutex());
        // The address begins with the literal @BASE@ and not with a host, so seeds can be written
        // without knowing where the server listens.
        return "@BASE@" + standin::putPelloraFile(session->server().store(), name, png(w, h, hue));
    }
    // A board like the trial's: cards with and without pictures, marks, links and counts.
    void seedBoard(int bulk = 0) {
        // One wide, one tall and one square picture confront the card with each shape: 5:1, 1:5
        // and 1:1.
        const std::string wide = file("wide.png", 500, 100, 20), tall = file("tall.png", 100, 500, 120),
                          square = file("sq.png", 300, 300, 250);
        auto img = [](const std::string& url) {
            return Json{{"fileName", "p.png"}, {"fileUrl", url}, {"fileType", "IMG"}};
        };
        const Json client{{"appVersionCode", 1}, {"appVersionName", "1"}, {"appPackage", "p"}, {"appType", "ANDROID"}};
        put({{"content", "Welcome to the new board https://www.zelvo.invalid/notes"},
             {"type", "NOTICE"},
             {"pinned", true},
             {"author", {{"id", "staff"}, {"username", "Zelvo team"}}},
             {"mark", {{"isAdmin", 1}}},
             {"createdMs", kNow - 3'600'000}});
        // This card crowds many features together: mixed scripts, a topic, a mail address, a
        // comment count, and four attachments of which three are pictures and one is a video.
        put({{"content", "同步很慢 #同步# 联系 user.help@example.com"},
             {"type", "ERROR"},
             {"clientInfo", client},
             {"commentCount", 3},
             {"author", {{"id", "u-lin"}, {"username", "小林"}}},
             {"attachments", Json::array({img(wide), img(tall), img(square),
                                          Json{{"fileName", "clip.mp4"}, {"fileUrl", square}, {"fileType", "VID"}}})},
             {"createdMs", kNow - 7'200'000}});
        // The author has an id but no user name, and the attachment is a document, so neither a
        // name nor a picture can be taken for granted.
        put({{"content", "Could the budget card show the days left?"},
             {"type", "ADVICE"},
             {"mark", {{"isAdminReply", 1}}},
             {"author", {{"id", "u-m"}}},
             {"attachments",
              Json::array({Json{
                  {"fileName", "guide.pdf"}, {"fileUrl", "https://help.zelvo.invalid/g.pdf"}, {"fileType", "DOC"}}})},
             {"createdMs", kNow - 86'400'000}});
        // Pending and written by the logged-in user, so it belongs to tab 1 and is not counted
        // among the rows of the public board.
        put({{"content", "My own question, under review"},
             {"type", "ASK"},
             {"status", "PENDING"},
             {"author", {{"id", "u-ann"}, {"username", "Ann"}}},
             {"createdMs", kNow - 60'000}});
        // Each note is 1 ms older than the one before, which gives a definite order. All lie more
        // than 100'000'000 ms back, behind the oldest named card at 86'400'000, so the named cards
        // stay on the first page.
        for (int i = 0; i < bulk; ++i)
            put({{"content", "older note " + std::to_string(i)}, {"createdMs", kNow - 100'000'000 - i}});
    }
    FeedbackListPage* open(KitWindow& w) {
        gotoPage(w.root, new FeedbackListPage);
        KitWindow::settle();
        auto* page = w.window->findChild<FeedbackListPage*>();
        // EXPECT is used because ASSERT cannot return from a function with a result. On failure
        // the function returns null, so callers that go on to use the page assert the pointer
        // first.
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce(0); }));
        }
        // Gives the window a turn to lay out and paint the rows that have just arrived; positions
        // read before that could be stale.
        KitWindow::settle();
        return page;
    }

    std::unique_ptr<testsupport::StandinSession> session;
};

TEST_F(FeedbackListPageTest, TheMenuEntryOpensTheBoardAndTheKeyboardSearchesAndSwitches) {
    seedBoard(24);
    // Registers the page under the name feedback, which the route lookup and buildPage() below
    // depend on.
    FeedbackListPage::install();
    ASSERT_TRUE(home_routes::hasPage(QStringLiteral("feedback")));
    KitWindow w(1200, 700);
    gotoPage(w.root, home_routes::buildPage(QStringLiteral("feedback")));
    KitWindow::settle();
    FeedbackListPage* page = w.window->findChild<FeedbackListPage*>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce(0); }));
    EXPECT_EQ(QApplication::focusWidget(), page) << "the page takes focus when it opens";
    EXPECT_EQ(shown(page, 0).first(), "Welcome to the new board https://www.zelvo.invalid/notes") << "pinned first";
    EXPECT_EQ(shown(page, 0).size(), 20);
    // Compares the button with the door instead of expecting one fixed state, so the check holds
    // whether or not a submit page is registered.
    EXPECT_EQ(page->submitButton() != nullptr, bool(feedbackDoors().openSubmit)) << "shown with its page's door";

    // Tab reaches the search field; typing and a pause search.
    for (int i = 0; i < 12 && QApplication::focusWidget() != page->searchField()->field(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page->searchField()->field());
    QTest::keyClicks(page->searchField()->field(), QStringLiteral("budget"));
    QTest::keyClick(page->searchField()->field(), Qt::Key_Return);
    ASSERT_TRUE(
        testenv::waitUntil([&] { return shown(page, 0) == QStringList{"Could the budget card show the days left?"}; }));

    // The segment switch by keyboard: the own list, asked for once.
    page->segments()->segments().first()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce(1); }));
    EXPECT_EQ(page->presenter()->tab(), 1);
    // The entry does not contain the word budget, so the search typed above does not narrow the
    // own list.
    EXPECT_EQ(shown(page, 1), QStringList{"My own question, under review"});
}

TEST_F(FeedbackListPageTest, ScrollingToTheEndLoadsTheNextPageThenTheEndLine) {
    seedBoard(24);
    KitWindow w(1200, 700);
    FeedbackListPage* page = open(w);
    ASSERT_TRUE(page);
    ASSERT_EQ(shown(page, 0).size(), 20);
    QAbstractItemView* view = page->list(0)->listView();
    // The bar's maximum grows as rows are added, so it is read again in each round. The wait gives
    // the answer time to arrive, and 40 rounds bound the loop if no second page comes.
    for (int i = 0; i < 40 && shown(page, 0).size() < 27; ++i) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        KitWindow::settle();
        QTest::qWait(30);
    }
    // The seed holds 4 + 24 = 28 records. Without the pending question 27 remain: 20 on the first
    // page and 7 on the second.
    EXPECT_EQ(shown(page, 0).size(), 27) << "page 2 came in";
    // Having all the rows does not yet mean that the end is known. Each poll scrolls down again,
    // so a further request can be triggered if one is needed to find it.
    ASSERT_TRUE(testenv::waitUntil([&] {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        return !page->presenter()->list(0).hasMore;
    }));
}

TEST_F(FeedbackListPageTest, AFailedLoadShowsASnackBarAndKeepsTheRows) {
    seedBoard();
    KitWindow w(1200, 700);
    FeedbackListPage* page = open(w);
    ASSERT_TRUE(page);
    // Counted before the failing request, to compare with what is left after it.
    const int rows = int(shown(page, 0).size());
    // Applies to the next request, so it has to be set after open() has finished the first load.
    // The code and message of this JSON body both turn up in the snack bar text.
    session->server().failNext(
        {.path = "api/v2/feedbacks", .status = 403, .rawBody = R"({"code":"BANNED","message":"封禁"})"});
    QCoro::waitFor(page->presenter()->refresh());
    EXPECT_EQ(SnackBar::last(), "加载失败：PelloraException: 封禁 (code: BANNED)");
    EXPECT_TRUE(SnackBar::visibleIn(w.window.get()));
    // A refresh that fails must not empty the list first.
    EXPECT_EQ(shown(page, 0).size(), rows);
}

TEST_F(FeedbackListPageTest, ALinkInAPaintedCardOpensItsDialog) {
    seedBoard();
    KitWindow w(1200, 700);
    FeedbackListPage* page = open(w);
    ASSERT_TRUE(page);
    const pellora::Feedback& f = page->presenter()->list(0).model->rows().first();
    QAbstractItemView* view = page->list(0)->listView();
    // Header rows stand before the cards in the same view, so the first card has the index
    // headerCount and not 0.
    const int row = page->list(0)->options().headerCount;
    // The card inside its row: the list's side padding, the gap to the next card below.
    const QRect rect = page->list(0)->rowRect(row).marginsRemoved(
        QMargins(metrics::space::m, 0, metrics::space::m, metrics::space::m));
    ASSERT_GT(rect.width(), 100);
    // Computed with the card's own width and the delegate's picture ratios, so that the positions
    // agree with what was painted. They are relative to the card, which is why rect.topLeft() is
    // added for the click.
    const auto layout = FeedbackItemDelegate::layoutOf(f, rect.width(), page->delegate(0)->ratios());
    // The link's piece: find a point of the text that lies on it.
    QPoint hit;
    for (int x = 0; x < layout.text.width() && hit.isNull(); x += 4) {
        const QPoint p(layout.text.left() + x, layout.text.top() + 10);
        const int piece = FeedbackItemDelegate::pieceAt(f, layout.text, p);
        // pieceAt() can return a negative number where there is no piece, so this is tested before
        // the number is used as an index.
        if (piece >= 0 && rich_text_links::pieces(f.content)[piece].match) hit = p;
    }
    ASSERT_FALSE(hit.isNull());
    // An item view receives its mouse events in the viewport, so the click is sent there and not
    // to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.topLeft() + hit);
    KitWindow::settle();
    EXPECT_TRUE(testenv::waitUntil([&] { return w.window->findChild<QWidget*>(QStringLiteral("feedbackLinkOpen")); }));
}

TEST_F(FeedbackListPageTest, Screenshots) {
    seedBoard(24);
    auto page = [](KitWindow& w) { return w.window->findChild<FeedbackListPage*>(); };
    const QList<screenshots::Shot> shots = {
        {"all", [this](KitWindow& w) { open(w); },
         [page](KitWindow& w) { return page(w) && page(w)->presenter()->loadedOnce(0); }},
        {"my",
         [this](KitWindow& w) {
             FeedbackListPage* p = open(w);
             // Both are set: the control for the segment shown as selected, the presenter for the
             // list that is loaded.
             p->segments()->setSelected(1);
             p->presenter()->setTab(1);
         },
         [page](KitWindow& w) { return page(w) && page(w)->presenter()->loadedOnce(1); }},
        {"help", [this](KitWindow& w) { open(w)->_showTips(); }},
        {"snack",
         [this](KitWindow& w) {
             // Calls the page's error display directly, so this picture needs no failing request.
             open(w)->showLoadError(
                 QStringLiteral("加载失败：PelloraApiException: 网络请求失败 (status: null, code: NETWORK_ERROR)"));
         }},
        {"link_dialog",
         [this](KitWindow& w) {
             open(w);
             // The dialog is built from the pieces of a text that is nothing but one link, so its
             // first piece is sure to be that link and no card has to be clicked.
             showFeedbackLinkDialog(w.root,
                                    *rich_text_links::dialogFor(rich_text_links::pieces("https://a.test/x").first()),
                                    QStringLiteral("https://a.test/x"));
         }},
    };
    screenshots::shootAll(QStringLiteral("feedback"), shots);
}

TEST_F(FeedbackListPageTest, EmptyAndEndScreenshots) {
    auto page = [](KitWindow& w) { return w.window->findChild<FeedbackListPage*>(); };
    // A single record gives a list that ends right after its first card.
    put({{"content", "the only one"}, {"createdMs", kNow - 1000}});
    const QList<screenshots::Shot> shots = {
        {"end", [this](KitWindow& w) { open(w); },
         [page](KitWindow& w) { return page(w) && page(w)->presenter()->loadedOnce(0); }},
        {"empty",
         [this](KitWindow& w) {
             FeedbackListPage* p = open(w);
             // No record contains this text, so the finished search leaves an empty list to be
             // pictured.
             QCoro::waitFor(p->presenter()->search(QStringLiteral("nothing like this")));
         },
         [page](KitWindow& w) { return page(w) && page(w)->presenter()->list(0).model->rowCount() == 0; }},
    };
    screenshots::shootAll(QStringLiteral("feedback"), shots);
}
