#include "bean/user_log.h"
#include "bill_fixture.h"
#include "core/bills/bill_batch_operations.h"
#include "database/asset_dao.h"
#include "database/user_log_dao.h"
#include "support/test_services.h"
#include "sync/sync_fixture.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/batch/bill_batch_modify_logic.h"
#include "ui/parts/bill/batch/bill_batch_operation_presenter.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "utils/app_config.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <zip.h>

using namespace bill_fixture;
namespace op = bill_batch_operations;
namespace mod = bill_batch_modify_logic;

namespace bill_batch_operation_test_impl {

Bill own(Bill b, const QString& user) {
    b.userid = user;
    return b;
}

// The pack row has id -1 and is not a stored bill; its members are. That -1 still travels in the
// id lists, so expected requests and logs contain it next to the member ids.
Bill packOf(qint64 packId, const QList<qint64>& members, const QString& user) {
    Bill p = own(bill(Bill::BaoxiaoPack, 0, -1), user);
    p.packId = packId;
    for (qint64 id : members) {
        Bill m = own(bill(Bill::BaoxiaoRecord, 5, id), user);
        m.packId = packId;
        p.addPackBill(m);
    }
    return p;
}

// The selection's entries as the bar hands them over: a pack row followed by its members.
QList<Bill> entriesOf(const Bill& pack) {
    // packBills() is dereferenced without a check, so the pack must have been given its members.
    QList<Bill> out{pack};
    for (const Bill& m : *pack.packBills())
        out << m;
    return out;
}

// Answers the flows' questions and writes down what they asked.
struct FakeOperationView : IBillBatchOperationView {
    QStringList log;
    QString lastMessage;
    // The reply given to confirm(); false plays a user who cancels.
    bool answer = true;
    // The folder the picker returns; an empty optional plays a cancelled picker.
    std::optional<QString> folder;
    QHash<QString, QString> files; // image key -> local file
    // Holds what askCode() was given to run after the right code. The fake does not call it, so a
    // test can see that a flow stops there, and an empty function shows that the question was not
    // reached.
    std::function<void()> code;
    // Goes up on show and down on close. Zero after a flow means that its loading calls were
    // balanced, on failing and cancelled paths too.
    int loadingOpen = 0;
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmText) override {
        log << "confirm:" + title + "|" + confirmText;
        lastMessage = message;
        co_return answer;
    }
    void askCode(QString title, QString prefix, std::function<void()> onConfirmed) override {
        log << "code:" + title + "|" + prefix;
        code = std::move(onConfirmed);
    }
    void showLoading() override { ++loadingOpen; }
    void closeLoading() override { --loadingOpen; }
    QCoro::Task<std::optional<QString>> pickFolder() override {
        log << "pick";
        const std::optional<QString> picked = folder; // a copy: the member stays for the next call
        co_return picked;
    }
    void showImageChoice(QStringList keys) override { log << "choice:" + keys.join(','); }
    // Looks for a known key inside the url, so a key must not be part of another one, as the hash
    // has no fixed order. An unknown key such as "missing" gives an empty path, which stands for a
    // picture that could not be fetched.
    QCoro::Task<QString> imageFile(QString url) override {
        for (auto it = files.begin(); it != files.end(); ++it)
            if (url.contains(it.key())) {
                const QString file = it.value();
                co_return file;
            }
        co_return QString();
    }
    void openModifyPage(int count, QList<Bill> bills) override {
        // Logs the count and the list size separately because they differ for a pack: three
        // members with their pack row give "modify:3:4".
        log << QStringLiteral("modify:%1:%2").arg(count).arg(bills.size());
    }
};

// The three events of a batch change, in the order heard.
struct BatchEvents {
    QStringList heard;
    EventBus::Token a, b, d, e;
    // The handlers capture this object, so it must stay where it was built, and the destructor has
    // to unlisten before it goes. Create it just before the step under test, or events from the
    // preparation are heard as well.
    BatchEvents() {
        a = listen(events::assetRefreshForce, [this] { heard << "asset.refresh_force"; });
        b = listen(events::billMainRefreshLocal, [this] { heard << "bill.main_refresh_local"; });
        // The two spellings tell an event that names one bill from one that names none. A batch is
        // expected to send the second kind, "bill.delete" or "bill.edit".
        d = listen(events::billDelete,
                   [this](const std::optional<Bill>& x) { heard << (x ? "delete:bill" : "bill.delete"); });
        e = listen(events::billEdit,
                   [this](const std::optional<Bill>& x) { heard << (x ? "edit:bill" : "bill.edit"); });
    }
    ~BatchEvents() {
        unlisten(events::assetRefreshForce, a);
        unlisten(events::billMainRefreshLocal, b);
        unlisten(events::billDelete, d);
        unlisten(events::billEdit, e);
    }
};

// Lists entry names in archive order. A file that can't be opened gives one marker entry, so a
// comparison fails with a readable text instead of looking like an empty archive.
QStringList zipEntries(const QString& path) {
    QStringList out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z) return {"<no archive>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        out << QString::fromUtf8(zip_get_name(z, i, 0));
    zip_close(z);
    return out;
}

// Gives the first form value with this name, or an empty string when the request has none.
QString sentParam(const standin::RecordedRequest& r, const std::string& name) {
    for (const auto& [k, v] : r.form)
        if (k == name) return QString::fromStdString(v);
    return {};
}

} // namespace bill_batch_operation_test_impl

using namespace bill_batch_operation_test_impl;

class BillBatchRulesTest : public MoneyDisplayTest {
protected:
    void SetUp() override {
        MoneyDisplayTest::SetUp();
        // Sets the signed-in user whose bills count as one's own here; bills made with own(...,
        // "someone") are foreign.
        testsupport::services().user = "me";
    }
    void TearDown() override {
        testsupport::services().user.clear();
        // The selection provider is shared beyond a single test, so a selection left open would
        // carry over into the next one.
        billBatchProvider()->exitSelectionMode();
        MoneyDisplayTest::TearDown();
    }
};

TEST_F(BillBatchRulesTest, DeleteChecksRefuseBeforeAnyDialog) {
    QList<Bill> twenty;
    for (int i = 0; i < 20; ++i)
        twenty << own(bill(0, 1, 100 + i), "me");
    QList<Bill> withRepay = twenty;
    // Placed in the middle of twenty harmless bills, so a check that looks at just the first or
    // last entry would miss it.
    withRepay.insert(7, own(bill(9, 1, 99), "me"));
    QList<Bill> lendAndBorrow = twenty;
    lendAndBorrow << own(bill(6, 1, 97), "me") << own(bill(7, 1, 98), "me");
    QList<Bill> others = twenty;
    others << own(bill(0, 1, 96), "someone");
    const QString debt = "Debt-related bills cannot be deleted, please check";
    struct Case {
        const char* name;
        QList<Bill> bills;
        std::optional<QString> refusal;
    };
    // Types 9, 4, 10 and 11 are refused as debt bills, while 6 and 7 pass. An empty optional means
    // that the delete may go on to its question.
    const QList<Case> cases = {
        {"empty", {}, QString("Please select bills to delete")},
        {"one repayment among twenty", withRepay, debt},
        {"receive payment", {own(bill(4, 1), "me")}, debt},
        {"interest spend", {own(bill(10, 1), "me")}, debt},
        {"interest income", {own(bill(11, 1), "me")}, debt},
        {"borrow and lend pass", lendAndBorrow, std::nullopt},
        {"another user's bill", others, QString("Cannot delete bills from other users, please check")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(op::checkDelete(c.bills).refusal, c.refusal) << c.name;
    // Modify refuses no type, only another user's bill.
    EXPECT_EQ(op::modifyRefusal(withRepay), std::nullopt);
    EXPECT_EQ(op::modifyRefusal(others), QString("Cannot modify bills from other users, please check"));
    EXPECT_EQ(op::modifyRefusal({}), QString("Please select bills to modify"));

    // The list still holds a foreign bill, so these two lines also fix the order: the login check
    // answers before the ownership check.
    testsupport::services().user.clear();
    EXPECT_EQ(op::checkDelete(others).refusal, QString("Please log in first"));
    EXPECT_EQ(op::modifyRefusal(others), QString("Please log in first"));
}

TEST_F(BillBatchRulesTest, DeleteQuestionCountsTheRecordsThatGoTogether) {
    // This bill is linked to a refund through its extra data and has no record list of its own. It
    // adds to the refund count but not to the linked ids below.
    Bill oldRefund = own(bill(0, 50, 3), "me");
    oldRefund.ensureExtra().refundid = 9;
    oldRefund.ensureExtra().refundv = 5.0;
    const QList<Bill> bills = {own(withReimbursements(bill(5, 90, 1), {{11, 10}, {12, 20}}), "me"),
                               own(withReimbursements(bill(5, 90, 2), {{13, 10}}), "me"), oldRefund,
                               own(bill(0, 5, 4), "me")};
    const op::DeleteCheck check = op::checkDelete(bills);
    ASSERT_FALSE(check.refusal);
    // Bill 1 brings records 11 and 12 and bill 2 brings record 13, so 2 + 1 = 3.
    EXPECT_EQ(check.reimbursements, 3);
    EXPECT_EQ(check.refunds, 1);
    // The text is compared exactly, including the missing space after "proceeding." and the comma
    // between the two counts.
    EXPECT_EQ(op::deleteQuestion(check),
              "Are you sure you want to delete the selected bills? Batch operations are irreversible. Deleted bills "
              "cannot be recovered. Please check carefully before proceeding.There are 3 reimbursement records "
              "associated, There are 1 refund records associated, will be deleted together");
    // With both counts at zero the question ends after the general warning.
    EXPECT_EQ(op::deleteQuestion(op::checkDelete({own(bill(0, 5), "me")})),
              "Are you sure you want to delete the selected bills? Batch operations are irreversible. Deleted bills "
              "cannot be recovered. Please check carefully before proceeding.");
    // Ids come in the order of the bills and, within a bill, in the order of its records.
    EXPECT_EQ(op::linkedRecordIds(bills), QList<qint64>({11, 12, 13}));
}

TEST_F(BillBatchRulesTest, DeleteAsksTwiceAndACancelEndsIt) {
    KitWindow win;
    FakeOperationView view;
    BillBatchOperationPresenter p(&view);
    const QList<Bill> bills = {own(bill(0, 5, 1), "me")};

    // A cancelled first question has to end the flow before the code question, so no callback is
    // stored.
    view.answer = false;
    QCoro::waitFor(p.onDelete(bills));
    EXPECT_EQ(view.log, QStringList({"confirm:Batch Delete|Delete"}));
    EXPECT_FALSE(view.code);

    view.log.clear();
    view.answer = true;
    // waitFor returns although no code was typed: onDelete ends once the question is handed to the
    // view, and the deletion depends on the stored callback.
    QCoro::waitFor(p.onDelete(bills));
    EXPECT_EQ(view.log, QStringList({"confirm:Batch Delete|Delete",
                                     "code:Confirm Delete|Bills cannot be recovered after batch deletion, "}));
    EXPECT_TRUE(view.code); // runs only once the right code is typed (the kit's dialog waits otherwise)

    // Refusals are toasts before any dialog.
    view.log.clear();
    QCoro::waitFor(p.onDelete({own(bill(9, 5, 2), "me")}));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(Toast::last().text, "Debt-related bills cannot be deleted, please check");
}

TEST_F(BillBatchRulesTest, ModifyWarnsThenOpensThePageWithTheCount) {
    KitWindow win;
    FakeOperationView view;
    BillBatchOperationPresenter p(&view);
    const Bill pack = packOf(500, {31, 32, 33}, "me");
    // The count of 3 leaves out the pack row, while the list holds 4 entries with it. Both must
    // reach the page unchanged.
    QCoro::waitFor(p.onModify(3, entriesOf(pack)));
    EXPECT_EQ(view.log, QStringList({"confirm:Batch Modify|Confirm", "modify:3:4"}));
    EXPECT_TRUE(view.lastMessage.startsWith("Batch operation is irreversible."));

    view.log.clear();
    view.answer = false;
    QCoro::waitFor(p.onModify(3, entriesOf(pack)));
    EXPECT_EQ(view.log, QStringList({"confirm:Batch Modify|Confirm"}));

    view.log.clear();
    testsupport::services().user.clear();
    // The bill is foreign and nobody is signed in; the login message wins and the question is not
    // asked.
    QCoro::waitFor(p.onModify(1, {own(bill(0, 5), "someone")}));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(Toast::last().text, "Please log in first");
}

TEST_F(BillBatchRulesTest, ModifyChoicesAndTheValuesSent) {
    Book b5(5, "me"), b6(6, "me");
    Category snacks(QString("Snacks"), 0);
    snacks.id = 9;
    snacks.bookId = 6;
    // Comparing dumped text checks the order of the fields as well as their values.
    auto dump = [](const mod::Choices& c) { return QString::fromStdString(mod::buildChanges(c).dump()); };

    mod::Choices c;
    // Without a choice there is nothing to send, so saving stops before the code question.
    EXPECT_EQ(mod::checkSave(c, {bill(0, 1)}), mod::SaveCheck::NoChanges);
    EXPECT_EQ(dump(c), "{}");

    mod::chooseBook(c, b5);
    EXPECT_EQ(dump(c), R"({"book":5})");
    EXPECT_EQ(mod::checkSave(c, {bill(2, 1), bill(2, 1, 2)}), mod::SaveCheck::Ask); // transfers: book alone
    // Type 2 bills accept a new book by itself. One type 0 bill in the selection is enough to
    // demand a category along with the book.
    EXPECT_EQ(mod::checkSave(c, {bill(2, 1), bill(0, 1, 2)}), mod::SaveCheck::CategoryRequired);

    c.category = snacks;
    // Book 5 is still chosen but is no longer sent: once a category is set, it goes out alone.
    EXPECT_EQ(dump(c), R"({"category":9})");
    mod::chooseBook(c, b5); // the same book keeps the category
    EXPECT_TRUE(c.category);
    // The new book is compared with the book chosen before, not with the category's own. The
    // category belongs to book 6, yet changing the choice from 5 to 6 clears it.
    mod::chooseBook(c, b6); // another book clears it
    EXPECT_FALSE(c.category);

    mod::Choices f;
    // Zero is a real choice with the text "None", so it must be sent and can't be treated as "not
    // chosen".
    f.flag = 0;
    EXPECT_EQ(dump(f), R"({"flag":0})");
    // An empty remark or an empty tag list takes the choice back, so a batch does not send a blank
    // value for it.
    mod::setRemark(f, "");
    EXPECT_FALSE(f.remark);
    mod::setRemark(f, "lunch");
    mod::setTags(f, tags({"t1", "t2"}));
    f.time = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    // The flag was set first but is written last, so the order is fixed by buildChanges. The
    // expected time is worked out from the same local date, which lets the test hold in any time
    // zone.
    EXPECT_EQ(dump(f), QString(R"({"remark":"lunch","time":%1,"tags":["t1","t2"],"flag":0})")
                           .arg(QDateTime(QDate(2024, 3, 7), QTime(9, 5)).toSecsSinceEpoch()));
    mod::setTags(f, {});
    EXPECT_FALSE(f.tags);

    EXPECT_EQ(mod::formatDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5))), "2024-03-07 09:05");
    const QStringList flags = {mod::flagText(0), mod::flagText(1), mod::flagText(2), mod::flagText(3)};
    EXPECT_EQ(flags, QStringList({"None", "Exclude from Income & Expense", "Exclude from Budget",
                                  "Exclude from I&E & Budget"}));

    // Types 1 and 21 need different categories. Types 0 and 5 count as one kind, and type 2 has no
    // say, so the second list is not mixed.
    EXPECT_TRUE(mod::containsMultipleTypeCategory({bill(1, 1), bill(21, 1, 2)}));
    EXPECT_FALSE(mod::containsMultipleTypeCategory({bill(0, 1), bill(5, 1, 2), bill(2, 1, 3)}));
    // The leading type 2 bill is skipped and the next one decides: 1 here, 0 in the line below.
    EXPECT_EQ(mod::categoryTypeOf({bill(2, 1), bill(1, 1, 2)}), 1);
    EXPECT_EQ(mod::categoryTypeOf({bill(2, 1), bill(0, 1, 2)}), 0);
}

TEST_F(BillBatchRulesTest, LocalChangesOfOneBill) {
    Book b5(5, "me");
    Category snacks(QString("Snacks"), 0);
    snacks.id = 9;
    snacks.bookId = 6;
    struct Case {
        const char* name;
        mod::Choices choices;
        qint64 book;
        std::optional<qint64> cateid;
    };
    // A book alone keeps the bill's category 1. A category alone moves the bill to that category's
    // book 6. With both set, the chosen book 5 wins over the category's book.
    mod::Choices bookOnly, categoryOnly, both;
    bookOnly.book = b5;
    categoryOnly.category = snacks;
    both.book = b5;
    both.category = snacks;
    const QList<Case> cases = {
        {"book", bookOnly, 5, 1}, {"category moves to its book", categoryOnly, 6, 9}, {"chosen book wins", both, 5, 9}};
    for (const Case& c : cases) {
        Bill b = bill(0, 1);
        b.cateid = 1;
        // Set before the change to show that applying choices leaves the sync status alone; a bill
        // still waiting to be pushed must stay marked.
        b.status = Bill::Changed;
        mod::applyTo(b, c.choices);
        EXPECT_EQ(b.bookId, c.book) << c.name;
        EXPECT_EQ(b.cateid, c.cateid) << c.name;
        EXPECT_EQ(b.status, Bill::Changed) << c.name;
    }
    mod::Choices flag;
    flag.flag = 2;
    Bill plain = bill(0, 1);
    // The bill must start without extra data, since the point is what a newly created one
    // contains.
    ASSERT_FALSE(plain.extra);
    mod::applyTo(plain, flag);
    ASSERT_TRUE(plain.extra);
    EXPECT_EQ(plain.extra->flag, 2);
    // Setting a flag creates the extra data, and its link fields must read -1. Otherwise a bill
    // that just got a flag could look linked to a refund or a reimbursement.
    EXPECT_EQ(plain.extra->refundid, -1);
    EXPECT_EQ(plain.extra->refundsid, -1);
    EXPECT_EQ(plain.extra->bxsid, -1);
    EXPECT_DOUBLE_EQ(plain.extra->baoxiaov, -1.0);
}

// Saving the selection's images, with pictures already in a temporary folder.
class BillBatchImagesTest : public BillBatchRulesTest {
protected:
    void SetUp() override {
        BillBatchRulesTest::SetUp();
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        // Qt takes its temporary directory from TMPDIR on Unix, so working folders appear below
        // this test's own directory, where workFolders() looks for them. The old value is kept for
        // TearDown.
        qputenv("TMPDIR", tmp.filePath("sys").toUtf8());
        QDir().mkpath(tmp.filePath("sys"));
        QDir().mkpath(tmp.filePath("out"));
        for (const QString& key : QStringList{"k1", "k2", "k3"}) {
            QFile f(tmp.filePath(key + ".src"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The content is just the key's name. The tests look at file names and counts, so no
            // real picture is needed.
            f.write(key.toUtf8());
            view.files.insert(key, f.fileName());
        }
        view.folder = tmp.filePath("out");
    }
    void TearDown() override {
        qputenv("TMPDIR", oldTmp);
        BillBatchRulesTest::TearDown();
    }
    // Sorted by name, so comparisons don't depend on the order in which the file system lists
    // files.
    QStringList saved() const { return QDir(tmp.filePath("out")).entryList(QDir::Files, QDir::Name); }
    QStringList workFolders() const {
        // Lists the folders in which an archive is put together; an empty result means that the
        // run cleaned up after itself.
        return QDir(tmp.filePath("sys")).entryList({"Zelvo-imgs*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // Declared before the window and the view, so it is destroyed after them and its files outlast
    // both.
    QTemporaryDir tmp;
    QByteArray oldTmp;
    KitWindow win;
    FakeOperationView view;
};

TEST_F(BillBatchImagesTest, KeysInOrderAndNoDialogWithoutImages) {
    BillBatchOperationPresenter p(&view);
    Bill a = bill(0, 1, 1), b = bill(0, 1, 2), c = bill(0, 1, 3);
    // The empty key is dropped, and bill b without images adds nothing, which leaves k1, k2, k3 in
    // the order of the bills.
    a.images = QStringList{"k1", "", "k2"};
    c.images = QStringList{"k3"};
    p.onDownloadAllImages({a, b, c});
    EXPECT_EQ(view.log, QStringList({"choice:k1,k2,k3"}));
    view.log.clear();
    p.onDownloadAllImages({b});
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(Toast::last().text, "No images in selected bills");
}

TEST_F(BillBatchImagesTest, IntoAFolderOneByOneWithIndexesFromZero) {
    // File names contain the date and the seconds, so the clock is held still to make them
    // predictable. It is reset at the end, as later tests read the same clock.
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    const QString secs = QString::number(Clock::nowSeconds());
    BillBatchOperationPresenter p(&view);
    QCoro::waitFor(p.goSaveAllImages({"k1", "k2", "k3"}));
    EXPECT_EQ(saved(), QStringList({"Zelvo_2025-01-02_0-" + secs + ".jpg", "Zelvo_2025-01-02_1-" + secs + ".jpg",
                                    "Zelvo_2025-01-02_2-" + secs + ".jpg"}));
    EXPECT_EQ(Toast::last().text, "All images saved successfully");
    EXPECT_EQ(view.loadingOpen, 0);

    // Emptied between the runs because the fixed clock produces the same names again, and old
    // files would be counted as new ones.
    QDir(tmp.filePath("out")).removeRecursively();
    QDir().mkpath(tmp.filePath("out"));
    QCoro::waitFor(p.goSaveAllImages({"k1", "missing", "k3"}));
    // One missing picture does not stop the others here: k1 and k3 are saved, and the message
    // gives their number.
    EXPECT_EQ(saved().size(), 2);
    EXPECT_EQ(Toast::last().text, "Successfully saved 2 images, some images failed");
    QCoro::waitFor(p.goSaveAllImages({"missing"}));
    EXPECT_EQ(Toast::last().text, "Failed to save images");

    // Plays a cancelled folder picker, which gets its own message rather than the failure one.
    view.folder.reset();
    QCoro::waitFor(p.goSaveAllImages({"k1"}));
    EXPECT_EQ(Toast::last().text, "Image saving canceled");
    EXPECT_EQ(view.loadingOpen, 0);
    Clock::reset();
}

TEST_F(BillBatchImagesTest, ZipNumbersFromOneAndLeavesNoWorkingFolder) {
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    const QString archive = "Zelvo-批量导出图片-" + QString::number(Clock::nowSeconds()) + ".zip";
    BillBatchOperationPresenter p(&view);

    // A failed run first: its pictures must not reach the next archive.
    QCoro::waitFor(p.goSaveAsZip({"k1", "k2", "missing"}));
    // Unlike saving into a folder, an archive is all or nothing: one missing picture fails the
    // run, and neither an archive nor a working folder may remain.
    EXPECT_EQ(Toast::last().text, "Failed to save ZIP file");
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_TRUE(saved().isEmpty());

    QCoro::waitFor(p.goSaveAsZip({"k3", "k1"}));
    ASSERT_EQ(saved(), QStringList({archive}));
    // Entries are numbered from 1 in the order of the keys. Pictures left by the failed run would
    // show up here as additional entries.
    EXPECT_EQ(zipEntries(tmp.filePath("out/" + archive)),
              QStringList({"Zelvo_2025-01-02_1.jpg", "Zelvo_2025-01-02_2.jpg"}));
    EXPECT_EQ(Toast::last().text, "Image zip has been saved to " + tmp.filePath("out"));
    EXPECT_TRUE(workFolders().isEmpty());

    // The clock stands still, so the next archive gets the same name; the old one is removed so
    // that the listing can only describe the new run.
    QFile::remove(tmp.filePath("out/" + archive));
    QCoro::waitFor(p.goSaveAsZip({"k1", "k2", "k3"}));
    EXPECT_EQ(zipEntries(tmp.filePath("out/" + archive)),
              QStringList({"Zelvo_2025-01-02_1.jpg", "Zelvo_2025-01-02_2.jpg", "Zelvo_2025-01-02_3.jpg"}));

    // The working folder must be gone after a cancel as well, not just after success or failure.
    view.folder.reset();
    QCoro::waitFor(p.goSaveAsZip({"k1", "k2"}));
    EXPECT_EQ(Toast::last().text, "ZIP file saving canceled");
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_EQ(view.loadingOpen, 0);
    Clock::reset();
}

// Against the stand-in and a real database file.
class BillBatchServerTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        // Created after the base set-up and, in TearDown, released before the base tears down, so
        // the window lives entirely within the sync environment.
        window = std::make_unique<KitWindow>(390, 800);
    }
    void TearDown() override {
        billBatchProvider()->exitSelectionMode();
        window.reset();
        SyncTest::TearDown();
    }
    Bill synced(Bill b) {
        b.userid = uid;
        // Marked as changed so that the push in storeAndPush takes the bill along; the push is
        // what brings it to the synced state.
        b.status = Bill::Changed;
        b.updatetime = Clock::nowSeconds();
        b.createtime = b.time;
        return b;
    }
    // Stores the bills locally and pushes them, so the server holds them too.
    void storeAndPush(const QList<Bill>& bills) {
        QList<Bill> flat;
        for (const Bill& b : bills)
            if (b.type != Bill::BaoxiaoPack) flat << synced(b);
        BillDao().saveAll(flat);
        ASSERT_TRUE(pushOnly());
        // Forgets the push, so later request checks see just what the tested step sent.
        server->clearRequests();
    }
    void select(const QList<Bill>& bills) {
        // Needs at least one bill, as the first one opens the selection mode.
        auto n = billBatchProvider();
        n->enterSelectionMode(bills.first());
        for (qsizetype i = 1; i < bills.size(); ++i)
            if (!n->state().isChecked(bills[i])) n->toggleSelection(bills[i]);
    }
    std::unique_ptr<KitWindow> window;
};

TEST_F(BillBatchServerTest, DeleteSendsEveryIdAndRemovesLinkedRecords) {
    Bill plain = bill(0, 5, 10);
    // Bill 11 lists record 12, and record 12 points back through its bxsid. Record 12 is stored
    // but not selected, so it can disappear only through that link.
    Bill reimbursed = withReimbursements(bill(5, 90, 11), {{12, 30}});
    Bill record = bill(21, 30, 12);
    record.ensureExtra().bxsid = 11;
    const Bill pack = packOf(500, {13, 14, 15}, uid);
    QList<Bill> members = *pack.packBills();
    storeAndPush({plain, reimbursed, record, members[0], members[1], members[2]});
    QList<Bill> selection = {own(plain, uid), own(reimbursed, uid)};
    selection << entriesOf(pack);
    select(selection);
    // Bills 10 and 11 and the three members make 5; the pack row is in the list but not in the
    // count.
    ASSERT_EQ(billBatchProvider()->state().selectedCount(), 5);

    FakeOperationView view;
    BillBatchOperationPresenter p(&view);
    BatchEvents events;
    EXPECT_TRUE(QCoro::waitFor(p.executeDelete(billBatchProvider()->state().bills())));
    const auto sent = requestsTo("billbatch/delete");
    ASSERT_EQ(sent.size(), 1u);
    // The pack's -1 is sent along, while record 12 is not named and still has to vanish on both
    // sides.
    EXPECT_EQ(sentParam(sent[0], "billIds"), "[10,11,-1,13,14,15]");
    EXPECT_TRUE(serverLive().empty()); // the reimbursement record went with its bill
    EXPECT_TRUE(localLive().empty());
    EXPECT_EQ(localStatusCount(0), 0);
    EXPECT_EQ(events.heard, QStringList({"asset.refresh_force", "bill.main_refresh_local", "bill.delete"}));
    EXPECT_FALSE(billBatchProvider()->state().isSelectionMode());
    EXPECT_EQ(Toast::last().text, "Deleted successfully");
    EXPECT_EQ(view.loadingOpen, 0);
}

TEST_F(BillBatchServerTest, ARefusedDeleteKeepsRowsAndSelection) {
    storeAndPush({bill(0, 5, 20)});
    Bill unknown = synced(bill(0, 5, 21)); // never reached the server
    // Marked as synced so that the push before the batch does not deliver it. The server then
    // meets an id it doesn't know and refuses the whole batch, including bill 20, which it does
    // hold.
    unknown.status = Bill::Synced;
    saveLocal(unknown);
    const QList<Bill> selection = {own(bill(0, 5, 20), uid), unknown};
    select(selection);
    FakeOperationView view;
    BillBatchOperationPresenter p(&view);
    const int toastsBefore = Toast::shownCount();
    BatchEvents events;
    // The boolean is what a caller has to go by: after a refusal the rows, the selection and the
    // events must be as if nothing had been tried.
    EXPECT_FALSE(QCoro::waitFor(p.executeDelete(selection)));
    EXPECT_EQ(requestCount("billbatch/delete"), 1);
    EXPECT_EQ(localLive().size(), 2u);
    EXPECT_EQ(serverLive().count(20), 1u);
    EXPECT_TRUE(events.heard.isEmpty());
    EXPECT_TRUE(billBatchProvider()->state().isSelectionMode());
    EXPECT_EQ(Toast::shownCount(), toastsBefore); // the request layer tells the server's message
    EXPECT_FALSE(toasts.isEmpty());
    EXPECT_EQ(view.loadingOpen, 0);

    // Signed out, onDelete must stop before the first question and before any request.
    accountManager().onLogout();
    server->clearRequests();
    QCoro::waitFor(p.onDelete(selection));
    EXPECT_EQ(Toast::last().text, "Please log in first");
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(BillBatchServerTest, AFailedLocalDeleteAfterTheServerIsNoSuccess) {
    storeAndPush({bill(0, 5, 25)});
    const QList<Bill> selection = {own(bill(0, 5, 25), uid)};
    select(selection);
    // SQLite runs the trigger before the row is deleted, and ABORT makes the statement fail with
    // this message. The request still succeeds, which leaves a delete done on the server but not
    // here.
    DBProvider::db().database().execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON user_bill BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    FakeOperationView view;
    BillBatchOperationPresenter p(&view);
    BatchEvents events;
    EXPECT_FALSE(QCoro::waitFor(p.executeDelete(selection)));
    EXPECT_TRUE(serverLive().empty()); // the server took it
    EXPECT_TRUE(Toast::last().text.startsWith("Operation failed")) << Toast::last().text.toStdString();
    EXPECT_NE(Toast::last().text, "Deleted successfully");
    // The failed write changed nothing here and tells no list; the server's accounts reload.
    EXPECT_EQ(localLive().size(), 1u);
    EXPECT_EQ(events.heard, QStringList({"asset.refresh_force"}));
    EXPECT_TRUE(billBatchProvider()->state().isSelectionMode());
    EXPECT_EQ(view.loadingOpen, 0);
}

TEST_F(BillBatchServerTest, AWaitingEditSurvivesABatchModify) {
    addServerBook(77);
    // The category has to exist on the server in book 77, as the batch refers to it by id.
    server->store().run("INSERT INTO categories (id, tree, bookid, owner, type, name, icon, sort, editable, "
                        "parentid, level) VALUES (9001, 'b:77', 77, ?, 0, 'Snacks', 'ic', 0, 1, -1, 1)",
                        {uid.toStdString()});
    storeAndPush({bill(0, 5, 30), bill(0, 6, 31)});
    ASSERT_TRUE(editLocal(30, "edited here"));
    ASSERT_EQ(localStatus(30), Bill::Changed);

    mod::Choices c;
    Category snacks(QString("Snacks"), 0);
    snacks.id = 9001;
    snacks.bookId = 77;
    c.category = snacks;
    // Read back from the database, so bill 30 comes with its edited remark and its changed status,
    // as a real selection would.
    const QList<Bill> selection = {*BillDao().findById(30), *BillDao().findById(31)};
    const mod::Outcome out = QCoro::waitFor(mod::save(selection, c));
    ASSERT_TRUE(out.done()) << out.error.toStdString();
    // The waiting edit went first.
    std::vector<std::string> paths;
    // Other requests are skipped, since just the order of the push and the batch matters.
    for (const auto& r : server->requests())
        if (r.path == "bill/syncall" || r.path == "billbatch/modify") paths.push_back(r.path);
    // At least two entries are needed, or front() and back() could be the same request.
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths.front(), "bill/syncall");
    EXPECT_EQ(paths.back(), "billbatch/modify");
    // A full sync brings the server's version back, so an edit lost on the server would show up
    // locally as well.
    ASSERT_TRUE(fullSync());
    const std::optional<Bill> after = BillDao().findById(30);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->remark, QString("edited here"));
    EXPECT_EQ(after->cateid, 9001);
    EXPECT_EQ(after->bookId, 77);
    EXPECT_EQ(serverLive()[30], "edited here");
    const auto row = server->store().query("SELECT body FROM bills WHERE id='31'");
    ASSERT_EQ(row.size(), 1u);
    const auto body = standin::Json::parse(row[0]["body"].get<std::string>());
    EXPECT_EQ(body["cateid"].get<long long>(), 9001);
    // Only a category was chosen, yet the server's bill also has the category's book 77.
    EXPECT_EQ(body["bookid"].get<long long>(), 77);
}

TEST_F(BillBatchServerTest, AFailedPushRefusesTheBatchAndChangesNothing) {
    storeAndPush({bill(0, 5, 40)});
    ASSERT_TRUE(editLocal(40, "waiting"));
    // Ten failures in a row, so that repeated attempts to push fail too and the later delete still
    // meets the error.
    server->failNext({.path = "bill/syncall", .status = 500, .times = 10});
    mod::Choices c;
    c.remark = QString("batch remark");
    const QList<Bill> selection = {*BillDao().findById(40)};
    const mod::Outcome out = QCoro::waitFor(mod::save(selection, c));
    EXPECT_EQ(out.kind, mod::Outcome::Kind::Failed);
    EXPECT_FALSE(out.error.isEmpty());
    // The batch request must not leave while an edit is stuck, and bill 40 keeps both its remark
    // and its changed status for a later push.
    EXPECT_EQ(requestCount("billbatch/modify"), 0);
    EXPECT_EQ(localLive()[40], "waiting");
    EXPECT_EQ(localStatus(40), Bill::Changed);

    // Deleting follows the same rule as modifying: push first, and without that no batch request.
    const op::Outcome del = QCoro::waitFor(op::deleteBills(selection));
    EXPECT_EQ(del.kind, op::Outcome::Kind::Failed);
    EXPECT_EQ(requestCount("billbatch/delete"), 0);
    EXPECT_EQ(localStatus(40), Bill::Changed);
}

// Both batch writes go in one commit and leave the local accounts to the server's answer.
TEST_F(BillBatchServerTest, BatchWritesAreAllOrNothingAndMoveNoLocalAccount) {
    Asset cash(uid);
    cash.id = 7;
    cash.name = "cash";
    // The account starts at 500 and both bills belong to it. Settling them locally would move the
    // balance by their amounts 5 and 6, so an unchanged 500 shows that the batch left it alone.
    cash.money = 500;
    AssetDao().saveAll({cash});
    Bill first = bill(0, 5, 70), second = bill(0, 6, 71);
    first.assetid = second.assetid = 7;
    storeAndPush({first, second});
    auto money = [] { return AssetDao().findById(std::optional<qint64>(7))->money; };
    int accountNotices = 0;
    // Counts notices about a single account. The handler refers to a local variable, so it is
    // removed at the end of the test.
    const EventBus::Token t = listen(events::assetDetailChangeSingle, [&](const Asset&) { ++accountNotices; });
    const QList<Bill> selection = {*BillDao().findById(70), *BillDao().findById(71)};

    // The second bill's write fails: the first one is not left changed either.
    DBProvider::db().database().execute("CREATE TRIGGER refuse71 BEFORE INSERT ON user_bill WHEN NEW.id=71 "
                                        "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    mod::Choices c;
    c.remark = QString("batch remark");
    // Bill 70 comes first in the selection and its write is let through; the trigger stops 71. An
    // empty remark on 70 afterwards shows that both writes share one transaction.
    EXPECT_EQ(QCoro::waitFor(mod::save(selection, c)).kind, mod::Outcome::Kind::Failed);
    EXPECT_EQ(localLive()[70], "");
    EXPECT_EQ(localLive()[71], "");
    DBProvider::db().database().execute("DROP TRIGGER refuse71");

    // Created after the failed attempt, so it hears just the successful save.
    BatchEvents events;
    ASSERT_TRUE(QCoro::waitFor(mod::save(selection, c)).done());
    EXPECT_EQ(localLive()[70], "batch remark");
    EXPECT_EQ(localLive()[71], "batch remark");
    EXPECT_EQ(events.heard, QStringList({"asset.refresh_force", "bill.main_refresh_local", "bill.edit"}));
    EXPECT_EQ(money(), 500);

    // The server moved its accounts with the delete; the local row waits for their reload.
    ASSERT_TRUE(QCoro::waitFor(op::deleteBills(selection)).done());
    EXPECT_TRUE(localLive().empty());
    EXPECT_EQ(localStatusCount(0), 0);
    EXPECT_EQ(money(), 500);
    EXPECT_EQ(accountNotices, 0);
    unlisten(events::assetDetailChangeSingle, t);
}

// The page's save with a fake page.
struct FakeModifyView : IBillBatchModifyView {
    QStringList log;
    // Kept but not run, so the tests can check that the code was asked for and then call
    // executeSave() themselves.
    std::function<void()> code;
    int loadingOpen = 0;
    void showCategoryRequired() override { log << "category required"; }
    void askCode(QString title, QString prefix, std::function<void()> f) override {
        log << "code:" + title + "|" + prefix;
        code = std::move(f);
    }
    void showLoading() override { ++loadingOpen; }
    void closeLoading() override { --loadingOpen; }
    // Logged like the questions, so an empty log after a failed save also means that the page
    // stayed open.
    void closePage() override { log << "closed"; }
};

TEST_F(BillBatchServerTest, ModifyOfAPackWritesItsRecordsLogsAndCloses) {
    const Bill pack = packOf(600, {51, 52, 53}, uid);
    Bill flagged = bill(0, 5, 54);
    flagged.status = Bill::Changed;
    storeAndPush({(*pack.packBills())[0], (*pack.packBills())[1], (*pack.packBills())[2]});
    const QList<Bill> selection = entriesOf(pack);
    select(selection);
    FakeModifyView view;
    BillBatchModifyPresenter p(&view, billBatchProvider()->state().selectedCount(), selection);
    // The page counts 3 bills although the selection has 4 entries with the pack row.
    EXPECT_EQ(p.count(), 3);
    p.onSave();
    EXPECT_EQ(Toast::last().text, "No changes made");
    // choices() gives access to the presenter's own choices, so these edits are what the next
    // onSave() and executeSave() work with.
    mod::setRemark(p.choices(), "paid");
    p.choices().flag = 0;
    p.onSave();
    ASSERT_TRUE(view.code);
    EXPECT_EQ(view.log.last(), "code:Confirm Modify|Bills cannot be restored after batch modification, ");
    BatchEvents events;
    // Takes the place of typing the code; onSave() by itself sent nothing.
    EXPECT_TRUE(QCoro::waitFor(p.executeSave()));
    const auto sent = requestsTo("billbatch/modify");
    ASSERT_EQ(sent.size(), 1u);
    // The pack row's -1 is sent with its members, but no local bill -1 may come of it, as checked
    // further down.
    EXPECT_EQ(sentParam(sent[0], "billIds"), "[-1,51,52,53]");
    EXPECT_EQ(sentParam(sent[0], "values"), R"({"remark":"paid","flag":0})");
    // The choices must land on the members' own rows, as the pack has none; a flag of 0 has to be
    // written too.
    for (qint64 id : {51, 52, 53}) {
        const std::optional<Bill> b = BillDao().findById(id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->remark, QString("paid"));
        ASSERT_TRUE(b->extra);
        EXPECT_EQ(b->extra->flag, 0);
        EXPECT_EQ(b->status, Bill::Synced); // its status is kept
    }
    EXPECT_FALSE(BillDao().findById(-1));
    EXPECT_EQ(events.heard, QStringList({"asset.refresh_force", "bill.main_refresh_local", "bill.edit"}));
    const auto logs = UserLogDao().listAll();
    ASSERT_FALSE(logs.isEmpty());
    // The log counts the entries sent, pack row included, so it says 4 where the page says 3. Its
    // fields are the same JSON text as in the request.
    EXPECT_EQ(logs.last().message, QString(R"(count=4;fields={"remark":"paid","flag":0};billIds=-1,51,52,53)"));
    EXPECT_EQ(view.log.last(), "closed");
    EXPECT_FALSE(billBatchProvider()->state().isSelectionMode());
    EXPECT_EQ(Toast::last().text, "Modified successfully");
    EXPECT_EQ(view.loadingOpen, 0);
}

TEST_F(BillBatchServerTest, ARefusedOrFailedModifyKeepsThePage) {
    storeAndPush({bill(0, 5, 60)});
    const QList<Bill> selection = {own(bill(0, 5, 60), uid)};
    select(selection);
    FakeModifyView view;
    BillBatchModifyPresenter p(&view, 1, selection);
    mod::setRemark(p.choices(), "new");

    // The server turns the batch down, so neither the local row nor the selection may change. The
    // same presenter is used again below, with its choices still in place.
    server->failNext({.path = "billbatch/modify", .ec = 500, .em = "busy"});
    EXPECT_FALSE(QCoro::waitFor(p.executeSave()));
    EXPECT_EQ(localLive()[60], "");
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_TRUE(billBatchProvider()->state().isSelectionMode());

    // Now the server accepts and the local write fails. A modified bill is written with an insert,
    // which is why a trigger on INSERT stops it.
    DBProvider::db().database().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON user_bill BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    BatchEvents events;
    EXPECT_FALSE(QCoro::waitFor(p.executeSave()));
    EXPECT_TRUE(Toast::last().text.startsWith("Modification failed：")) << Toast::last().text.toStdString();
    EXPECT_TRUE(Toast::last().text.contains("disk is full"));
    EXPECT_EQ(localLive()[60], ""); // the failed write changed no bill and tells no list
    // Accounts still reload because the server has already taken the change, but the bill lists
    // hear nothing, as no local row changed.
    EXPECT_EQ(events.heard, QStringList({"asset.refresh_force"}));
    EXPECT_TRUE(view.log.isEmpty()); // the page stays
    EXPECT_TRUE(billBatchProvider()->state().isSelectionMode());
    EXPECT_EQ(view.loadingOpen, 0);
}
