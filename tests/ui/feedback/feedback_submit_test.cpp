#include "pellora_client/pellora_client.h"
#include "pellora_client/pellora_exception.h"
#include "standin_feedback.h"
#include "standin_server.h"
#include "standin_store.h"
#include "support/standin_session.h"
#include "ui/feedback/feedback_attachment_logic.h"
#include "ui/feedback/feedback_change_provider.h"
#include "ui/feedback/feedback_submit_presenter.h"
#include "utils/clock.h"
#include "utils/json_input.h"
#include "utils/time_gates.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#ifndef ZELVO_TEST_QSTRING_PRINTTO
#define ZELVO_TEST_QSTRING_PRINTTO
// GoogleTest finds this overload through QString's own namespace and prints readable text when a
// comparison fails. The macro guard keeps a second definition out when several test files are
// compiled as one unit.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }
#endif

namespace feedback_submit_test {

using Json = nlohmann::ordered_json;

// Toasts, snacks and the close go into one prefixed list, so a single comparison checks both
// content and order. redraw() leaves no trace, so no test depends on how often it is called.
struct FakeSubmitView : IFeedbackSubmitView {
    QStringList events;
    std::optional<QString> fieldError;
    void redraw() override {}
    void showFieldError(const std::optional<QString>& m) override { fieldError = m; }
    void showToast(const QString& t) override { events << QStringLiteral("toast:") + t; }
    void showSnack(const QString& t) override { events << QStringLiteral("snack:") + t; }
    void closePage() override { events << QStringLiteral("close"); }
};

// Pictures of a few sizes; noise makes their encoded sizes differ.
QString writeImage(const QString& dir, const QString& name, int w, int h, int seed) {
    // The generator relies on unsigned wraparound, so a seed gives the same pixels on each run.
    // Red and green are noise that hardly compresses, which keeps a larger picture larger once
    // encoded, as the byte limit test needs.
    QImage img(w, h, QImage::Format_RGB32);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            x = x * 1664525u + 1013904223u;
            img.setPixel(xx, yy, qRgb(int(x >> 24), int((x >> 16) & 0xff), (xx * 7 + yy) & 0xff));
        }
    const QString path = dir + QLatin1Char('/') + name;
    img.save(path, "PNG");
    return path;
}

} // namespace feedback_submit_test

using namespace feedback_submit_test;

class FeedbackSubmitTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_unique<testsupport::StandinSession>();
        PelloraClient::instance().resetForTest();
        PelloraClient::instance().init(PelloraConfig::fromAppConfig(), PelloraUser{"u-ann", "Ann", std::nullopt});
        // A fatal failure here makes GoogleTest skip the test body, so no test tries to write
        // pictures into a folder that was not created.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // Reverse order of SetUp: the client is reset while the session still exists, and only
        // then is the session destroyed.
        PelloraClient::instance().resetForTest();
        session.reset();
        Clock::reset();
    }
    // Walks through the recorded requests and keeps the latest matching POST, so an earlier create
    // in the same test does not hide a newer one. With no create recorded the result stays empty,
    // which is how tests show that nothing was sent.
    std::optional<Json> lastCreate() const {
        for (const auto& r : session->server().requests())
            if (r.path == "api/v2/feedbacks" && r.method == "POST") last = json_input::parse(r.body, "test");
        return last;
    }
    // waitFor() runs a nested event loop until the task is done, so replies and timers are still
    // handled while the calling line blocks.
    static void run(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }
    // A picker whose uploads answer at once with an address per file.
    static FeedbackAttachmentPicker::Options fakeUploads(int* count, int places = 8, qint64 limit = 10'485'760) {
        // The counter is captured as a raw pointer and must outlive the picker. It also numbers
        // the addresses: the third upload's address ends in /3, and pickers sharing a counter do
        // not repeat one.
        return {.places = places, .byteLimit = limit, .upload = [count](QString) -> QCoro::Task<QString> {
                    ++*count;
                    co_return QStringLiteral("https://files.test/") + QString::number(*count);
                }};
    }

    std::unique_ptr<testsupport::StandinSession> session;
    QTemporaryDir dir;
    FakeSubmitView view;
    mutable std::optional<Json> last;
};

TEST_F(FeedbackSubmitTest, TheTextIsCheckedOnSubmitAndSentTrimmed) {
    FeedbackSubmitPresenter p(&view);
    // The last case is 1004 characters as typed and passes, so the limit of 1000 applies to the
    // trimmed text.
    const struct {
        QString text;
        std::optional<QString> error;
    } cases[] = {
        {"", "Please enter your feedback"},
        {"   \n  ", "Please enter your feedback"},
        {QString(1001, QLatin1Char('x')), "Feedback cannot exceed 1000 characters"},
        {"  " + QString(1000, QLatin1Char('y')) + "  ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedbackSubmitPresenter::validate(c.text), c.error) << c.text.left(20).toStdString();
    }
    run(p._onSave(QStringLiteral("   ")));
    EXPECT_EQ(view.fieldError, QStringLiteral("Please enter your feedback"));
    EXPECT_FALSE(lastCreate()) << "nothing sent";

    p.setType(pellora::FeedbackType::error);
    run(p._onSave(QStringLiteral("  The sync stops  ")));
    const std::optional<Json> body = lastCreate();
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["content"], "The sync stops") << "outer spaces are not sent";
    EXPECT_EQ((*body)["type"], "ERROR");
    EXPECT_FALSE(body->contains("attachments")) << "no attachments entry without images";
    ASSERT_TRUE((*body)["clientInfo"].is_object());
    EXPECT_EQ((*body)["clientInfo"].size(), 8u);
    // The expected keys are not in alphabetical order. They can be compared as a list because Json
    // is an ordered_json, which keeps insertion order where the plain json type would sort.
    QStringList keys;
    for (auto it = (*body)["customInfo"].begin(); it != (*body)["customInfo"].end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"package", "market", "localCode", "AppLocale", "DeviceLocale", "TimezoneOffset"}));
    EXPECT_EQ((*body)["customInfo"]["market"], "vedave");
    EXPECT_TRUE((*body)["customInfo"]["TimezoneOffset"].is_number_integer());
}

TEST_F(FeedbackSubmitTest, SuccessAnnouncesTheRecordThenCloses) {
    FeedbackSubmitPresenter p(&view);
    // Serves as the connection's context: when it goes out of scope the lambda is disconnected, so
    // the longer-lived provider cannot call into a destroyed fixture.
    QObject listener;
    // Writes into the view's own event list, so that one comparison proves the record is announced
    // before the page closes.
    QObject::connect(&submitFeedbackProvider(), &StateNode::changed, &listener, [this] {
        view.events << QStringLiteral("announced:") + submitFeedbackProvider().value()->content;
    });
    const QString url = QCoro::waitFor(
        PelloraClient::instance().uploadPublicFile(writeImage(dir.path(), QStringLiteral("a.png"), 8, 8, 1)));
    p.setAttachments({pellora::Attachment{"a.png", url, pellora::FileType::img}});
    run(p._onSave(QStringLiteral("Please add dark icons")));
    EXPECT_EQ(view.events, (QStringList{"announced:Please add dark icons", "close"}));
    ASSERT_TRUE(lastCreate());
    EXPECT_EQ((*lastCreate())["attachments"].size(), 1u);
    EXPECT_FALSE(p.saving());
}

TEST_F(FeedbackSubmitTest, WhileImagesUploadNothingIsSent) {
    FeedbackSubmitPresenter p(&view);
    // The flag alone blocks the save: the text is valid and no attachment is set, yet the toast is
    // the only result.
    p.setUploading(true);
    run(p._onSave(QStringLiteral("text")));
    EXPECT_EQ(view.events, QStringList{"toast:Uploading attachments, please wait..."});
    EXPECT_FALSE(lastCreate());
}

TEST_F(FeedbackSubmitTest, AFailedOrUnreadableCreateKeepsThePageAndSaysWhy) {
    FeedbackSubmitPresenter p(&view);
    // Both the HTTP status and the code report success, but the data holds only content, too
    // little to read a record from. The presenter has to treat this like a failed create and leave
    // the page open. Only the fixed start of the message is compared.
    session->server().failNext({.path = "api/v2/feedbacks",
                                .status = 200,
                                .rawBody = R"({"code":200,"message":"ok","data":{"content":"x"}})"});
    run(p._onSave(QStringLiteral("one")));
    ASSERT_EQ(view.events.size(), 1);
    EXPECT_TRUE(view.events[0].startsWith(QStringLiteral("snack:发送评论失败："))) << view.events[0].toStdString();
    // For a 500 the message is built from the status, and the HTML body does not show up in it.
    session->server().failNext({.path = "api/v2/feedbacks", .status = 500, .rawBody = "<html>down</html>"});
    run(p._onSave(QStringLiteral("two")));
    EXPECT_EQ(view.events.last(), "snack:发送评论失败：PelloraApiException: 服务器内部错误 (status: 500)");
    EXPECT_FALSE(view.events.contains(QStringLiteral("close")));
    EXPECT_FALSE(p.saving());
}

TEST_F(FeedbackSubmitTest, APageClosedMeanwhileAnnouncesNothing) {
    auto* p = new FeedbackSubmitPresenter(&view);
    int announced = 0;
    QObject listener;
    QObject::connect(&submitFeedbackProvider(), &StateNode::changed, &listener, [&] { ++announced; });
    session->server().failNext({.path = "api/v2/feedbacks", .delayMs = 300});
    // The task starts running at the call and is left waiting for the delayed answer, so the
    // delete hits it halfway. When it resumes, the presenter is gone: _onSave() must find that out
    // before it touches a member, the provider or the view.
    QCoro::Task<void> t = p->_onSave(QStringLiteral("closing soon"));
    delete p;
    QCoro::waitFor(std::move(t));
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(view.events.contains(QStringLiteral("close")));
}

TEST_F(FeedbackSubmitTest, TheAddControlShowsWhilePlacesAreFreeAndOnlyTheFirstPicksAreKept) {
    int uploads = 0;
    FeedbackAttachmentPicker picker(fakeUploads(&uploads));
    QStringList files;
    for (int i = 0; i < 10; ++i)
        files << writeImage(dir.path(), QStringLiteral("p%1.png").arg(i), 20, 20, i);
    run(picker._pickImage(files.mid(0, 7)));
    EXPECT_EQ(picker.shown().size(), 7);
    EXPECT_TRUE(picker.showsAdd()) << "7 of 8";
    // One place is left, so of these ten only files[0] gets in. It is already shown from the first
    // pick, so the same file now appears twice: duplicates are not filtered out.
    run(picker._pickImage(files));
    EXPECT_EQ(picker.shown().size(), 8);
    EXPECT_EQ(picker.shown().last(), files[0]) << "the first of the answer fills the last place";
    EXPECT_FALSE(picker.showsAdd());

    // A single pick is cut to the limit too: ten files, three kept. Attachments stay aligned with
    // the picked files, so index 1 is p1.png.
    FeedbackAttachmentPicker three(fakeUploads(&uploads, 3));
    run(three._pickImage(files));
    EXPECT_EQ(three.shown(), files.mid(0, 3));
    EXPECT_EQ(three.attachments()[1].fileName, "p1.png");
    EXPECT_EQ(three.attachments()[1].fileType, pellora::FileType::img);
}

TEST_F(FeedbackSubmitTest, ABatchCountsEachImageAsItPassesItsSizeTest) {
    int uploads = 0;
    FeedbackAttachmentPicker picker(fakeUploads(&uploads));
    QStringList seen;
    // Empty texts and repeats in a row are dropped, which fixes the sequence of counts without
    // fixing how often changed is emitted.
    QObject::connect(&picker, &FeedbackAttachmentPicker::changed, &picker, [&] {
        const QString t = picker.progressText();
        if (!t.isEmpty() && (seen.isEmpty() || seen.last() != t)) seen << t;
    });
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeImage(dir.path(), QStringLiteral("c%1.png").arg(i), 16, 16, i);
    run(picker._pickImage(files));
    EXPECT_EQ(seen, (QStringList{"0/3", "1/3", "2/3", "3/3"}));
    EXPECT_TRUE(picker.progressText().isEmpty()) << "gone after the batch";

    FeedbackAttachmentPicker one(fakeUploads(&uploads));
    bool counted = false;
    // Latches at the first non-empty text, so even a count that shows only briefly during the
    // batch is caught.
    QObject::connect(&one, &FeedbackAttachmentPicker::changed, &one,
                     [&] { counted = counted || !one.progressText().isEmpty(); });
    run(one._pickImage({files[0]}));
    EXPECT_FALSE(counted) << "a batch of one shows the spinner alone";
}

TEST_F(FeedbackSubmitTest, TheByteLimitHoldsExactlyAndAFailureEndsTheBatchKeepingEarlierImages) {
    const QString small = writeImage(dir.path(), "small.png", 24, 24, 1);
    const QString big = writeImage(dir.path(), "big.png", 120, 120, 2);
    const QString other = writeImage(dir.path(), "other.png", 24, 24, 3);
    // The limit is the encoded size of small, not its size on disk, so small lands exactly on it.
    // A comparison that refused equal sizes would fail this test.
    const qint64 limit = feedback_upload::encodeForUpload(small)->size();
    ASSERT_GT(feedback_upload::encodeForUpload(big)->size(), limit);

    int uploads = 0;
    FeedbackAttachmentPicker picker(fakeUploads(&uploads, 8, limit));
    QList<QList<pellora::Attachment>> handed;
    QStringList failures;
    QObject::connect(&picker, &FeedbackAttachmentPicker::attachmentsHanded, &picker,
                     [&](const QList<pellora::Attachment>& l) { handed << l; });
    QObject::connect(&picker, &FeedbackAttachmentPicker::failed, &picker, [&](const QString& t) { failures << t; });
    // small uploads, big is refused, and other is not tried any more, hence one upload, one
    // failure and one handed list holding small.
    run(picker._pickImage({small, big, other}));
    EXPECT_EQ(picker.shown(), QStringList{small}) << "exactly the limit passes; the batch ends at the larger one";
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(failures, QStringList{"Upload failed: Exception: 文件大小超过限制"});
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed.last().size(), 1) << "a failed batch hands over what it uploaded";
    EXPECT_FALSE(picker.uploading());

    // Not a picture at all.
    QFile text(dir.path() + "/notes.png");
    // The name ends in .png but the content is text, so the refusal must come from decoding and
    // not from the extension. Closing the file flushes the words to disk before the picker reads
    // them.
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain words, no picture");
    text.close();
    run(picker._pickImage({text.fileName()}));
    EXPECT_EQ(failures.last(), "Upload failed: Exception: 文件压缩失败");
    EXPECT_EQ(picker.shown().size(), 1);
}

TEST_F(FeedbackSubmitTest, RemovingTheSecondOfThreeSendsTheFirstAndThird) {
    int uploads = 0;
    FeedbackAttachmentPicker picker(fakeUploads(&uploads));
    QList<pellora::Attachment> handed;
    QObject::connect(&picker, &FeedbackAttachmentPicker::attachmentsHanded, &picker,
                     [&](const QList<pellora::Attachment>& l) { handed = l; });
    QStringList files;
    for (int i = 0; i < 3; ++i)
        files << writeImage(dir.path(), QStringLiteral("r%1.png").arg(i), 16, 16, i);
    run(picker._pickImage(files));
    // The index is zero-based and must drop the same entry from the shown files and the
    // attachments. The handed list is replaced on each signal, so it holds the newest state, with
    // addresses 1 and 3 left.
    picker._removeImage(1);
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0].fileUrl, "https://files.test/1");
    EXPECT_EQ(handed[1].fileUrl, "https://files.test/3");
    EXPECT_EQ(picker.shown(), (QStringList{files[0], files[2]}));
}

TEST_F(FeedbackSubmitTest, UploadsGoToTheServiceAndAnAnswerWithoutUrlFails) {
    FeedbackAttachmentPicker picker({});
    QStringList failures;
    QObject::connect(&picker, &FeedbackAttachmentPicker::failed, &picker, [&](const QString& t) { failures << t; });
    const QString path = writeImage(dir.path(), "截图 x.png", 30, 20, 5);
    run(picker._pickImage({path}));
    ASSERT_EQ(picker.attachments().size(), 1) << failures.join(";").toStdString();
    EXPECT_TRUE(picker.attachments()[0].fileUrl.startsWith("http"));
    EXPECT_EQ(picker.attachments()[0].fileName, "截图 x.png");
    const auto sent = session->server().lastRequest("api/v2/upload/public");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body.find(dir.path().toStdString()), std::string::npos) << "no folder leaves the device";

    // A successful status with empty data gives no address to attach, so it counts as a failed
    // upload and the earlier attachment stays.
    session->server().failNext(
        {.path = "api/v2/upload/public", .status = 200, .rawBody = R"({"code":200,"message":"ok","data":{}})"});
    run(picker._pickImage({path}));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Upload failed: ")) << failures[0].toStdString();
    EXPECT_EQ(picker.attachments().size(), 1);
}

TEST_F(FeedbackSubmitTest, TheUploadPolicyShowsOnceThenAfterThreeDays) {
    Clock::setFixedMs(1'790'000'000'000);
    // Removes any stamp already stored, so the first check really sees the never shown state.
    gateClear(gates::feedbackUploadTips);
    EXPECT_TRUE(feedback_upload::tipDue()) << "never shown";
    feedback_upload::tipStamp();
    Clock::advanceMs(3'600'000);
    EXPECT_FALSE(feedback_upload::tipDue());
    // Brings the total since the stamp to 259'199'999 ms, one short of 72 hours. The next step
    // goes to 262'799'999 and the tip is due again.
    Clock::advanceMs(259'200'000 - 3'600'000 - 1);
    EXPECT_FALSE(feedback_upload::tipDue()) << "within 72 hours";
    Clock::advanceMs(3'600'000);
    EXPECT_TRUE(feedback_upload::tipDue());
}

// Both slash and backslash count as separators whatever the platform, and a name without either
// comes back whole.
TEST(FeedbackUploadNames, TheNameIsThePartAfterTheLastSeparator) {
    EXPECT_EQ(feedback_upload::attachmentName("/home/ann/Pictures/a b.png"), "a b.png");
    EXPECT_EQ(feedback_upload::attachmentName("C:\\Users\\ann\\x.jpg"), "x.jpg");
    EXPECT_EQ(feedback_upload::attachmentName("plain.png"), "plain.png");
}
