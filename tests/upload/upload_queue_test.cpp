/*
 * Runs the upload queue against the test server: how many uploads run at once, who is told of
 * changes, how tokens are cached, what follows a refusal, and what survives the end of the
 * program. Pictures go from a picked file to a copy in the queue folder, then through compression
 * and a put, and the copy is deleted on success. Where timing matters, HeldPuts replaces the put
 * step, so a test decides when each upload may finish. The restart test runs a second process on
 * the same data folder and kills it in the middle of its uploads.
 */
#include "upload_fixture.h"

#include "core/network/object_storage/object_storage_client.h"
#include "utils/app_paths.h"
#include "utils/kv.h"
#include "utils/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSet>
#include <csignal>
#include <qcoro/qcorotimer.h>

namespace upload_queue_test_impl {

using namespace upload_fixture_impl;

// Uploads held until released, then put into the stand-in for real.
struct HeldPuts {
    // Keys in the order their puts began. Finished ones stay in the list, so its size counts
    // starts, not running uploads.
    QStringList started;
    // A key may be released before its put starts; that put then goes straight through.
    QSet<QString> released;
    // Has to be set before the first put runs, as each put reads it when it is released.
    QString host;

    void install() {
        // The lambda keeps a pointer to this object, which must therefore outlive every put it
        // starts.
        QiniuFileUploader::setPutForTest(
            [this](FileItemPtr item, QString token,
                   std::function<void(double)> progress) -> QCoro::Task<QiniuFileUploader::Outcome> {
                const QString key = item->fileKey;
                started << key;
                // Each sleep gives control back to the event loop, so a held upload blocks neither
                // the test nor the other uploads.
                while (!released.contains(key))
                    co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                ObjectStorageClient client(host);
                ObjectStorageClient::PutOptions o;
                o.key = key;
                o.retryLimit = 0;
                o.onProgress = progress;
                const auto r = co_await client.put(item->path, token, o);
                // Success means that the server's answer named a key; the HTTP status is passed
                // along for the caller to judge.
                co_return QiniuFileUploader::Outcome{r.key.has_value(), r.httpStatus, r.error};
            });
    }
};

int countStatus(const QList<FileItemPtr>& items, int status) {
    return int(std::count_if(items.begin(), items.end(), [&](const FileItemPtr& i) { return i->status == status; }));
}

} // namespace upload_queue_test_impl

using namespace upload_queue_test_impl;

TEST_F(UploadTest, SixImagesUploadFourAtATimeAndListenersAreCalledOncePerChange) {
    HeldPuts held;
    held.host = base;
    held.install();
    QList<FileItemPtr> items;
    for (int i = 0; i < 6; ++i)
        items << FileItem::fromPickedFile(pick(i));

    int calls = 0, otherCalls = 0, selfRemovingCalls = 0;
    auto counting = FileUploadProcessor::makeCallback([&](const FileItemPtr&) { ++calls; });
    // Declared before it is assigned, because the lambda needs the finished callback in order to
    // remove itself.
    FileUploadProcessor::Callback selfRemoving;
    selfRemoving = FileUploadProcessor::makeCallback([&](const FileItemPtr&) {
        ++selfRemovingCalls;
        imageUploadProcessor().removeCallback(selfRemoving);
    });
    auto other = FileUploadProcessor::makeCallback([&](const FileItemPtr&) { ++otherCalls; });
    auto& q = imageUploadProcessor();
    q.addCallback(counting);
    // The second registration and the null one below add nothing, which leaves three: counting,
    // selfRemoving and other.
    q.addCallback(counting);
    q.addCallback(selfRemoving);
    q.addCallback(other);
    q.addCallback(nullptr);
    EXPECT_EQ(q.callbackCount(), 3);

    ASSERT_TRUE(q.addUploadFiles(items));
    for (const auto& i : items)
        EXPECT_EQ(i->fileKey.size(), 32) << "every key is made when the image is queued";
    ASSERT_TRUE(waitFor([&] { return held.started.size() == 4; }));
    // A fifth upload would need a moment to show up, so the test lets events run a little longer
    // before it counts again.
    QTest::qWait(100);
    EXPECT_EQ(held.started.size(), 4) << "at most four at once";
    EXPECT_EQ(q.uploadingCount(), 4);
    // Compression runs on workers, so the first four start in any order.
    QStringList firstFour = held.started;
    firstFour.sort();
    // The four that run must be the first four queued, even though their order among themselves is
    // open.
    QStringList expected{items[0]->fileKey, items[1]->fileKey, items[2]->fileKey, items[3]->fileKey};
    expected.sort();
    EXPECT_EQ(firstFour, expected);
    EXPECT_EQ(countStatus(items, FileItem::STATUS_UPLOADING), 4);
    EXPECT_EQ(selfRemovingCalls, 1) << "it left at its first call";
    // "other" is registered after the listener that removes itself, so equal counts also show that
    // the removal made nobody miss a call.
    EXPECT_EQ(calls, otherCalls) << "the one registered twice is called once per change";
    EXPECT_GE(otherCalls, 4);

    // Frees one of the four places, which goes to the next picture in the queue.
    held.released << items[0]->fileKey;
    ASSERT_TRUE(waitFor([&] { return held.started.size() == 5; }));
    EXPECT_EQ(held.started.last(), items[4]->fileKey) << "the fifth starts when the first ends";
    EXPECT_EQ(items[0]->status, FileItem::STATUS_DONE);
    EXPECT_TRUE(items[0]->path.isEmpty());
    // Item 2 ends before item 1, so places are freed out of order, yet the next to start is still
    // the next one queued.
    held.released << items[2]->fileKey;
    ASSERT_TRUE(waitFor([&] { return held.started.size() == 6; }));
    EXPECT_EQ(held.started.last(), items[5]->fileKey);
    // Releasing a key twice does no harm, since the released keys form a set.
    for (const auto& i : items)
        held.released << i->fileKey;
    ASSERT_TRUE(waitFor([&] { return countStatus(items, FileItem::STATUS_DONE) == 6; }));
    for (const auto& i : items)
        EXPECT_TRUE(object(i->fileKey)) << "stored under its key";
    EXPECT_EQ(server->arrivedCount("common/uploadtoken"), 1) << "one token serves the hour";
    EXPECT_TRUE(QDir(q.queueDir()).entryList(QDir::Files).filter("png").isEmpty()) << "copies go after success";
    // The listeners refer to local counters and must be gone before these are destroyed. The third
    // has already removed itself.
    q.removeCallback(counting);
    q.removeCallback(other);
}

TEST_F(UploadTest, TheTokenIsCachedForAnHourAndATimeWithoutTokenAsksAgain) {
    auto& q = imageUploadProcessor();
    // The requests are signed with the clock, so it stays at the real time; the stored times move.
    const qint64 t0 = QDateTime::currentSecsSinceEpoch();
    // Stopping the clock keeps the ages exact; a second passing during the test would turn 3600
    // into 3601.
    Clock::setFixedMs(t0 * 1000);
    KV::saveSysString(FileUploadProcessor::tokenKey(), QString("cached-token"), {.encrypt = true});
    KV::saveSysInt(FileUploadProcessor::tokenTimeKey(), t0);
    EXPECT_TRUE(KV::getSysString(FileUploadProcessor::tokenKey())->startsWith("v2:")) << "stored encrypted";
    struct Case {
        qint64 age;
        bool asks;
    };
    // The limit is inclusive: a token 3600 seconds old is still used, and one second more makes
    // the processor ask the server.
    for (const Case c : {Case{10, false}, Case{3600, false}, Case{3601, true}}) {
        SCOPED_TRACE(c.age);
        // Token and time are stored anew in each round, so no round depends on what the one before
        // left.
        KV::saveSysString(FileUploadProcessor::tokenKey(), QString("cached-token"), {.encrypt = true});
        KV::saveSysInt(FileUploadProcessor::tokenTimeKey(), t0 - c.age);
        server->clearRequests();
        // Runs the event loop until the coroutine ends, so the request can be answered on this
        // thread.
        const auto token = QCoro::waitFor(q.getUploadToken());
        ASSERT_TRUE(token);
        EXPECT_EQ(server->arrivedCount("common/uploadtoken"), c.asks ? 1 : 0);
        // Getting the cached text back and asking the server exclude each other, so both are
        // checked against the same flag.
        EXPECT_EQ(*token == "cached-token", !c.asks);
    }
    EXPECT_TRUE(server->lastRequest("common/uploadtoken")->has("dt"));
    EXPECT_EQ(*server->lastRequest("common/uploadtoken")->field("dt"), "1");

    // A stored time whose token is missing is no cache.
    KV::saveSysInt(FileUploadProcessor::tokenTimeKey(), t0);
    // The time alone would pass as fresh, with an age of 0, so only the missing token can cause
    // the request.
    KV::removeSys(FileUploadProcessor::tokenKey());
    server->clearRequests();
    EXPECT_TRUE(QCoro::waitFor(q.getUploadToken()));
    EXPECT_EQ(server->arrivedCount("common/uploadtoken"), 1);
}

TEST_F(UploadTest, RefusedTokensFailThePassWithOneToastAndALaterPassUploads) {
    auto& q = imageUploadProcessor();
    // Two refusals use up both requests of the first pass, so the retry further down gets a token.
    server->failNext({.path = "common/uploadtoken", .ec = 500, .em = "busy", .times = 2});
    QList<FileItemPtr> items{FileItem::fromPickedFile(pick(1)), FileItem::fromPickedFile(pick(2))};
    ASSERT_TRUE(q.addUploadFiles(items));
    ASSERT_TRUE(waitFor([&] { return countStatus(items, FileItem::STATUS_FAILED) == 2; }));
    EXPECT_EQ(server->arrivedCount("common/uploadtoken"), 2) << "asked once more";
    // Two pictures failed and two requests were refused, but the user sees one message for the
    // pass.
    EXPECT_EQ(toasts.filter("Zelvo: upload token error.").size(), 1);
    for (const auto& i : items) {
        EXPECT_EQ(i->fileKey.size(), 32) << "the key is kept";
        EXPECT_TRUE(QFile::exists(i->path)) << "the local copy still shows";
    }
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return countStatus(items, FileItem::STATUS_DONE) == 2; }));
    for (const auto& i : items)
        EXPECT_TRUE(object(i->fileKey));
}

// A listener told that a failed task waits again may queue more pictures at once; the walk over
// the queue must not be under its feet then.
TEST_F(UploadTest, AListenerMayQueueMorePicturesWhileFailedOnesWakeUp) {
    auto& q = imageUploadProcessor();
    server->failNext({.path = "common/uploadtoken", .ec = 500, .em = "busy", .times = 2});
    QList<FileItemPtr> items;
    for (int i = 1; i <= 4; ++i)
        items << FileItem::fromPickedFile(pick(i));
    ASSERT_TRUE(q.addUploadFiles(items));
    ASSERT_TRUE(waitFor([&] { return countStatus(items, FileItem::STATUS_FAILED) == 4; }));

    QList<FileItemPtr> more;
    const auto listener = FileUploadProcessor::makeCallback([&](const FileItemPtr& item) {
        // Reacts only to the four original pictures going back to waiting. The new ones are not in
        // items, so queueing them does not set off more, and the limit of 48 is 4 × 12.
        if (item->status != FileItem::STATUS_NONE || !items.contains(item) || more.size() >= 48) return;
        for (int i = 0; i < 12; ++i) {
            // Numbers 100 to 147 keep the new files apart from pick1 to pick4.
            more << FileItem::fromPickedFile(pick(100 + int(more.size())));
            q.addUploadFile(more.last());
        }
    });
    q.addCallback(listener);
    q.retryFailed();
    q.removeCallback(listener);
    // Checked without waiting: the four wake-ups were all announced inside retryFailed(), before
    // the listener was removed.
    ASSERT_EQ(more.size(), 48);
    const QList<FileItemPtr> all = items + more;
    // 52 uploads share the four places, hence the longer limit.
    ASSERT_TRUE(waitFor([&] { return countStatus(all, FileItem::STATUS_DONE) == int(all.size()); }, 60000));
    for (const auto& i : all)
        EXPECT_TRUE(object(i->fileKey));
}

TEST_F(UploadTest, RefusedPutsShowErrorUntilALaterPassAndARefusedTokenIsForgotten) {
    auto& q = imageUploadProcessor();
    // Every put of the first attempt is refused (the client tries each once more).
    server->failNext({.path = "upload/put", .status = 503, .times = 2});
    auto item = FileItem::fromPickedFile(pick(1));
    const QString picked = item->imagePath;
    // Read before anything is queued, to prove later that neither the failed nor the successful
    // pass changed the user's file.
    const QByteArray pickedBytes = readFile(picked);
    ASSERT_TRUE(q.addUploadFiles({item}));
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_FAILED; }));
    EXPECT_FALSE(object(item->fileKey));
    EXPECT_EQ(q.pendingCopy(item->fileKey), item->path) << "the cell shows the queued copy";
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));
    EXPECT_TRUE(object(item->fileKey));
    EXPECT_TRUE(q.pendingCopy(item->fileKey).isEmpty());
    EXPECT_EQ(readFile(picked), pickedBytes) << "the picked file is never touched";

    // A 401 drops the cached token; the next pass asks for a new one.
    server->failNext({.path = "upload/put", .status = 401, .times = 1});
    auto second = FileItem::fromPickedFile(pick(2));
    ASSERT_TRUE(q.addUploadFiles({second}));
    // One refusal is enough here: unlike the 503 above, a 401 is not tried again within the same
    // attempt.
    ASSERT_TRUE(waitFor([&] { return second->status == FileItem::STATUS_FAILED; }));
    EXPECT_FALSE(KV::containsKey(FileUploadProcessor::tokenKey()));
    // The count covers the whole test so far, so the retry is measured as a difference.
    const int asked = server->arrivedCount("common/uploadtoken");
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return second->status == FileItem::STATUS_DONE; }));
    EXPECT_EQ(server->arrivedCount("common/uploadtoken"), asked + 1);
}

TEST_F(UploadTest, AnUnreadablePickIsNotQueuedAndAVanishedCopyFailsForGood) {
    auto& q = imageUploadProcessor();
    EXPECT_FALSE(q.addUploadFiles({}));
    EXPECT_FALSE(q.addUploadFile(FileItem::fromPickedFile(picks.path() + "/missing.jpg")));
    // Nothing is ever released, so a put that did begin would show in started and keep the task
    // from failing.
    HeldPuts held;
    held.host = base;
    held.install();
    auto item = FileItem::fromPickedFile(pick(3));
    ASSERT_TRUE(q.addUploadFile(item));
    // Deletes the queue's copy, not the picked file. Without it there is nothing to send, so the
    // task is dropped instead of waiting for a later try.
    ASSERT_TRUE(QFile::remove(item->path));
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_FAILED; }));
    EXPECT_TRUE(q.pendingItems().isEmpty()) << "nothing left to try";
    EXPECT_TRUE(held.started.isEmpty());
}

TEST_F(UploadTest, TheLogRunsFromPreparingToTheResultAndTheUploadIsUpright) {
    auto& q = imageUploadProcessor();
    // Width and height differ, so a picture turned on its side would come out as 30 by 80 and be
    // noticed.
    auto item = FileItem::fromPickedFile(pick(4, 80, 30));
    ASSERT_TRUE(q.addUploadFiles({item}));
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));
    const auto log = FileUploadLogManager::getLog(item->fileKey);
    ASSERT_TRUE(log);
    ASSERT_GE(log->steps().size(), 4);
    EXPECT_TRUE(log->steps().first().text.startsWith("预处理图片 source-size:"));
    EXPECT_TRUE(log->steps().last().text.startsWith("上传完成！result=true,耗时="))
        << log->steps().last().text.toStdString();
    EXPECT_TRUE(log->steps().last().text.contains("file=file-item-info:type=1; status=4"));
    QStringList texts;
    for (const auto& s : log->steps())
        texts << s.text;
    EXPECT_FALSE(texts.filter("开始上传图片:uploadPath=").isEmpty());
    // filter() matches parts of a text, so any progress figure that begins with 1 will do.
    EXPECT_FALSE(texts.filter("上传进度: 1").isEmpty());
    EXPECT_FALSE(texts.filter("文件上传完毕，原始响应数据 ").isEmpty());
    const auto stored = object(item->fileKey);
    ASSERT_TRUE(stored);
    const QImage img = QImage::fromData(QByteArray::fromStdString(*stored));
    EXPECT_EQ(img.size(), QSize(80, 30));
    // FF D8 opens every JPEG. The picked file was a PNG, so the bytes must have been encoded again
    // on the way.
    EXPECT_TRUE(QByteArray::fromStdString(*stored).startsWith("\xff\xd8")) << "sent as JPEG";
    EXPECT_EQ(FileUploadLogManager::getLog(QString()), nullptr);
}

// The first half of the restart test: queues two pictures and dies while both are uploading.
ZELVO_CHILD_TASK("upload.queue_then_die") {
    // The child starts without the fixture, so it takes folder, host, token and user from its
    // environment. The data folder comes first, before the queue is used.
    AppPaths::overrideDataDir(qEnvironmentVariable("ZELVO_UPLOAD_DIR"));
    const QString base = qEnvironmentVariable("ZELVO_UPLOAD_BASE");
    const QString token = qEnvironmentVariable("ZELVO_UPLOAD_TOKEN");
    Session::setUserIdForTest(qEnvironmentVariable("ZELVO_UPLOAD_UID"));
    auto& env = RequestEnvironment::instance();
    env.apiHost = [base] { return base; };
    env.token = [token] { return token; };
    env.device = [] { return testsupport::standinDevice(); };
    AppConfig::overlayForTest({{"upload", {{"host", base.toStdString()}}}});
    int started = 0;
    QiniuFileUploader::setPutForTest(
        [&started](FileItemPtr, QString, std::function<void(double)>) -> QCoro::Task<QiniuFileUploader::Outcome> {
            // SIGKILL lets no destructor or handler run, so the next program finds only what was
            // already on disk while the uploads were under way.
            if (++started == 2) std::raise(SIGKILL);
            // Holds the first put open far longer than the second needs to start, so neither
            // picture is finished when the process dies.
            co_await QCoro::sleepFor(std::chrono::seconds(60));
            co_return QiniuFileUploader::Outcome{};
        });
    const QStringList files = qEnvironmentVariable("ZELVO_UPLOAD_FILES").split('|');
    QList<FileItemPtr> items;
    for (const QString& f : files)
        items << FileItem::fromPickedFile(f);
    imageUploadProcessor().addUploadFiles(items);
    // Runs the event loop for the uploads. If the kill never came, the child would end by itself
    // within the parent's 60 seconds, and the parent's crash check would fail.
    QTest::qWait(30000);
}

TEST_F(UploadTest, UploadsInterruptedByTheProgramsEndResumeInTheNextOne) {
    const QString a = pick(7, 120, 90), b = pick(8, 90, 120);
    const QByteArray aBytes = readFile(a), bBytes = readFile(b);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELVO_UPLOAD_DIR", data->path());
    env.insert("ZELVO_UPLOAD_BASE", base);
    env.insert("ZELVO_UPLOAD_TOKEN", token);
    env.insert("ZELVO_UPLOAD_UID", uid);
    env.insert("ZELVO_UPLOAD_FILES", a + "|" + b);
    child.setProcessEnvironment(env);
    // Starts the same test program again, with arguments that select the child task above.
    child.start(QCoreApplication::applicationFilePath(), testenv::childArguments("upload.queue_then_die"));
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The next program on the same data folder: the queue comes back from its file.
    auto& q = imageUploadProcessor();
    // Both programs use the same data folder, but this process has its own processor, which must
    // start empty before it restores.
    q.resetForTest();
    const QString queueFile = q.queueDir() + "/queue.json";
    ASSERT_TRUE(QFile::exists(queueFile));
    EXPECT_EQ(QFile::permissions(queueFile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    KV::closeForTest();
    q.restore();
    const QList<FileItemPtr> items = q.pendingItems();
    // Both pictures were in flight at the kill, and neither may count as done.
    ASSERT_EQ(items.size(), 2);
    ASSERT_TRUE(waitFor([&] { return countStatus(items, FileItem::STATUS_DONE) == 2; }));
    for (const auto& i : items)
        EXPECT_TRUE(object(i->fileKey)) << "uploaded under the key made before the restart";
    // Success empties the folder of copies, while the queue file itself stays.
    EXPECT_EQ(QDir(q.queueDir()).entryList(QDir::Files), QStringList{"queue.json"}) << "copies gone";
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(b), bBytes);
}

TEST_F(UploadTest, QueuedTasksWaitForTheirOwnerToSignIn) {
    auto& q = imageUploadProcessor();
    HeldPuts held;
    held.host = base;
    held.install();
    auto item = FileItem::fromPickedFile(pick(5));
    ASSERT_TRUE(q.addUploadFile(item));
    // Signing in a second user replaces these two fixture fields, so they are saved to bring the
    // first session back later.
    const QString owner = userId;
    const QString ownerToken = token;
    signIn("bob@example.com");
    q.retryFailed();
    // There is no event to wait for when nothing should happen, so a fixed time has to do.
    QTest::qWait(200);
    EXPECT_TRUE(held.started.isEmpty()) << "another user's session uploads nothing of it";
    userId = owner;
    token = ownerToken;
    q.retryFailed();
    // The key may be released before or after its put begins; the held put looks for it on every
    // round.
    held.released << item->fileKey;
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));
}
