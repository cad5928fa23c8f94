/*
 * Checks how the upload queue comes back from disk when its file, its folder or its picture copies
 * are damaged, missing or replaced by links. The tests share one pattern: reset the processor, lay
 * out the queue folder by hand, call restore(), then compare the pending tasks, the server's
 * objects and the files left behind. The reset comes before the folder is changed, so that
 * restore() works from the disk and not from tasks still in memory. Helpers build queue files as
 * plain text, which allows contents the program itself would not write.
 */
#include "upload_fixture.h"

#include "utils/app_paths.h"
#include "utils/json_input.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <climits>
#include <optional>
#include <sys/stat.h>

// The queue's files against damage and links: nothing the user picked is lost, nothing outside
// the data folder is read or deleted.

namespace upload_queue_files_test_impl {

using namespace upload_fixture_impl;

// lstat() examines the link itself, where stat() would follow it to its target. A path that does
// not exist counts as no link.
bool isLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Maps file names to contents for a before-and-after comparison. Hidden files are included,
// subfolders are not.
QMap<QString, QByteArray> snapshot(const QString& dir) {
    QMap<QString, QByteArray> out;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, readFile(QDir(dir).filePath(name)));
    return out;
}

// With exceptions turned off, text that is not JSON gives a discarded value instead of throwing.
nlohmann::json queueDoc(const QString& dir) {
    const QByteArray bytes = readFile(dir + "/queue.json");
    return nlohmann::json::parse(bytes.toStdString(), nullptr, false);
}

// The three strings go in with one arg() call, which leaves %4 for the number. Nothing is escaped,
// so a quote or backslash in an argument would break the JSON.
QString taskLine(const QString& key, const QString& owner, const QString& copy, qint64 attempts) {
    return QStringLiteral(R"({"key":"%1","owner":"%2","copy":"%3","picked":"/p.png","attempts":%4})")
        .arg(key, owner, copy)
        .arg(attempts);
}

// Creates the folder first, since writeFile() does not. An empty list still gives a valid document
// with an empty task array.
QString writeQueue(const QString& dir, const QStringList& tasks) {
    QDir().mkpath(dir);
    return writeFile(dir, "queue.json", (R"({"version":1,"tasks":[)" + tasks.join(',') + "]}").toUtf8());
}

} // namespace upload_queue_files_test_impl

using namespace upload_queue_files_test_impl;

TEST_F(UploadTest, ADamagedQueueFileKeepsEveryCopyAndTheQueueIsRebuiltFromThem) {
    struct Case {
        const char* name;
        QByteArray text;
    };
    // The last two cases fail for other reasons than broken text: one goes 50 levels past the
    // nesting limit, the other is valid JSON whose "tasks" is a number.
    const std::vector<Case> cases{
        {"empty", ""},
        {"cut short", R"({"version":1,"tasks":[{"key":"0123)"},
        {"not JSON", "\x89PNG garbage"},
        {"nested too deep", QByteArray(json_input::kMaxDepth + 50, '[')},
        {"no task list", R"({"version":1,"tasks":7})"},
    };
    auto& q = imageUploadProcessor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.resetForTest();
        // Starting from no folder keeps set-aside files of earlier cases out of the count below.
        QDir(q.queueDir()).removeRecursively();
        QStringList keys;
        for (int i = 0; i < 3; ++i) {
            auto item = FileItem::fromPickedFile(pick(i));
            ASSERT_TRUE(q.addUploadFile(item));
            keys << item->fileKey;
        }
        // Four files are expected: three picture copies and queue.json.
        const auto copies = snapshot(q.queueDir());
        ASSERT_EQ(copies.size(), 4);
        // Forgets the tasks in memory but leaves the folder as it is, so restore() has only the
        // copies and the damaged text to work from.
        q.resetForTest();
        writeFile(q.queueDir(), "queue.json", c.text);

        q.restore();
        QStringList rebuilt;
        for (const auto& item : q.pendingItems())
            rebuilt << item->fileKey;
        // Both lists are sorted because only the set of keys matters; a rebuilt queue need not
        // keep the old order.
        rebuilt.sort();
        keys.sort();
        EXPECT_EQ(rebuilt, keys) << "every copy is a task again";
        for (auto it = copies.begin(); it != copies.end(); ++it) {
            // queue.json is left out, as the test itself has overwritten it since the snapshot.
            if (it.key() != "queue.json") EXPECT_EQ(readFile(q.queueDir() + "/" + it.key()), it.value());
        }
        EXPECT_EQ(QDir(q.queueDir()).entryList({"queue.json.bad-*"}).size(), 1) << "the damaged file is set aside";
        // The list is taken before the wait because finished tasks leave the queue; the pointers
        // held here still show their status.
        const auto items = q.pendingItems();
        ASSERT_TRUE(waitFor([&] {
            return std::all_of(items.begin(), items.end(),
                               [](const FileItemPtr& i) { return i->status == FileItem::STATUS_DONE; });
        }));
        for (const QString& key : keys)
            EXPECT_TRUE(object(key)) << "uploaded under the key the bill holds";
    }
}

TEST_F(UploadTest, AQueueFolderThatIsALinkIsSetAsideAndNothingItPointsAtIsReadOrDeleted) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // Named like a copy made by the queue, a 32-character key plus an extension, so rebuilding
    // tasks from the linked folder's files would pick it up.
    const QString ownName = QString(32, QLatin1Char('a')) + ".jpg";
    writeFile(outside.path(), "tax-2025.pdf", "%PDF-1.7 tax");
    writeFile(outside.path(), "photo.jpg", encoded(halves(40, 30), "JPEG"));
    writeFile(outside.path(), "notes.txt", "notes");
    writeFile(outside.path(), ownName, encoded(halves(20, 20), "JPEG"));
    // The linked folder also holds a well-formed queue whose task belongs to the signed-in user.
    // If the link were followed, that picture would be uploaded and its object would show up
    // below.
    writeQueue(outside.path(), {taskLine(QString(32, 'a'), uid, ownName, 0)});
    const auto before = snapshot(outside.path());

    auto& q = imageUploadProcessor();
    q.resetForTest();
    // QFile::link() fails if the name is taken, so the real folder has to go first.
    QDir(q.queueDir()).removeRecursively();
    ASSERT_TRUE(QFile::link(outside.path(), q.queueDir()));
    q.restore();
    // A new picture shows that the queue still works once the link is out of the way, and any
    // write through the link would change the snapshot.
    auto item = FileItem::fromPickedFile(pick(1));
    ASSERT_TRUE(q.addUploadFiles({item}));
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));

    EXPECT_FALSE(isLink(q.queueDir()));
    EXPECT_TRUE(QFileInfo(q.queueDir()).isDir());
    // The filter has to take in folders, since the entry set aside is a link to one.
    EXPECT_EQ(QDir(data->path()).entryList({"upload_queue.bad-*"}, QDir::AllEntries | QDir::System).size(), 1);
    EXPECT_EQ(q.pendingItems().size(), 0) << "no task of the linked folder is taken";
    EXPECT_FALSE(object(QString(32, 'a')));
    EXPECT_EQ(snapshot(outside.path()), before) << "the folder it pointed at is as it was";
}

TEST_F(UploadTest, ACopyThatIsALinkIsNeverUploadedAndItsTargetStays) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    // A real PNG, so that an upload through the link could succeed and be noticed; an unreadable
    // target would fail for the wrong reason.
    const QString secret = writeFile(outside.path(), "secret.png", encoded(halves(30, 30), "PNG"));
    const QByteArray secretBytes = readFile(secret);
    auto& q = imageUploadProcessor();

    // Written into the queue file before the program starts.
    q.resetForTest();
    const QString keyA = QString(32, 'b');
    writeQueue(q.queueDir(), {taskLine(keyA, uid, keyA + ".png", 0)});
    // The task is sound in every other way: valid key, current owner, matching file name. Only the
    // link can be the cause of its being dropped.
    ASSERT_TRUE(QFile::link(secret, q.queueDir() + "/" + keyA + ".png"));
    q.restore();
    EXPECT_TRUE(q.pendingCopy(keyA).isEmpty()) << "a linked copy is no task";

    // Swapped in after the picture was queued.
    auto item = FileItem::fromPickedFile(pick(2));
    ASSERT_TRUE(q.addUploadFile(item));
    // item->path is the queue's own copy, not the picked file. It is replaced before the next pass
    // opens it.
    ASSERT_TRUE(QFile::remove(item->path));
    ASSERT_TRUE(QFile::link(secret, item->path));
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_FAILED; }));
    // The task is gone for good, unlike one whose put the server refused, which stays for a later
    // try.
    EXPECT_TRUE(q.pendingItems().isEmpty());

    EXPECT_FALSE(object(keyA));
    EXPECT_FALSE(object(item->fileKey));
    EXPECT_EQ(readFile(secret), secretBytes);
}

TEST_F(UploadTest, TasksWhoseCopiesAreGoneAreDroppedWithOneLogLine) {
    auto& q = imageUploadProcessor();
    q.resetForTest();
    QStringList tasks;
    // Keys are the index in hex, padded to 32 digits: 255 becomes thirty zeros and "ff". No copies
    // are written, so all 500 tasks point at nothing.
    for (int i = 0; i < 500; ++i)
        tasks << taskLine(QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0')), uid,
                          QStringLiteral("%1.jpg").arg(i, 32, 16, QLatin1Char('0')), 0);
    writeQueue(q.queueDir(), tasks);
    // Capturing starts before restore(), which writes the line counted below.
    testenv::LogCapture log;
    q.restore();
    EXPECT_TRUE(q.pendingItems().isEmpty());
    EXPECT_EQ(log.lines().filter("copy is gone").size(), 1);
    EXPECT_EQ(queueDoc(q.queueDir())["tasks"].size(), 0u) << "the file no longer names them";
}

TEST_F(UploadTest, AttemptsStayBoundedWhateverTheQueueFileSays) {
    struct Case {
        qint64 stored;
        int after;
    };
    // One failed pass adds one to the stored number. Adding to INT_MAX would overflow, and INT_MAX
    // + 5 does not fit an int, so both must end at the limit. A negative count starts from zero,
    // so -5 becomes 1, while 3 becomes 4 as usual.
    const Case cases[] = {{INT_MAX, FileUploadProcessor::kMaxAttempts},
                          {qint64(INT_MAX) + 5, FileUploadProcessor::kMaxAttempts},
                          {-5, 1},
                          {3, 4}};
    auto& q = imageUploadProcessor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        q.resetForTest();
        QDir(q.queueDir()).removeRecursively();
        const QString key = QString(32, 'c');
        QDir().mkpath(q.queueDir());
        writeFile(q.queueDir(), key + ".png", encoded(halves(20, 20), "PNG"));
        writeQueue(q.queueDir(), {taskLine(key, uid, key + ".png", c.stored)});
        // Two refusals cover the put and the client's own second try, so exactly one attempt fails
        // and is counted.
        server->failNext({.path = "upload/put", .status = 503, .times = 2});
        q.restore();
        ASSERT_EQ(q.pendingItems().size(), 1);
        const FileItemPtr item = q.pendingItems().first();
        ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_FAILED; }));
        // The file is polled as well, because the failed status alone does not say that the new
        // count has been written.
        ASSERT_TRUE(waitFor([&] { return queueDoc(q.queueDir())["tasks"][0]["attempts"] == c.after; }))
            << queueDoc(q.queueDir()).dump();
        EXPECT_TRUE(QFile::exists(q.queueDir() + "/" + key + ".png")) << "a failed upload keeps its copy";
    }
}

TEST_F(UploadTest, CompressedCopiesArePrivateToTheDataFolderAndLeftoversGoAtStart) {
    auto& q = imageUploadProcessor();
    q.resetForTest();
    const QString tmp = data->path() + "/tmp";
    QDir().mkpath(tmp);
    // Stands for a compressed file that an earlier run had no chance to delete; restore() has to
    // remove it.
    const QString leftover = writeFile(tmp, "upload_1234.jpg", "left by a kill");
    QString seen;
    QFile::Permissions mode;
    // Reports success without sending anything. Path and permissions are recorded here because the
    // temporary file exists only while the put runs.
    QiniuFileUploader::setPutForTest(
        [&](FileItemPtr item, QString, std::function<void(double)>) -> QCoro::Task<QiniuFileUploader::Outcome> {
            seen = item->path;
            mode = QFileInfo(item->path).permissions();
            co_return QiniuFileUploader::Outcome{true, 200, {}};
        });
    q.restore();
    EXPECT_FALSE(QFile::exists(leftover));
    auto item = FileItem::fromPickedFile(pick(3));
    ASSERT_TRUE(q.addUploadFiles({item}));
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));
    EXPECT_EQ(QFileInfo(seen).absolutePath(), QFileInfo(tmp).absoluteFilePath());
    // Clears the owner's read and write bits, which Qt reports under both Owner and User, and
    // expects nothing to remain. Mode 0600 passes; 0644 would leave the read bits of group and
    // others.
    EXPECT_EQ(mode &
                  ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFile::Permissions{})
        << "readable by its owner alone";
    EXPECT_FALSE(QFile::exists(seen)) << "gone after the upload";
}

TEST_F(UploadTest, WithoutATemporaryFolderTheCopyStaysAndALaterTryUploadsIt) {
    auto& q = imageUploadProcessor();
    // No folder can be created under /proc, not even by root, so compression has nowhere to write
    // and the upload fails before any put.
    ImageFileProcess::setTempFolderForTest("/proc/zelvo-no-folder");
    auto item = FileItem::fromPickedFile(pick(4));
    ASSERT_TRUE(q.addUploadFiles({item}));
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_FAILED; }));
    EXPECT_TRUE(QFile::exists(q.pendingCopy(item->fileKey))) << "the copy waits for the next try";
    ImageFileProcess::setTempFolderForTest({});
    q.retryFailed();
    ASSERT_TRUE(waitFor([&] { return item->status == FileItem::STATUS_DONE; }));
    EXPECT_TRUE(object(item->fileKey));
}

// The queue file as the program writes it and the same tasks in other JSON forms load alike: the
// same tasks kept, the same ones dropped, the same file written back.
TEST_F(UploadTest, AQueueFileLoadsAlikeInTheFormItIsWrittenInAndInAnyOtherJsonForm) {
    // Tasks a and b get copies on disk, "gone" gets none, and "not-a-key" has an invalid key. Each
    // form must therefore keep two tasks and drop two, for different reasons.
    const QString a(32, 'a'), b(32, 'b'), gone(32, 'd');
    auto task = [](const QString& key, const QString& copy, const QString& picked, int attempts) {
        // The owner is not the signed-in user, so restored tasks stay pending and no upload
        // changes their attempts during the checks.
        return QStringLiteral(R"({"key":"%1","owner":"someone else","copy":"%2","picked":"%3","attempts":%4})")
            .arg(key, copy, picked)
            .arg(attempts);
    };
    const QStringList written{task(a, a + ".png", QString::fromUtf8("/Bilder/Kassenbon é 票.png"), 2),
                              task(b, b + ".png", "/b.png", 0), task(gone, gone + ".png", "/g.png", 1),
                              task("not-a-key", "x.png", "/x.png", 0)};
    QString spaced = "{\n  \"version\": 1,\n  \"tasks\": [\n    " + written.join(",\n    ") + "\n  ]\n}\n";
    // Touches only the separators after field names, since no value here contains a quote followed
    // by a colon.
    spaced.replace("\":", "\" : ");
    QString reordered = R"({"tasks":[)" + written.join(',') + R"(],"version":1})";
    // Puts an unknown field in front of each key, on top of having the version after the tasks.
    reordered.replace(R"({"key":)", R"({"note":"x","key":)");
    QString escaped = R"({"version":1,"tasks":[)" + written.join(',') + "]}";
    escaped.replace(QString::fromUtf8("é 票"), R"(\u00e9 \u7968)").replace("/b.png", R"(\/b.png)");
    QString otherVersion = R"({"version":2,"tasks":[)" + written.join(',') + "]}";
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {{"as written", R"({"version":1,"tasks":[)" + written.join(',') + "]}"},
                          {"spaced", spaced},
                          {"reordered, with a field more", reordered},
                          {"escaped", escaped},
                          {"another version", otherVersion}};
    auto& q = imageUploadProcessor();
    std::optional<nlohmann::json> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.resetForTest();
        QDir(q.queueDir()).removeRecursively();
        QDir().mkpath(q.queueDir());
        for (const QString& key : {a, b})
            writeFile(q.queueDir(), key + ".png", encoded(halves(8, 8), "PNG"));
        writeFile(q.queueDir(), "queue.json", c.text.toUtf8());
        testenv::LogCapture log;
        q.restore();
        QStringList keys, picked;
        for (const FileItemPtr& item : q.pendingItems()) {
            keys << item->fileKey;
            picked << item->imagePath;
        }
        // Compared unsorted: the order of the queue file has to survive loading.
        EXPECT_EQ(keys, (QStringList{a, b}));
        EXPECT_EQ(picked, (QStringList{QString::fromUtf8("/Bilder/Kassenbon é 票.png"), "/b.png"}));
        EXPECT_EQ(log.lines().filter("copy is gone").size(), 1);
        EXPECT_EQ(log.lines().filter("bad fields").size(), 1);
        const nlohmann::json doc = queueDoc(q.queueDir());
        ASSERT_EQ(doc["tasks"].size(), 2u) << doc.dump();
        EXPECT_EQ(doc["tasks"][0]["attempts"], 2);
        // The first form's rewritten file is the yardstick for the others, so the comparison
        // starts to tell something from the second case on.
        if (!first) first = doc;
        EXPECT_EQ(doc, *first);
    }
}
