#include "network_fixture.h"
#include "utils/time_gates.h"

#include "bean/user.h"
#include "bean/user_log.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/object_storage/object_storage_client.h"
#include "core/server_host_config.h"
#include "core/upload/file_upload_processor.h"
#include "database/db_provider.h"
#include "database/user_log_dao.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"
#include "ui/account/avatar/avatar_change_logic.h"
#include "ui/parts/imagecrop/image_crop_logic.h"
#include "utils/app_paths.h"
#include "utils/clock.h"
#include "utils/record_ids.h"
#include "utils/ui_hooks.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <sys/stat.h>

namespace object_storage_test_impl {

// A file of n bytes with a pattern, in the test's folder.
QString writeFile(const QString& dir, const QString& name, const QByteArray& bytes) {
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // The QFile goes out of scope on return, which flushes and closes it, so the caller can read
    // the file at once.
    return path;
}

// With i * 131 alone the bytes would repeat every 256. The second term shifts each block of 4096
// by one more: byte 0 is 0 and byte 4096 is 1.
QByteArray pattern(qint64 n) {
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char((i * 131 + i / 4096) & 0xff);
    return b;
}

QByteArray pngBytes(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return out;
}

// A plain GET on the stand-in: status and body.
std::pair<int, QByteArray> get(const QString& url) {
    // Uses its own manager instead of the shared client, so these reads do not disturb the request
    // layer under test. The local loop blocks until the reply has finished; without an HTTP answer
    // the status is 0.
    QNetworkAccessManager nam;
    QNetworkReply* r = nam.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = r->readAll();
    r->deleteLater();
    return {status, body};
}

class ObjectStorageTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        base = QString::fromStdString(server->baseUrl());
        uid = signIn();
    }
    // AccountManager is shared by the whole process, so a user set with onPreLogin would otherwise
    // still be there in the next test.
    void TearDown() override {
        AccountManager::instance().resetForTest();
        NetworkTest::TearDown();
    }
    // An upload token as the server issues it.
    QString uploadToken(int kind) {
        // Writes the record directly into the store instead of asking the token route, which lets
        // a test choose the kind. In these tests 2 is a picture and 3 an import, and the token
        // expires after 3600 seconds.
        standin::Record t;
        t.id = standin::Store::randomHex(16);
        t.owner = uid.toStdString();
        t.body = standin::Json{{"kind", kind}, {"location", ""}, {"expires", standin::nowSeconds() + 3600}};
        // The server works on the same store, so the mutex is held while the record is written.
        std::lock_guard lock(server->store().mutex());
        standin::putRecord(server->store(), "uploadtoken", t);
        return QString::fromStdString(t.id);
    }
    // No value means that nothing is stored under the key, which is how the tests check that a
    // refused put left no object.
    std::optional<std::string> object(const QString& key) {
        std::lock_guard lock(server->store().mutex());
        return standin::getObject(server->store(), key.toStdString());
    }
    // Waits for the coroutine to finish, so the client and the options, both locals, outlive the
    // whole put.
    ObjectStorageClient::PutResult put(const QString& file, const QString& tok, const QString& key, int part = 4) {
        ObjectStorageClient client(base);
        ObjectStorageClient::PutOptions o;
        o.key = key;
        o.partSizeMiB = part;
        return QCoro::waitFor(client.put(file, tok, o));
    }

    // Its own settings: the avatar's tip gate must not stay stamped from an earlier test.
    testenv::ScopedDataDir data;
    QTemporaryDir tmp;
    QString base;
    QString uid;
};

} // namespace object_storage_test_impl

using namespace object_storage_test_impl;

TEST_F(ObjectStorageTest, ASmallFileGoesInOneRequestAndIsServedWithTheStyle) {
    const QByteArray png = pngBytes(64, 64);
    const QString file = writeFile(tmp.path(), "a.png", png);
    const QString key = functions::_generateUploadFileKey();
    const auto r = put(file, uploadToken(2), key);
    ASSERT_EQ(r.key, key) << r.error.toStdString();
    // A file of this size goes up in a single request, without the part and completion calls of
    // larger files.
    EXPECT_EQ(r.requests, 1);
    EXPECT_EQ(object(key), png.toStdString());
    // The token travels in the header, never in the address.
    const auto sent = server->lastRequest("upload/put");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->query.count("token"), 0u);

    // The suffix after the key selects a style. The styled answer only has to decode as a picture,
    // the bare key must return the original bytes, and an unknown style is a 404.
    const auto [status, body] = get(base + "img/" + key + "!zelvowebp");
    EXPECT_EQ(status, 200);
    EXPECT_FALSE(QImage::fromData(body).isNull());
    EXPECT_EQ(get(base + "img/" + key).second, png);
    EXPECT_EQ(get(base + "img/" + key + "!other").first, 404);
    EXPECT_NE(get(base + "img/x/../../" + key).first, 200);
}

TEST_F(ObjectStorageTest, OnlyARegularFileIsReadAndNothingIsSentForAnother) {
    const QString pipe = tmp.filePath(QStringLiteral("pipe"));
    // Opening a pipe that nobody writes to can block, and /dev/zero has no end, so reading either
    // could hang the test. The link has a picture's name, so the refusal cannot rest on the
    // extension. The folder in the loop is the third kind.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = tmp.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString big = writeFile(tmp.path(), "big.png", QByteArray(2048, 'x'));
    for (const QString& file : {pipe, zero, tmp.path()}) {
        const auto r = put(file, uploadToken(2), functions::_generateUploadFileKey());
        EXPECT_FALSE(r.key) << file.toStdString();
        EXPECT_EQ(r.error, QStringLiteral("not a regular file")) << file.toStdString();
        EXPECT_EQ(r.requests, 0) << file.toStdString();
    }
    ObjectStorageClient client(base);
    ObjectStorageClient::PutOptions o;
    o.key = functions::_generateUploadFileKey();
    // The file has 2048 bytes, twice this limit, and is refused before a request is made.
    o.maxBytes = 1024;
    const auto r = QCoro::waitFor(client.put(big, uploadToken(2), o));
    EXPECT_EQ(r.error, QStringLiteral("the file is too large"));
    EXPECT_EQ(r.requests, 0);
}

TEST_F(ObjectStorageTest, TheStandInChecksTheTokenOnEveryPut) {
    const QString file = writeFile(tmp.path(), "a.bin", pattern(1000));
    const QString key = functions::_generateUploadFileKey();
    struct Case {
        const char* name;
        QString token;
        QString key;
    } cases[] = {
        {"unknown", QStringLiteral("0123456789abcdef0123456789abcdef"), key},
        {"empty", QString(), key},
        {"import token for a picture", uploadToken(3), key},
        {"picture token for an import key", uploadToken(2), "importfile/" + key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = put(file, c.token, c.key);
        EXPECT_FALSE(r.key);
        EXPECT_EQ(r.requests, 1) << "a refusal is not tried again";
        EXPECT_FALSE(object(c.key));
    }
    // An expired token.
    const QString old = uploadToken(2);
    // 3601 seconds ahead is one second past the token's lifetime of 3600.
    server->setClockMs(standin::nowMs() + 3601 * 1000LL);
    EXPECT_FALSE(put(file, old, key).key);
    server->setClockMs(std::nullopt);
    // The same token works once the server's clock is back, so the refusal came from the time
    // alone and did not use the token up.
    EXPECT_TRUE(put(file, old, key).key);
    // Keys that could name a path are refused by the client itself.
    for (const QString& bad : {QString("../x"), QString("ABC"), key + "/x"})
        EXPECT_FALSE(ObjectStorageClient::isValidKey(bad)) << bad.toStdString();
}

TEST_F(ObjectStorageTest, LargeFilesGoInPartsAndFailuresAreRetriedFiveTimes) {
    // Nine MiB and five bytes in parts of four MiB make three parts: 4 MiB, 4 MiB, and 1 MiB with
    // the five bytes left over.
    const QByteArray bytes = pattern(9 * ObjectStorageClient::kMiB + 5);
    const QString file = writeFile(tmp.path(), "big.bin", bytes);
    const QString tok = uploadToken(2);
    const QString key = functions::_generateUploadFileKey();
    // Two of the part requests fail and are repeated, which gives the extra two in the count
    // below.
    server->failNext({.path = "upload/part", .status = 503, .times = 2});
    const auto r = put(file, tok, key);
    ASSERT_EQ(r.key, key) << r.error.toStdString();
    EXPECT_EQ(r.requests, 3 + 2 + 1) << "three parts, two retries, the completion";
    EXPECT_EQ(object(key), bytes.toStdString());

    // Six failures in a row: the first try and five retries, then the put fails.
    const QString key2 = functions::_generateUploadFileKey();
    // Six matches the first try plus five retries. With five failures the last retry would get
    // through.
    server->failNext({.path = "upload/put", .status = 500, .times = 6});
    const QString small = writeFile(tmp.path(), "s.bin", pattern(10));
    const auto f = put(small, tok, key2);
    EXPECT_FALSE(f.key);
    EXPECT_EQ(f.requests, 6);
    EXPECT_FALSE(object(key2));
}

TEST_F(ObjectStorageTest, RandomAvatarsAreDrawnForEveryNumberInRange) {
    // The first number, one in the middle and the last one that is served.
    for (int n : {1, 377, 748}) {
        const auto [status, body] = get(base + QString("res/avatar/randv1_%1.png").arg(n));
        EXPECT_EQ(status, 200) << n;
        EXPECT_EQ(QImage::fromData(body).size(), QSize(256, 256)) << n;
    }
    // The numbers just outside the range, a leading zero and another extension are all unknown to
    // the route.
    for (const char* bad : {"randv1_0.png", "randv1_749.png", "randv1_01.png", "randv1_5.jpg"})
        EXPECT_EQ(get(base + "res/avatar/" + bad).first, 404) << bad;
    // Both start values lie outside what is drawn, so the first draw replaces them. With 748
    // equally likely numbers, 20,000 draws miss a given end with a chance of about e to the power
    // of -27, so expecting both ends is dependable.
    int lo = 1000, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const int n = RandomAvatarGenerator::getRandomImageKey();
        lo = std::min(lo, n);
        hi = std::max(hi, n);
    }
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, RandomAvatarGenerator::kCount);
    // The host is escaped because its dots would otherwise match any character. The number pattern
    // allows one to three digits without a leading zero.
    static const QRegularExpression url("^" + QRegularExpression::escape(ServerHostConfig::getResHost()) +
                                        "avatar/randv1_[1-9][0-9]{0,2}\\.png$");
    EXPECT_TRUE(url.match(RandomAvatarGenerator::getRandomAvatarUrl()).hasMatch());
}

namespace object_storage_test_impl {

// Stands in for the dialogs of the avatar control. A test sets the answers before a call and reads
// the counters after it; pickAnswer and cropAnswer are empty by default, which means the user
// cancelled.
struct FakeAvatarView : IAvatarChangeView {
    QString shown;
    bool folded = false;
    int confirms = 0, tips = 0, picks = 0, crops = 0;
    bool confirmAnswer = true;
    std::optional<QString> pickAnswer, cropAnswer;
    QStringList toasts;
    void showAvatar(const QString& url, bool f) override {
        shown = url;
        folded = f;
    }
    QCoro::Task<bool> confirmRandom() override {
        ++confirms;
        const bool answer = confirmAnswer;
        co_return answer;
    }
    QCoro::Task<bool> showUploadTips() override {
        ++tips;
        co_return true;
    }
    QCoro::Task<std::optional<QString>> pickImage() override {
        ++picks;
        // A copy: the member itself must not be moved from.
        const std::optional<QString> answer = pickAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> cropImage(const QString&) override {
        ++crops;
        const std::optional<QString> answer = cropAnswer;
        co_return answer;
    }
    void toast(const QString& t) override { toasts << t; }
    void onNoImagePermission(const QString& e) override { toasts << "no permission: " + e; }
};

} // namespace object_storage_test_impl

TEST_F(ObjectStorageTest, ARandomAvatarIsReportedAtOnceAndAskedForOnce) {
    FakeAvatarView view;
    QStringList changes;
    // There is no avatar in the options, so start() draws one and reports it, and the tap that
    // follows adds the second change.
    AvatarChangeLogic fresh(&view, {.onChanged = [&](const QString& u) { changes << u; }});
    fresh.start();
    ASSERT_EQ(changes.size(), 1) << "a control without an avatar reports one at once";
    EXPECT_TRUE(changes[0].contains("avatar/randv1_"));
    fresh.onAvatarTap(); // the sign-up form: a tap draws again without a question
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(view.confirms, 0);

    changes.clear();
    view.confirmAnswer = false;
    // This control already has an avatar, so start() reports nothing and only shows it folded. The
    // first tap unfolds it instead of drawing a new one.
    AvatarChangeLogic profile(&view, {.avatar = QString("https://x/a.png"),
                                      .showActions = true,
                                      .foldable = true,
                                      .confirmRandom = true,
                                      .onChanged = [&](const QString& u) { changes << u; }});
    profile.start();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(view.folded);
    profile.onAvatarTap();
    EXPECT_FALSE(view.folded);
    QCoro::waitFor(profile.randomAvatar());
    EXPECT_EQ(view.confirms, 1);
    EXPECT_TRUE(changes.isEmpty()) << "cancelled";
    // confirmAnswer is still false, but the question is not put again, so this call goes through
    // and reports a change.
    QCoro::waitFor(profile.randomAvatar());
    EXPECT_EQ(view.confirms, 1) << "asked once per control";
    EXPECT_EQ(changes.size(), 1);
}

TEST_F(ObjectStorageTest, UploadCropsPutsAndReportsThePublicAddress) {
    auto user = std::make_shared<User>();
    user->id = uid;
    // The upload needs a logged-in user with a token the server knows, since it asks for an upload
    // token, and the policy sheet is remembered per user.
    AccountManager::instance().onPreLogin(user, token);
    // A fixed time keeps the wait for the policy sheet exact, so that the test can step just past
    // it later.
    Clock::setFixedMs(1'700'000'000'000);
    FakeAvatarView view;
    QStringList changes;
    AvatarChangeLogic logic(
        &view, {.avatar = QString("old"), .showActions = true, .onChanged = [&](const QString& u) { changes << u; }},
        {.put = [this](QString file, QString tok, QString key) -> QCoro::Task<std::optional<QString>> {
            ObjectStorageClient client(base);
            ObjectStorageClient::PutOptions o;
            o.key = key;
            const ObjectStorageClient::PutResult r = co_await client.put(file, tok, o);
            co_return r.key;
        }});
    logic.start();
    const QString picked = writeFile(tmp.path(), "picked.png", pngBytes(900, 700));
    const QString cropped = writeFile(tmp.path(), "cropped.jpg", pngBytes(640, 640));
    view.pickAnswer = picked;
    view.cropAnswer = cropped;
    QCoro::waitFor(logic.upload());
    EXPECT_EQ(view.tips, 1);
    ASSERT_EQ(changes.size(), 1);
    // Splits the address into host, 32-digit key and style suffix. The key from the second group
    // is then looked up in the store to prove that the reported address belongs to the uploaded
    // object.
    static const QRegularExpression shape("^(.*)([0-9a-f]{32})!zelvowebp$");
    const auto m = shape.match(changes[0]);
    ASSERT_TRUE(m.hasMatch()) << changes[0].toStdString();
    EXPECT_EQ(m.captured(1), ApiConfigs::getPublicImageHost());
    EXPECT_TRUE(object(m.captured(2)));
    EXPECT_EQ(view.toasts, QStringList{"上传头像..."});
    EXPECT_FALSE(QFile::exists(cropped)) << "the cropped file is removed";
    // The token request carries 2 in "dt", the picture kind; a missing field is compared as empty
    // text and fails.
    EXPECT_EQ(server->lastRequest("common/uploadtoken")->field("dt")
                  ? *server->lastRequest("common/uploadtoken")->field("dt")
                  : "",
              "2");

    // The policy sheet waits 864,000,000 ms for this user; a cancelled crop changes nothing.
    view.cropAnswer.reset();
    server->clearRequests();
    QCoro::waitFor(logic.upload());
    EXPECT_EQ(view.tips, 1);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(server->lastRequest("common/uploadtoken"));
    // One millisecond past the interval, so the sheet is due again. The crop is still cancelled,
    // so only the tip counter moves.
    Clock::advanceMs(gates::uploadTips.intervalMs + 1);
    QCoro::waitFor(logic.upload());
    EXPECT_EQ(view.tips, 2);

    // A refused token leaves the avatar as it was and still removes the crop.
    const QString cropped2 = writeFile(tmp.path(), "cropped2.jpg", pngBytes(640, 640));
    view.cropAnswer = cropped2;
    // The request itself succeeds and the refusal sits in the envelope's code.
    server->failNext({.path = "common/uploadtoken", .ec = 500, .em = "no"});
    QCoro::waitFor(logic.upload());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_FALSE(QFile::exists(cropped2));
    // The fixture's TearDown does not call Clock::reset, so without this line the fixed time would
    // carry over into later tests.
    Clock::reset();
}

TEST_F(ObjectStorageTest, TheAvatarIsStoredOnlyAfterTheUpdateWasAccepted) {
    testenv::ScopedDataDir dir;
    // Closes a database that may be open on an earlier folder, so that the log entries checked
    // below go to the new one.
    DBProvider::db().close();
    auto user = std::make_shared<User>();
    user->id = uid;
    user->avatar = QString("https://x/old.png");
    AccountManager::instance().onPreLogin(user, token);
    QStringList sent;
    int answer = 8888;
    // Takes the place of the server's update call and returns whatever answer holds at that
    // moment, so the test can go from refusal to success by assigning 200.
    auto update = [&](QString u, QString avatar) -> QCoro::Task<int> {
        sent << u + ":" + avatar;
        co_return answer;
    };
    auto logs = [] { return UserLogDao().listAll({}, {}, {}); };

    // The new address equals the stored one, so the result is false and the update is not called.
    EXPECT_FALSE(QCoro::waitFor(AvatarSaveLogic::savePendingAvatar(QString("https://x/old.png"), update)));
    EXPECT_TRUE(sent.isEmpty()) << "the same avatar sends nothing";

    EXPECT_FALSE(QCoro::waitFor(AvatarSaveLogic::savePendingAvatar(QString("https://x/new.png"), update)));
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(AccountManager::instance().user()->avatar, "https://x/old.png") << "refused: the old avatar stays";
    EXPECT_TRUE(logs().isEmpty());

    answer = 200;
    // Only now do the two lasting effects appear together: the account's avatar is replaced and
    // one log entry with the old and the new address is written.
    EXPECT_TRUE(QCoro::waitFor(AvatarSaveLogic::savePendingAvatar(QString("https://x/new.png"), update)));
    EXPECT_EQ(AccountManager::instance().user()->avatar, "https://x/new.png");
    const auto entries = logs();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].tag, "ChangeAvatar");
    EXPECT_EQ(entries[0].message, "old=https://x/old.png\r\nhttps://x/new.png");
    // Closed before dir goes out of scope, so the database does not stay open on a folder that
    // belongs to this test.
    DBProvider::db().close();
}

TEST(ImageCrop, TheFrameKeepsTheRatioAndTheResultIs640Square) {
    // A margin of 24 leaves 752 by 552. Ratio 1 takes the smaller side, 552, and centring gives x
    // = (800 - 552) / 2 = 124 and y = 24.
    const QRectF frame = ImageCropLogic::frameIn(QSizeF(800, 600), 1.0, 24);
    EXPECT_EQ(frame, QRectF(124, 24, 552, 552));
    // Here the width is the limit: 1200 - 48 = 1152, and 1152 * 435 / 1080 = 464 fits into the 552
    // available.
    const QRectF cover = ImageCropLogic::frameIn(QSizeF(1200, 600), 1080.0 / 435, 24);
    EXPECT_NEAR(cover.width() / cover.height(), 1080.0 / 435, 1e-9);
    // The picture opens whole: fitted, not zoomed to cover the frame.
    const QRectF shown = ImageCropLogic::pictureIn(QSizeF(800, 600), QSize(1600, 900), 1.0, {});
    EXPECT_EQ(shown, QRectF(0, 75, 800, 450));
    // The frame reaches from y = 24 to 576 but the picture only from 75 to 525, so a plain mapping
    // would run past the image at the top and bottom. The result has to stay square and lie inside
    // the image.
    const QRect crop = ImageCropLogic::cropRect(frame, shown, QSize(1600, 900), 1.0);
    EXPECT_EQ(crop.width(), crop.height());
    EXPECT_TRUE(QRect(0, 0, 1600, 900).contains(crop));

    QImage img(1600, 900, QImage::Format_RGB32);
    img.fill(Qt::red);
    const auto file = ImageCropLogic::cropToFile(img, crop, {.minWidth = 640, .minHeight = 640});
    ASSERT_TRUE(file.path) << file.error.toStdString();
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(QImage(*file.path).size(), QSize(640, 640));
    EXPECT_EQ(QFileInfo(*file.path).absolutePath(), QFileInfo(AppPaths::privateTempDir()).absoluteFilePath())
        << "inside the data folder, never the shared temporary folder";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*file.path).constData(), &st), 0);
    // The mask keeps the permission bits: only the owner may read and write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Called directly here in place of a new start of the program.
    ImageFileProcess::clearLeftovers();
    EXPECT_FALSE(QFileInfo::exists(*file.path)) << "a leftover crop goes at the next start";

    ImageCropLogic guard;
    // The first request is taken at 1000, the one at 1499 is refused, and the one at 2000 passes,
    // being a full second after the last accepted request.
    Clock::setFixedMs(1000);
    EXPECT_TRUE(guard.acceptCropRequest());
    Clock::advanceMs(499);
    EXPECT_FALSE(guard.acceptCropRequest()) << "two taps within 500 ms start one crop";
    Clock::advanceMs(501);
    EXPECT_TRUE(guard.acceptCropRequest());
    // This test has no fixture that would restore the clock for it.
    Clock::reset();
}
