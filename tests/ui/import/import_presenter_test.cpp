/*
 * Tests the presenters behind the import page and the import preview without widgets or a network.
 * Each presenter gets a fake view that records calls and a set of coroutines that play the
 * requests. An upload runs through token, upload and submission and ends in a preview; an answer
 * to the preview is sent, its categories are saved and, after a confirmation, a refresh follows.
 * Failures are switched on in the fakes, and delayed steps let a test destroy the presenter while
 * a request is open.
 */
#include "bean/api_results.h"
#include "bean/import_pack.h"
#include "support/test_env.h"
#include "ui/import/import_presenter.h"
#include "ui/import/import_preview_presenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sys/stat.h>

namespace import_presenter_test {

// Keeps toasts and previews in order, so a test can compare whole lists and notice an extra call
// as well as a missing one. A preview may arrive without a pack.
struct FakeImportView : IImportView {
    QStringList toasts;
    int rebuilds = 0, repeats = 0;
    QList<std::optional<ImportPack>> previews;
    void rebuild() override { ++rebuilds; }
    void toast(const QString& t) override { toasts << t; }
    void openPreview(const std::optional<ImportPack>& p) override { previews << p; }
    void showRepeatTips() override { ++repeats; }
};

struct Sent {
    qint64 bookId = -99;
    qint64 accountId = -99;
    QString fileName;
    QString key;
};

ImportPlatform platform(qint64 id) {
    ImportPlatform p;
    p.id = id;
    p.name = QStringLiteral("P%1").arg(id);
    return p;
}

APIResult ok(QVariant data) { return APIResult(std::move(data), 200); }

// Plays the server for one or more uploads. Some members are switches set before the run, the
// others records read after it. The functions from steps() refer to this object, so it must
// outlive their use.
struct Fakes {
    APIResult token = ok(QStringLiteral("tok"));
    bool uploadOk = true;
    // 0 pack, 1 refused, 2 repeated (the nested 8001), 3 a success whose pack cannot be read
    int answer = 0;
    QList<Sent> sent;
    int tokens = 0, uploads = 0;
    ImportPresenter::Steps steps() {
        ImportPresenter::Steps s;
        s.uploadToken = [this](const QString&) -> QCoro::Task<APIResult> {
            ++tokens;
            APIResult copy = token; // co_return would move a member
            co_return copy;
        };
        s.upload = [this](const QString&, const QString& key, const QString&,
                          std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
            ++uploads;
            if (!uploadOk) co_return std::nullopt;
            // Progress is reported before the answer, so the presenter's callback runs while it is
            // still waiting for the upload.
            progress(0.5);
            progress(1.0);
            co_return key;
        };
        s.submit = [this](const QString&, qint64 bookId, const QString& key, const QString& fileName, qint64,
                          qint64 accountId, std::function<void(const QString&)> onRepeat) -> QCoro::Task<APIResult> {
            sent << Sent{bookId, accountId, fileName, key};
            if (answer == 2) {
                // A repeat is announced through the callback before the answer, and the answer
                // itself carries no pack.
                onRepeat(QStringLiteral("imported before"));
                co_return APIResult(QVariant(), 8888);
            }
            if (answer == 1) co_return APIResult(QVariant(), 400);
            // The code says success but the data is text, so no pack can be read from it.
            if (answer == 3) co_return ok(QStringLiteral("no pack"));
            ImportPack p;
            p.id = 5;
            co_return ok(QVariant::fromValue(p));
        };
        return s;
    }
};

} // namespace import_presenter_test

using namespace import_presenter_test;

// Runs each test inside a temporary folder that holds small files, so relative names such as
// exported.csv work.
class ImportPresenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        _cwd = QDir::currentPath();
        QDir::setCurrent(files.path());
        for (const char* name : {"exported.csv", "x/y/z.csv", "a.csv"}) {
            // For x/y/z.csv this makes the folders x and x/y first; x alone is later picked in
            // place of a file.
            QDir().mkpath(QFileInfo(QString::fromLatin1(name)).path());
            QFile f(QString::fromLatin1(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("date,amount\n");
        }
    }
    // The working folder belongs to the whole process and has to be put back before the temporary
    // folder is removed with the fixture.
    void TearDown() override { QDir::setCurrent(_cwd); }
    QString file(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    testenv::ScopedDataDir dataDir;
    QTemporaryDir files; // the picked files, and the working folder
    FakeImportView view;
    Fakes fakes;

private:
    QString _cwd;
};

TEST_F(ImportPresenterTest, ANewFileClearsThePlatformAndStartAsksForOne) {
    ImportPresenter p(&view, fakes.steps());
    p.setFile(QStringLiteral("/tmp/a.csv"));
    p.setPlatform(platform(1));
    // Choosing another file drops the platform, which is why the tests call setFile() first and
    // setPlatform() after it.
    p.setFile(QStringLiteral("/tmp/b.csv"));
    EXPECT_FALSE(p.platform());
    QCoro::waitFor(p._uploadFile());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("请选择导入来源")});
    EXPECT_EQ(fakes.tokens, 0);
    EXPECT_FALSE(p.busy());
}

TEST_F(ImportPresenterTest, TheAccountRowFollowsPlatformAndAssetSwitch) {
    ImportPresenter p(&view, fakes.steps());
    p.setFile(QStringLiteral("/tmp/a.csv"));
    // The row needs both the asset switch and a platform that has an account: 66 and 102 have one,
    // 1 has none.
    p.setAssetSwitchForTest(false);
    p.setPlatform(platform(66));
    EXPECT_FALSE(p._enableAssetEntry()) << "assets off";
    p.setAssetSwitchForTest(true);
    EXPECT_TRUE(p._enableAssetEntry());
    EXPECT_EQ(p.accountSubType(), 13);
    Asset a(QStringLiteral("u1"));
    a.id = 9;
    // The account is chosen under platform 66 and dropped by the change to 102, while the sub type
    // moves from 13 to 14.
    p.setAccount(a);
    p.setPlatform(platform(102));
    EXPECT_FALSE(p.account()) << "another platform clears the account";
    EXPECT_EQ(p.accountSubType(), 14);
    p.setPlatform(platform(1));
    EXPECT_FALSE(p._enableAssetEntry());
}

TEST_F(ImportPresenterTest, ASubmissionSendsTheChoicesAndOpensThePreview) {
    ImportPresenter p(&view, fakes.steps());
    p.setFile(QStringLiteral("exported.csv"));
    p.setPlatform(platform(1));
    // waitFor() runs the event loop until the coroutine ends, so the whole chain is over when the
    // checks start.
    QCoro::waitFor(p._uploadFile());
    ASSERT_EQ(fakes.sent.size(), 1);
    EXPECT_EQ(fakes.sent[0].bookId, -1) << "no book chosen";
    EXPECT_LE(fakes.sent[0].accountId, 0);
    EXPECT_EQ(fakes.sent[0].fileName, QStringLiteral("exported.csv")) << "a path without / is sent whole";
    // The presenter makes the key from a fixed prefix and 32 lowercase hex digits; the file's own
    // name is no part of it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^importfile/[0-9a-f]{32}$")).match(fakes.sent[0].key).hasMatch());
    EXPECT_EQ(view.toasts, QStringList{QStringLiteral("上传成功，正在处理中...")});
    ASSERT_EQ(view.previews.size(), 1);
    EXPECT_EQ(view.previews[0]->id, 5);
    // A successful submission clears the file and the platform, so both are chosen again for the
    // second upload.
    EXPECT_FALSE(p.file());
    EXPECT_FALSE(p.platform());
    EXPECT_FALSE(p.busy());

    Book b;
    b.bookid = 12;
    p.setBook(b);
    p.setFile(QStringLiteral("x/y/z.csv"));
    p.setPlatform(platform(1));
    QCoro::waitFor(p._uploadFile());
    ASSERT_EQ(fakes.sent.size(), 2);
    EXPECT_EQ(fakes.sent[1].bookId, 12) << "the book stays for the next file";
    EXPECT_EQ(fakes.sent[1].fileName, QStringLiteral("z.csv"));
    EXPECT_NE(fakes.sent[1].key, fakes.sent[0].key) << "a new key for every attempt";
}

TEST_F(ImportPresenterTest, FailuresKeepTheChoicesAndClearBusy) {
    const QString failed = QStringLiteral("Upload failed, please exit the page and try again");
    // Each case breaks one step and names the outcome: the exact toasts, whether the file stays
    // chosen and how often the repeat tip shows.
    struct Case {
        const char* name;
        std::function<void(Fakes&)> set;
        QStringList toasts;
        bool fileKept;
        int repeats;
    };
    // A failure up to the upload shows just the failure text. Once the upload has worked, the
    // processing toast is already there: a refused submission adds no toast, an unreadable pack
    // adds the failure text, and a repeat clears the file and shows the tip instead.
    const QList<Case> cases = {
        {"refused token", [](Fakes& f) { f.token = APIResult(QVariant(), 500); }, {failed}, true, 0},
        {"failed upload", [](Fakes& f) { f.uploadOk = false; }, {failed}, true, 0},
        {"refused submission", [](Fakes& f) { f.answer = 1; }, {QStringLiteral("上传成功，正在处理中...")}, true, 0},
        {"imported before", [](Fakes& f) { f.answer = 2; }, {QStringLiteral("上传成功，正在处理中...")}, false, 1},
        {"unreadable pack",
         [](Fakes& f) { f.answer = 3; },
         {QStringLiteral("上传成功，正在处理中..."), failed},
         true,
         0},
    };
    for (const Case& c : cases) {
        FakeImportView v;
        Fakes f;
        c.set(f);
        ImportPresenter p(&v, f.steps());
        p.setFile(file("a.csv"));
        p.setPlatform(platform(1));
        QCoro::waitFor(p._uploadFile());
        EXPECT_EQ(v.toasts, c.toasts) << c.name;
        EXPECT_EQ(bool(p.file()), c.fileKept) << c.name;
        EXPECT_EQ(v.repeats, c.repeats) << c.name;
        EXPECT_TRUE(v.previews.isEmpty()) << c.name;
        EXPECT_FALSE(p.busy()) << c.name;
        // The platform stays even in the repeat case, where the file does not.
        EXPECT_TRUE(p.platform()) << c.name;
    }
}

namespace import_presenter_test {

struct FakePreviewView : IImportPreviewView {
    QStringList warnings;
    int successes = 0, closes = 0;
    void rebuild() override {}
    void showWarning(const QString& m) override { warnings << m; }
    void showSuccess() override { ++successes; }
    void closePage() override { ++closes; }
};

ImportPack packWith(int accounts, int spendCates, int incomeCates) {
    ImportPack p;
    p.id = 7;
    // With a count of 0 the pack could not be confirmed, so tests of that case set it themselves.
    p.count = 1; // a bill to import
    for (int i = 0; i < accounts; ++i)
        p.new_accounts << QStringLiteral("a%1").arg(i);
    for (int i = 0; i < spendCates; ++i)
        p.new_spend_cates << QStringLiteral("s%1").arg(i);
    for (int i = 0; i < incomeCates; ++i)
        p.new_income_cates << QStringLiteral("i%1").arg(i);
    return p;
}

} // namespace import_presenter_test

// Writes all three steps into one list, so a test checks which of them ran and in what order.
class ImportPreviewTest : public ::testing::Test {
protected:
    ImportPreviewPresenter::Steps steps(int ec = 200) {
        ImportPreviewPresenter::Steps s;
        s.confirm = [this, ec](const QString&, qint64 id, bool confirm) -> QCoro::Task<APIResult> {
            // The flag is written as a digit, so a confirmation of pack 7 reads 7:1 and a
            // cancellation 7:0.
            calls << QStringLiteral("%1:%2").arg(id).arg(confirm);
            // Runs inside the open request, before the presenter has its answer.
            if (reenter) reenter();
            ImportResult r;
            Category c(QStringLiteral("New"), 0);
            c.id = 99;
            // The category is returned with a failing code too, so the refusal test can show that
            // it is not stored.
            r.cates << c;
            co_return APIResult(QVariant::fromValue(r), ec);
        };
        s.saveCategories = [this](const QList<Category>& c) { calls << QStringLiteral("save:%1").arg(c.size()); };
        s.afterConfirm = [this] { calls << QStringLiteral("refresh+sync"); };
        return s;
    }
    FakePreviewView view;
    QStringList calls;
    std::function<void()> reenter;
};

TEST_F(ImportPreviewTest, ALargeImportWarnsOnceBeforeItIsSent) {
    const QString accounts = QStringLiteral(
        "This import may create too many accounts. Please confirm whether the previewed data is correct.");
    const QString cates = QStringLiteral(
        "This import may create too many categories. Please confirm whether the previewed data is correct.");
    struct Case {
        const char* name;
        ImportPack pack;
        QStringList warnings;
    };
    // The limits are 30 accounts and 100 categories, and only a higher number warns. Spending and
    // income categories are judged apart: 100 of each makes 200 without a warning. When both
    // limits are passed, the account warning alone is shown.
    const QList<Case> cases = {
        {"31 accounts", packWith(31, 0, 0), {accounts}},
        {"30 accounts", packWith(30, 0, 0), {}},
        {"101 income categories", packWith(5, 0, 101), {cates}},
        {"101 spend categories", packWith(0, 101, 0), {cates}},
        {"100 of each", packWith(0, 100, 100), {}},
        {"both: the accounts once", packWith(31, 0, 101), {accounts}},
    };
    for (const Case& c : cases) {
        FakePreviewView v;
        calls.clear();
        ImportPreviewPresenter p(&v, c.pack, steps());
        QCoro::waitFor(p._beforeConfirm());
        EXPECT_EQ(v.warnings, c.warnings) << c.name;
        // After the first call exactly one of two things has happened: a warning was shown or the
        // confirmation was sent.
        EXPECT_EQ(calls.isEmpty(), !c.warnings.isEmpty()) << c.name << ": a warning sends nothing";
        if (!c.warnings.isEmpty()) {
            // The second call goes through without a new warning, so from here on all cases expect
            // the same three steps.
            QCoro::waitFor(p._beforeConfirm());
            EXPECT_EQ(v.warnings.size(), 1) << c.name;
        }
        EXPECT_EQ(calls, (QStringList{QStringLiteral("7:1"), QStringLiteral("save:1"), QStringLiteral("refresh+sync")}))
            << c.name;
        EXPECT_EQ(v.successes, 1) << c.name;
        EXPECT_EQ(p.action(), 1) << c.name;
    }
}

TEST_F(ImportPreviewTest, WhileAnAnswerIsPendingFurtherTapsSendNothing) {
    ImportPreviewPresenter p(&view, packWith(0, 0, 0), steps());
    // Both ways to answer are tried from inside the open request. If either got through, the list
    // would hold a second entry for pack 7.
    reenter = [&] {
        QCoro::waitFor(p._beforeConfirm());
        QCoro::waitFor(p.confirmResult(false));
    };
    QCoro::waitFor(p.confirmResult(false));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("7:0"), QStringLiteral("save:1")}))
        << "a cancellation stores the categories too, and sends no event";
    EXPECT_EQ(view.closes, 1);
    EXPECT_EQ(view.successes, 0);
}

TEST_F(ImportPreviewTest, ARefusedAnswerLetsTheUserAnswerAgain) {
    ImportPreviewPresenter p(&view, packWith(0, 0, 0), steps(500));
    QCoro::waitFor(p.confirmResult(true));
    // A confirmation that worked leaves 1 here; -1 means that no answer is recorded, so another
    // can be given.
    EXPECT_EQ(p.action(), -1);
    EXPECT_EQ(calls, QStringList{QStringLiteral("7:1")});
    EXPECT_EQ(view.successes, 0);
}

TEST_F(ImportPreviewTest, SummaryRowsAndTheBillCountHint) {
    // The second part appears for 50 out of 200 and is left out when both numbers are 50.
    EXPECT_EQ(ImportPreviewPresenter::billCountHint(200, 50), QStringLiteral("Found200bills in total，Only50 txns"));
    EXPECT_EQ(ImportPreviewPresenter::billCountHint(50, 50), QStringLiteral("Found50bills in total"));
    ImportPack pack = packWith(2, 0, 0);
    pack.count = 3;
    pack.spend_count = 3;
    pack.income_count = 0;
    ImportPreviewPresenter p(&view, pack, steps());
    QStringList titles;
    // Title and value are joined into one text; a row without a value, such as the summary title,
    // ends at the equals sign.
    for (const ImportHeaderItem& item : p.headerItems())
        titles << item.title + QLatin1Char('=') + item.value.value_or(QString());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Summary="), QStringLiteral("New Asset Account=2 txns"),
                           QStringLiteral("Total Imported Bills=3 txns"), QStringLiteral("Expense Bills=3 txns")}))
        << "no bill list title without parsed bills; zero counts have no row";
    // Without a pack there are no rows, not even the summary title.
    EXPECT_TRUE(ImportPreviewPresenter(&view, std::nullopt, steps()).headerItems().isEmpty());
}

TEST_F(ImportPreviewTest, APackWithoutABillToImportNamesItsRowsLeftOutAndCannotBeConfirmed) {
    ImportPack empty = packWith(0, 0, 0);
    empty.count = 0;
    empty.rejected = {{2, QStringLiteral("The time is no existing date")}, {3, QStringLiteral("The amount is bad")}};
    // The total may be higher than the number of listed rows: 60 were refused but only two are
    // named here, and the heading row uses the total.
    empty.rejected_count = 60;
    ImportPreviewPresenter p(&view, empty, steps());
    ASSERT_TRUE(p.confirmBlocked());
    EXPECT_EQ(*p.confirmBlocked(),
              QStringLiteral("No bill of this file can be imported, so there is nothing to confirm"));
    QStringList rows;
    for (const ImportHeaderItem& item : p.headerItems())
        rows << item.title + QLatin1Char('=') + item.value.value_or(item.note.value_or(QString()));
    EXPECT_EQ(
        rows,
        (QStringList{QStringLiteral("Summary="), QStringLiteral("Rows Left Out=60 rows of the file cannot be imported"),
                     QStringLiteral("Row 2=The time is no existing date"), QStringLiteral("Row 3=The amount is bad")}));
    // The block holds for both ways to confirm, while a cancellation still goes through.
    QCoro::waitFor(p._beforeConfirm());
    QCoro::waitFor(p.confirmResult(true));
    EXPECT_TRUE(calls.isEmpty()) << "nothing to confirm is never sent";
    EXPECT_EQ(view.successes, 0);
    QCoro::waitFor(p.confirmResult(false));
    EXPECT_EQ(calls.value(0), QStringLiteral("7:0")) << "Cancel still drops it on the server";

    // This pack still counts one bill, so a refused row beside it does not block the confirmation.
    ImportPack some = packWith(0, 0, 0);
    some.rejected_count = 1;
    EXPECT_FALSE(ImportPreviewPresenter(&view, some, steps()).confirmBlocked())
        << "a bill to import with rows left out";
}

namespace import_presenter_test {

// An answer that comes a little later, after the test has closed the page.
QCoro::Task<void> later() {
    // The timer lives in the coroutine's own frame, so it is still there when the wait of 30 ms
    // ends.
    QTimer t;
    t.setSingleShot(true);
    t.start(30);
    co_await t;
}

} // namespace import_presenter_test

TEST_F(ImportPresenterTest, AnUploadAnsweredAfterThePageClosedTouchesNothing) {
    // Closes the page while the token (0), the upload (1) or the submission (2) is the step still
    // waiting.
    for (int closeAt = 0; closeAt < 3; ++closeAt) {
        FakeImportView v;
        ImportPresenter::Steps s = fakes.steps();
        // The wrappers below are put into s itself, so they reach the originals through this copy;
        // going through s they would call themselves.
        const ImportPresenter::Steps real = s;
        s.uploadToken = [real, closeAt](const QString& uid) -> QCoro::Task<APIResult> {
            if (closeAt == 0) co_await later();
            co_return co_await real.uploadToken(uid);
        };
        s.upload = [real, closeAt](const QString& f, const QString& k, const QString& t,
                                   std::function<void(double)> progress) -> QCoro::Task<std::optional<QString>> {
            if (closeAt == 1) co_await later();
            co_return co_await real.upload(f, k, t, progress);
        };
        s.submit = [real, closeAt](const QString& uid, qint64 book, const QString& key, const QString& name, qint64 pl,
                                   qint64 acc, std::function<void(const QString&)> onRepeat) -> QCoro::Task<APIResult> {
            if (closeAt == 2) co_await later();
            co_return co_await real.submit(uid, book, key, name, pl, acc, onRepeat);
        };
        auto p = std::make_unique<ImportPresenter>(&v, s);
        p->setFile(file("a.csv"));
        p->setPlatform(platform(3));
        QCoro::Task<void> upload = p->_uploadFile();
        // Gives the chain a turn of the event loop to reach the delayed step.
        QCoreApplication::processEvents();
        // The records are noted just before closing, because earlier steps may have left some: at
        // step 2 the upload toast is already shown.
        const int rebuilds = v.rebuilds;
        const QStringList toasts = v.toasts;
        p.reset(); // the page closes while the request waits
        // The coroutine outlives its presenter and has to be run to its end, since a use of the
        // deleted object or its view would come after the delay.
        QCoro::waitFor(std::move(upload));
        EXPECT_EQ(v.rebuilds, rebuilds) << "closed at step " << closeAt;
        EXPECT_EQ(v.toasts, toasts) << "closed at step " << closeAt;
        EXPECT_TRUE(v.previews.isEmpty()) << "closed at step " << closeAt;
    }
}

TEST_F(ImportPreviewTest, AConfirmAnsweredAfterThePageClosedStoresItsDataAndTouchesNoView) {
    for (const bool confirm : {true, false}) {
        FakePreviewView v;
        calls.clear();
        ImportPreviewPresenter::Steps s = steps();
        const ImportPreviewPresenter::Steps real = s;
        s.confirm = [real](const QString& uid, qint64 id, bool c) -> QCoro::Task<APIResult> {
            co_await later();
            co_return co_await real.confirm(uid, id, c);
        };
        auto p = std::make_unique<ImportPreviewPresenter>(&v, packWith(0, 0, 0), s);
        QCoro::Task<void> task = p->confirmResult(confirm);
        // The presenter is gone before the answer comes, yet the steps that store and refresh
        // still run; only the view is left alone.
        p.reset();
        QCoro::waitFor(std::move(task));
        const QStringList expected =
            confirm ? QStringList{"7:1", "save:1", "refresh+sync"} : QStringList{"7:0", "save:1"};
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(v.successes, 0);
        EXPECT_EQ(v.closes, 0);
    }
}

TEST_F(ImportPresenterTest, AFolderADeviceAPipeAndAnOversizedFileAreRefusedAtOnceWithTheirMessage) {
    const QString notRegular = QStringLiteral(
        "This is not a file that can be imported. Choose a CSV or Excel file, not a folder, device or pipe");
    // Opening a pipe for reading normally blocks until a writer comes, and none does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.csv")).constData(), 0600), 0);
    // The link has an ordinary csv name, so the check has to look at the device behind it, whose
    // data has no end.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file("zero.csv")));
    {
        QFile big(file("big.csv"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(ImportPresenter::kMaxFileBytes + 1)); // sparse: nothing is written
    }
    struct Case {
        const char* name;
        QString path;
        QString toast;
    };
    const QList<Case> cases = {
        {"a pipe nobody writes to", file("pipe.csv"), notRegular},
        {"a link to /dev/zero", file("zero.csv"), notRegular},
        {"a folder", file("x"), notRegular},
        {"above 100 MB", file("big.csv"), QStringLiteral("The file is larger than 100 MB and cannot be imported")},
    };
    for (const Case& c : cases) {
        FakeImportView v;
        Fakes f;
        ImportPresenter p(&v, f.steps());
        p.setFile(c.path);
        p.setPlatform(platform(1));
        // Refused in the same turn, before the window's thread waits for anything: an open or a
        // read that blocked would never return here.
        QCoro::Task<void> upload = p._uploadFile();
        // Being ready without a turn of the event loop means that the coroutine ended inside the
        // call itself.
        EXPECT_TRUE(upload.isReady()) << c.name;
        QCoro::waitFor(std::move(upload));
        EXPECT_EQ(v.toasts, QStringList{c.toast}) << c.name;
        EXPECT_EQ(f.tokens, 0) << c.name << ": nothing is sent";
        EXPECT_FALSE(p.busy()) << c.name;
        EXPECT_TRUE(p.file()) << c.name << ": the choice stays";
    }
}
