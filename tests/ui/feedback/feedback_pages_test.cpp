#include "core/goto_handler.h"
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
#include "ui/base/navigator.h"
#include "ui/base/snack_bar.h"
#include "ui/feedback/feedback_add_attachment_widget.h"
#include "ui/feedback/feedback_card_logic.h"
#include "ui/feedback/feedback_comment_input_widget.h"
#include "ui/feedback/feedback_detail_page.h"
#include "ui/feedback/feedback_list_page.h"
#include "ui/feedback/feedback_list_presenter.h"
#include "ui/feedback/feedback_submit_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/state/async_view.h"
#include "ui/widget/zv_process_button.h"
#include "utils/crash/detach.h"
#include "utils/json_input.h"
#include "utils/time_gates.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <gtest/gtest.h>

namespace feedback_pages_test {

using Json = nlohmann::ordered_json;

// Writes a PNG in one flat colour. Saturation and brightness are fixed, so the hue, 0 to 359 in
// Qt, is what tells the pictures apart.
QString picture(const QString& dir, const QString& name, int w, int h, int hue) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(hue, 140, 210));
    const QString path = dir + QLatin1Char('/') + name;
    img.save(path, "PNG");
    return path;
}

// Tab until the widget has the focus; false when it never does.
bool tabTo(QWidget* target, int max = 40) {
    // The key goes to whichever widget has the focus at that moment, not to the target, so the
    // walk follows the window's real tab order. The check stands before the key press, so a target
    // that already has the focus gets no Tab.
    for (int i = 0; i < max; ++i) {
        if (QApplication::focusWidget() == target) return true;
        QWidget* f = QApplication::focusWidget();
        if (!f) return false;
        QTest::keyClick(f, Qt::Key_Tab);
    }
    // Looks once more, because the last Tab of the loop may have been the one that reached the
    // target.
    return QApplication::focusWidget() == target;
}

} // namespace feedback_pages_test

using namespace feedback_pages_test;

// Gives each test its own server session, a client signed in as "u-ann" and a temporary folder for
// pictures. Much of what SetUp changes is shared by the whole process, so a new hook set there
// needs its counterpart in TearDown.
class FeedbackPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", "Ann", std::nullopt});
        // The hooks let a page open another one; without them the list's button and rows would
        // have nothing to call here.
        feedbackDoors().openSubmit = [](const QWidget* c, const QString& t) { FeedbackSubmitPage::open(c, t); };
        // From the list the detail page gets the record itself and no id. Tests that start from an
        // id call open() the other way round, and the page then has to fetch the record first.
        feedbackDoors().openDetail = [](const QWidget* c, const pellora::Feedback& f) {
            FeedbackDetailPage::open(c, std::nullopt, f);
        };
        // Registers the "feedback" link target, which TearDown takes out again.
        FeedbackDetailPage::install();
        // The upload policy was shown already, so the picker opens at once; no file dialog.
        feedback_upload::tipStamp();
        feedback_images::setPickerForTest([](QWidget*, int) { return QStringList{}; });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The picker, the doors, the link target and the client outlive the fixture object. Left
        // as they are, they would carry this test's lambdas and user into the next one.
        feedback_images::setPickerForTest({});
        feedbackDoors() = {};
        GotoHandler::instance().unregisterTarget(QStringLiteral("feedback"));
        PelloraClient::instance().resetForTest();
        session.reset();
        home_routes::resetForTest();
    }
    std::string put(Json f) {
        std::lock_guard lock(session->server().store().mutex());
        return standin::putFeedback(session->server().store(), std::move(f));
    }
    // Writes straight into the store without a request, so lastBody() does not mistake seeded
    // comments for ones sent by a page.
    std::string comment(const std::string& feedback, const std::string& text, const Json& author) {
        std::lock_guard lock(session->server().store().mutex());
        return standin::commentOn(session->server().store(), feedback, author, text);
    }
    // Later matches overwrite earlier ones, so the last body wins, and the result stays empty when
    // nothing matched. The method has to be compared as well, because the list is loaded from the
    // same path that new feedback is posted to.
    std::optional<Json> lastBody(const std::string& path, const std::string& method = "POST") const {
        std::optional<Json> out;
        for (const auto& r : session->server().requests())
            if (r.path == path && r.method == method) out = json_input::parse(r.body, "test");
        return out;
    }
    // Seeds one record with a link in its text and two comments by different people, and returns
    // the record's id. Tests that open it count on exactly two comment rows.
    std::string seedThread() {
        const std::string id =
            put({{"content", "The calendar should start on Monday https://help.zelvo.invalid/cal"},
                 {"type", "ADVICE"},
                 {"author", {{"id", "u-bob"}, {"username", "Bob"}}},
                 {"clientInfo",
                  {{"appVersionCode", 1}, {"appVersionName", "1"}, {"appPackage", "p"}, {"appType", "LINUX"}}},
                 {"createdMs", 1'780'000'000'000}});
        comment(id, "Good idea, planned.", Json{{"id", "u-staff"}, {"username", "Zelvo team"}});
        comment(id, "Me too", Json{{"id", "u-bob"}, {"username", "Bob"}});
        return id;
    }
    FeedbackListPage* openList(KitWindow& w) {
        // Has to come before buildPage(), which asks for the page by its route name.
        FeedbackListPage::install();
        gotoPage(w.root, home_routes::buildPage(QStringLiteral("feedback")));
        KitWindow::settle();
        auto* page = w.window->findChild<FeedbackListPage*>();
        // An EXPECT, because ASSERT macros return without a value and cannot be used in a function
        // that returns one. The page may therefore be null, and callers assert on it themselves.
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce(0); }));
        }
        return page;
    }
    // Null when the top page is of another type, so the same call shows that a page has opened or
    // that it has closed again.
    template <class P>
    P* top(KitWindow& w) {
        return qobject_cast<P*>(w.nav->topContent());
    }

    std::unique_ptr<testsupport::StandinSession> session;
    // Removes the folder and the pictures in it when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(FeedbackPagesTest, NewFeedbackByKeyboardReachesTheServiceAndTopsTheOwnList) {
    seedThread();
    KitWindow w(1200, 700);
    FeedbackListPage* list = openList(w);
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->submitButton());
    QTest::mouseClick(list->submitButton(), Qt::LeftButton);
    KitWindow::settle();
    auto* page = top<FeedbackSubmitPage>(w);
    ASSERT_TRUE(page);
    EXPECT_EQ(QApplication::focusWidget(), page) << "the page takes focus when it opens";

    // value() gives a null pointer when there is no such chip, which the next line turns into a
    // clear failure.
    FeedbackTypeChip* bug = page->chips().value(1);
    ASSERT_TRUE(bug);
    ASSERT_TRUE(tabTo(bug));
    QTest::keyClick(bug, Qt::Key_Space);
    EXPECT_EQ(page->presenter()->type(), pellora::FeedbackType::error);
    ASSERT_TRUE(tabTo(page->field()));
    QTest::keyClicks(page->field(), QStringLiteral("Sync stops after an hour"));
    ASSERT_TRUE(tabTo(page->submitButton()));
    QTest::keyClick(page->submitButton(), Qt::Key_Return);

    // Return only starts the request. The page closes once the service has accepted the record, so
    // the recorded body is read after that.
    ASSERT_TRUE(testenv::waitUntil([&] { return !top<FeedbackSubmitPage>(w); })) << "closes after success";
    const std::optional<Json> body = lastBody("api/v2/feedbacks");
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["type"], "ERROR");
    EXPECT_EQ((*body)["customInfo"].size(), 6u);
    // Index 1 is the own list, whose tab is not opened in this test. Its first row therefore comes
    // from the announcement of the new record and not from a load.
    ASSERT_GT(list->presenter()->list(1).model->rowCount(), 0);
    EXPECT_EQ(list->presenter()->list(1).model->rows().first().content, "Sync stops after an hour");
}

TEST_F(FeedbackPagesTest, ACommentAndAnAnswerFromTheDetailPage) {
    const std::string id = seedThread();
    KitWindow w(1200, 700);
    FeedbackListPage* list = openList(w);
    ASSERT_TRUE(list);
    // Taken before the detail page opens, as the base for the count that the list has to show
    // after the comment.
    const int before = list->presenter()->list(0).model->rows().first().commentCount;
    RefreshListView* rows = list->list(0);
    // Row numbers include the header rows, so the first record sits at headerCount and not at 0.
    const QRect first = rows->rowRect(rows->options().headerCount);
    // rowRect() is used in viewport coordinates and item views take mouse events through their
    // viewport, so the click goes there. The point is 40 px in from the right edge and 24 px below
    // the top of the row.
    QTest::mouseClick(rows->listView()->viewport(), Qt::LeftButton, {}, first.topRight() + QPoint(-40, 24));
    KitWindow::settle();
    auto* page = top<FeedbackDetailPage>(w);
    ASSERT_TRUE(page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce(); }));
    ASSERT_EQ(page->presenter()->model()->rowCount(), 2);
    ASSERT_TRUE(page->input());
    EXPECT_TRUE(page->sortTitle()) << "the order title shows once comments are there";
    // The input bar casts a soft shadow upwards over the comments.
    auto* bar = page->findChild<QWidget*>(QStringLiteral("feedbackDetailBottom"));
    ASSERT_TRUE(bar);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(bar->graphicsEffect());
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->offset(), QPointF(0, -2));
    EXPECT_EQ(shadow->blurRadius(), 4);
    // rgb() leaves the alpha value out, so the colour and its opacity are checked separately. The
    // opacity needs a tolerance because QColor stores it as an integer.
    EXPECT_EQ(shadow->color().rgb(), QColor(Qt::black).rgb());
    EXPECT_NEAR(shadow->color().alphaF(), 0.05, 0.005);

    ASSERT_TRUE(tabTo(page->input()->field()));
    QTest::keyClicks(page->input()->field(), QStringLiteral("Thanks!"));
    QTest::keyClick(page->input()->field(), Qt::Key_Return);
    // The new row marks the service's answer; the checks on the field and on the list's counter
    // hold only from then on.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->model()->rowCount() == 3; }));
    EXPECT_EQ(page->presenter()->model()->rows().last().content, "Thanks!");
    EXPECT_TRUE(page->input()->field()->text().isEmpty()) << "cleared after the service took it";
    // The list page lies underneath and is not loaded again; its row is replaced when the detail
    // page announces the changed record.
    EXPECT_EQ(list->presenter()->list(0).model->rows().first().commentCount, before + 1) << "no reload";

    // A tap on the first comment makes it the reply target.
    RefreshListView* comments = page->list();
    const QRect c0 = comments->rowRect(comments->options().headerCount);
    QTest::mouseClick(comments->listView()->viewport(), Qt::LeftButton, {}, c0.topRight() + QPoint(-40, 20));
    KitWindow::settle();
    EXPECT_TRUE(page->input()->replyRow()->isVisible());
    // The two seeded comments share their moment, so either may come first.
    const QString name = *page->presenter()->model()->rows().first().author.username;
    // The name may be "Bob" or "Zelvo team", so it is read from the row that was clicked. The
    // label ends with a blank, which belongs to the expected text.
    EXPECT_EQ(page->input()->replyLabel()->text(), "Reply to: @" + name + " ");
    EXPECT_EQ(QApplication::focusWidget(), page->input()->field());
    QTest::keyClicks(page->input()->field(), QStringLiteral("Great"));
    // Sent with the button this time, after Return was used for the first comment, so both ways of
    // sending are covered.
    QTest::mouseClick(page->input()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->model()->rowCount() == 4; }));
    const std::optional<Json> sent = lastBody("api/v2/feedbacks/" + id + "/comments");
    ASSERT_TRUE(sent);
    // The row clicked above is still the first one, and its id has to travel as the parent of the
    // answer.
    EXPECT_EQ((*sent)["parentId"], page->presenter()->model()->rows().first().id.toStdString());
    // Only "Great" was typed. commentText() puts the answered name in front, so an answer to Bob
    // reads "回复@Bob:Great".
    EXPECT_EQ(feedback_card::commentText(page->presenter()->model()->rows().last()), "回复@" + name + ":Great");
    // The reply target is dropped after sending, so the next comment is an ordinary one again.
    EXPECT_FALSE(page->input()->replyRow()->isVisible());
}

TEST_F(FeedbackPagesTest, TheLinkOpensTheDetailPageById) {
    const std::string id = seedThread();
    KitWindow w(1200, 700);
    EXPECT_FALSE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://x/feedback?id=")));
    KitWindow::settle();
    EXPECT_FALSE(top<FeedbackDetailPage>(w)) << "an empty id opens nothing";

    // Holds the answer back for 500 ms, long enough to see the page in its waiting state after
    // settle().
    session->server().failNext({.path = "api/v2/feedbacks/" + id, .delayMs = 500});
    EXPECT_TRUE(GotoHandler::instance().open(w.root, QString::fromStdString("zvgoto://x/feedback?id=" + id)));
    KitWindow::settle();
    auto* page = top<FeedbackDetailPage>(w);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->appBar()->isVisible()) << "the spinner alone until the record comes";
    // Record and comments are loaded separately, so both are awaited before the rows are counted.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->feedback() && page->presenter()->loadedOnce(); }));
    EXPECT_TRUE(page->appBar()->isVisible());
    EXPECT_EQ(page->presenter()->model()->rowCount(), 2);
}

TEST_F(FeedbackPagesTest, ARecordThatNeverComesShowsRetryAndBack) {
    KitWindow w(1200, 700);
    // Decoded, the id reads "../projects/config". Put unescaped behind "api/v2/feedbacks/", it
    // would resolve to "api/v2/projects/config", so the loop at the end makes sure that no request
    // went to that path.
    EXPECT_TRUE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://x/feedback?id=..%2Fprojects%2Fconfig")));
    KitWindow::settle();
    auto* page = top<FeedbackDetailPage>(w);
    ASSERT_TRUE(page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->feedbackError().has_value(); }));
    KitWindow::settle();
    EXPECT_EQ(page->waiting()->face(), AsyncView::Face::Error);
    EXPECT_TRUE(page->waiting()->retryButton());
    EXPECT_TRUE(page->appBar()->isVisible()) << "a bar with back";
    for (const auto& r : session->server().requests())
        EXPECT_NE(r.path, "api/v2/projects/config");
}

TEST_F(FeedbackPagesTest, CommentsClosedShowTheNotice) {
    // The comment is written into the store directly, so a closed thread can still hold an earlier
    // one.
    const std::string id = put({{"content", "closed thread"}, {"allowComment", false}});
    comment(id, "earlier", Json{{"id", "u-x"}, {"username", "X"}});
    KitWindow w(1200, 700);
    FeedbackDetailPage::open(w.root, QString::fromStdString(id), std::nullopt);
    KitWindow::settle();
    auto* page = top<FeedbackDetailPage>(w);
    ASSERT_TRUE(page);
    // The notice is created as part of showing the record, so its pointer is polled together with
    // the load.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter()->loadedOnce() && page->notAllowed(); }));
    EXPECT_FALSE(page->input());
    EXPECT_EQ(page->notAllowed()->text(), "This feedback does not allow comments");
    // The bottom bar exists here too, holding the notice instead of the input, but without the
    // shadow.
    EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("feedbackDetailBottom"))->graphicsEffect());
}

TEST_F(FeedbackPagesTest, PickedImagesShowAsTilesAndOpenTheGallery) {
    KitWindow w(1200, 700);
    auto* page = FeedbackSubmitPage::open(w.root);
    KitWindow::settle();
    // One picture lies on its side and one stands upright, so the tiles have to cope with both
    // shapes.
    const QStringList files{picture(dir.path(), "a.png", 60, 40, 10), picture(dir.path(), "b.png", 40, 60, 200)};
    // The list is captured by value because the picker stays installed until TearDown, after the
    // locals of this test are gone. mid() respects the number of pictures the caller still has
    // room for.
    feedback_images::setPickerForTest([files](QWidget*, int max) { return files.mid(0, max); });
    ASSERT_TRUE(page->attachments()->addTile());
    QTest::mouseClick(page->attachments()->addTile(), Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->attachments()->tiles().size() == 2; }));
    // Tiles appear while their files are still being sent, so the end of the uploads needs a wait
    // of its own.
    ASSERT_TRUE(testenv::waitUntil([&] { return !page->attachments()->picker().uploading(); }));
    EXPECT_EQ(page->attachments()->_getItemSize(), 96);
    QTest::mouseClick(page->attachments()->tiles()[1], Qt::LeftButton, {}, QPoint(20, 60));
    KitWindow::settle();
    auto* gallery = top<ImagePreviewPage>(w);
    ASSERT_TRUE(gallery);
    // The second tile has index 1, and the gallery has to open at that picture and not at the
    // first.
    EXPECT_EQ(gallery->current(), 1);
    EXPECT_DOUBLE_EQ(gallery->maxZoom(), 2.5);
}

TEST_F(FeedbackPagesTest, Screenshots) {
    const std::string id = seedThread();
    // Together with the thread above, these records give the detail page its three loaded states:
    // with comments, without any, and closed.
    const std::string empty = put({{"content", "Nobody answered yet"}, {"author", {{"id", "u-c"}}}});
    const std::string closed = put({{"content", "Closed for comments"}, {"allowComment", false}});
    const QStringList files{picture(dir.path(), "a.png", 60, 40, 10), picture(dir.path(), "b.png", 40, 60, 200),
                            picture(dir.path(), "c.png", 50, 50, 300)};
    // Both helpers give null while another page is on top, so the conditions below test the
    // pointer before using it.
    auto detail = [](KitWindow& w) { return qobject_cast<FeedbackDetailPage*>(w.nav->topContent()); };
    auto submit = [](KitWindow& w) { return qobject_cast<FeedbackSubmitPage*>(w.nav->topContent()); };
    auto loaded = [detail](KitWindow& w) {
        return detail(w) && detail(w)->presenter()->feedback() && detail(w)->presenter()->loadedOnce();
    };
    // An entry holds a name, a step that brings the window into the state and, where the state
    // takes time, a condition that tells when it has been reached.
    const QList<screenshots::Shot> shots = {
        {"submit_empty", [](KitWindow& w) { FeedbackSubmitPage::open(w.root); }},
        {"submit_type",
         [submit](KitWindow& w) {
             FeedbackSubmitPage::open(w.root, QStringLiteral("#Auto Record "));
             submit(w)->presenter()->setType(pellora::FeedbackType::help);
         }},
        {"submit_error",
         [submit](KitWindow& w) {
             FeedbackSubmitPage::open(w.root);
             // Saving text made up of blanks is refused, which brings up the error to be pictured.
             QCoro::waitFor(submit(w)->presenter()->_onSave(QStringLiteral("  ")));
         }},
        {"submit_images",
         [submit, files](KitWindow& w) {
             FeedbackSubmitPage::open(w.root);
             // The files go to the picker's own step directly, without its dialog, and waitFor()
             // returns when that step has finished.
             QCoro::waitFor(submit(w)->attachments()->picker()._pickImage(files));
         },
         [submit](KitWindow& w) { return submit(w) && submit(w)->attachments()->tiles().size() == 3; }},
        {"submit_uploading",
         [this, submit, files](KitWindow& w) {
             FeedbackSubmitPage::open(w.root);
             // Slows down three uploads, one for each file, so that the "1/3" state lasts long
             // enough to be caught.
             session->server().failNext({.path = "api/v2/upload/public", .delayMs = 1500, .times = 3});
             // Detached instead of awaited: waitFor() would return after the last upload, when the
             // "1/3" state is already over.
             detach(submit(w)->attachments()->picker()._pickImage(files), QStringLiteral("shot upload"));
         },
         [submit](KitWindow& w) {
             return submit(w) && submit(w)->attachments()->picker().progressText() == QStringLiteral("1/3");
         }},
        {"upload_tips",
         [submit](KitWindow& w) {
             FeedbackSubmitPage::open(w.root);
             feedback_upload::tipStamp();
             // SetUp marked the upload policy as shown; clearing the gate makes the tips due
             // again.
             gateClear(gates::feedbackUploadTips);
             submit(w)->attachments()->_showUploadTips();
         },
         [](KitWindow& w) { return w.window->findChild<QWidget*>(QStringLiteral("feedbackUploadTips")); }},
        {"detail_comments",
         [id](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(id), std::nullopt); }, loaded},
        {"detail_waiting",
         [this](KitWindow& w) {
             // Two requests are held back for 3000 ms, so the picture shows the page while it is
             // still waiting. That is why this entry has no condition.
             session->server().failNext({.path = "", .delayMs = 3000, .times = 2});
             FeedbackDetailPage::open(w.root, QStringLiteral("fb-slow"), std::nullopt);
         }},
        {"detail_error",
         [](KitWindow& w) { FeedbackDetailPage::open(w.root, QStringLiteral("fb-unknown"), std::nullopt); },
         [detail](KitWindow& w) { return detail(w) && detail(w)->presenter()->feedbackError().has_value(); }},
        {"detail_empty",
         [empty](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(empty), std::nullopt); },
         loaded},
        {"detail_closed",
         [closed](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(closed), std::nullopt); },
         loaded},
        {"detail_sort_sheet",
         [id](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(id), std::nullopt); },
         [detail, loaded](KitWindow& w) {
             if (!loaded(w) || !detail(w)->sortTitle()) return false;
             // The condition may run several times. Looking for the sheet first keeps a later run
             // from opening a second one on top.
             if (!w.window->findChild<QWidget*>(QStringLiteral("commentSortSheet")))
                 detail(w)->sortTitle()->_showSortBottomSheet();
             return w.window->findChild<QWidget*>(QStringLiteral("commentSortSheet")) != nullptr;
         }},
        {"input_reply",
         [id](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(id), std::nullopt); },
         [detail, loaded](KitWindow& w) {
             if (!loaded(w)) return false;
             // Index 0 is the first comment, which exists only after the load; hence the check
             // before it.
             detail(w)->presenter()->tapComment(0);
             return detail(w)->input()->replyRow()->isVisible();
         }},
        {"input_strip",
         [id](KitWindow& w) { FeedbackDetailPage::open(w.root, QString::fromStdString(id), std::nullopt); },
         [detail, loaded, files](KitWindow& w) {
             if (!loaded(w)) return false;
             FeedbackCommentInputWidget* in = detail(w)->input();
             // Picks only when there are no tiles and nothing is being uploaded. Picking on every
             // poll would add two more pictures each time, and with four tiles the test for
             // exactly two would fail.
             if (in->tiles().isEmpty() && !in->state()->picker().uploading())
                 QCoro::waitFor(in->state()->picker()._pickImage(files.mid(0, 2)));
             return in->tiles().size() == 2;
         }},
    };
    // Runs at once, while the seeded records, the picture files and the fixture captured by the
    // lambdas still exist.
    screenshots::shootAll(QStringLiteral("feedback_pages"), shots);
}
