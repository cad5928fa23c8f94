/*
 * Tests deleting and editing bills, from the texts and refusals up to a tapped row that vanishes
 * from list, database and server. The logic tests check tables of bills against expected answers,
 * and the edit test replaces the doors that open editors and records what they were given. The
 * deletion tests run on a database and a test server: a delete marks the local row, moves balances
 * back, announces the bill and pushes it, after which the row goes. They start from two accounts
 * holding 100 and 50 and compare balances after each delete.
 */
#include "bean/asset.h"
#include "bean/billlist/bill_list_model.h"
#include "bill_fixture.h"
#include "core/bills/ledger.h"
#include "database/asset_dao.h"
#include "logic/doors/bill_doors.h"
#include "support/test_services.h"
#include "sync/sync_fixture.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_handler.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>

#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

using namespace bill_fixture;

namespace bill_delete_test_impl {

// An account for the user with the given id and balance; id 1 is named acc1.
Asset account(qint64 id, double money, const QString& user) {
    Asset a(user);
    a.id = id;
    a.name = QStringLiteral("acc%1").arg(id);
    a.money = money;
    a.icon = QStringLiteral("ic_cash");
    return a;
}

// Reads the stored balance. A missing account gives -1e9, far from any balance expected here, so
// the comparison fails instead of passing by chance.
double balance(qint64 id) {
    const std::optional<Asset> a = AssetDao().findById(std::optional<qint64>(id));
    return a ? a->money : -1e9;
}

// Events "bill.delete" heard while it lives.
struct DeleteEvents {
    QList<std::optional<Bill>> heard;
    EventBus::Token token;
    // The listener captures this, so the object must stay in place while it listens.
    DeleteEvents() {
        token = listen(events::billDelete, [this](const std::optional<Bill>& b) { heard << b; });
    }
    // Must run before the object is gone, or the bus would go on calling a listener whose list no
    // longer exists.
    ~DeleteEvents() { unlisten(events::billDelete, token); }
};

} // namespace bill_delete_test_impl

using namespace bill_delete_test_impl;

// The question names how many linked records go along with the bill. Reimbursements come before
// refunds: with one reimbursement and two refunds the text speaks of the one reimbursement alone.
TEST(BillHandlerLogic, DeleteMessagesNameTheLinkedRecords) {
    struct Case {
        const char* name;
        Bill bill;
        QString message;
    };
    // The older form keeps a single refund in refundid and refundv instead of a map, and is
    // counted as one record.
    Bill oldRefund = bill(0, 50);
    oldRefund.ensureExtra().refundid = 9;
    oldRefund.ensureExtra().refundv = 5.0;
    const QString prefix = "Are you sure you want to delete this bill? Deleting it will also remove the";
    const QList<Case> cases = {
        {"plain", bill(0, 5), "Are you sure you want to delete this bill?"},
        {"three reimbursements", withReimbursements(bill(5, 90), {{1, 10}, {2, 20}, {3, 30}}),
         prefix + " 3 associated Reimb. records."},
        {"both kinds", withRefunds(withReimbursements(bill(5, 90), {{1, 10}}), {{4, 5}, {5, 5}}),
         prefix + " 1 associated Reimb. records."},
        {"two refunds", withRefunds(bill(0, 90), {{4, 5}, {5, 5}}), prefix + " 2 associated refund records."},
        {"older single refund", oldRefund, prefix + " 1 associated refund records."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bill_handler_logic::deleteMessage(c.bill), c.message) << c.name;
}

// Checks two independent answers per bill: the text that refuses an edit, if any, and the editor
// its type leads to. A refused bill may still have an editor, as another member's bill shows.
TEST(BillHandlerLogic, EditRefusalsAndEditors) {
    // Ownership is judged against the signed-in user, so the bills made by own() carry this same
    // id.
    testsupport::services().user = "me";
    struct Case {
        const char* name;
        Bill bill;
        std::optional<QString> refusal;
        bill_handler_logic::Editor editor;
    };
    auto own = [](Bill b) {
        b.userid = "me";
        return b;
    };
    // Marked as reimbursed with no list of records, which is refused. A bill that has such a list
    // is not refused.
    Bill oldReimbursed = own(bill(5, 10));
    oldReimbursed.ensureExtra().baoxiaoed = 1;
    Bill other = bill(0, 10);
    other.userid = "someone";
    using E = bill_handler_logic::Editor;
    // Shared by the four debt types 4, 9, 10 and 11. Type 6 is a debt as well, but has an editor
    // and no refusal.
    const QString debt = "Debt records cannot be edited. If necessary, please delete and re-add.";
    const QList<Case> cases = {
        {"record", own(bill(21, 10)),
         QString("Expense Reimb. records do not support modification. It is recommended to delete and re-enter"),
         E::None},
        {"older reimbursed", oldReimbursed, QString("已报销账单，暂时不支持修改"), E::SubmitBill},
        {"reimbursed by records", own(withReimbursements(bill(5, 10), {{1, 10}})), std::nullopt, E::SubmitBill},
        {"debt collection", own(bill(4, 10)), debt, E::None},
        {"debt repayment", own(bill(9, 10)), debt, E::None},
        {"interest spend", own(bill(10, 10)), debt, E::None},
        {"interest income", own(bill(11, 10)), debt, E::None},
        {"another member", other, QString("Cannot operate on others' bills"), E::SubmitBill},
        {"borrow", own(bill(6, 10)), std::nullopt, E::AppendDebt},
        {"refund", own(bill(20, 10)), std::nullopt, E::EditRefund},
        {"type 8", own(bill(8, 10)), std::nullopt, E::None},
        {"pack", own(bill(22, 10)), std::nullopt, E::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bill_handler_logic::editRefusal(c.bill), c.refusal) << c.name;
        EXPECT_EQ(bill_handler_logic::editorOf(c.bill), c.editor) << c.name;
    }
}

// The doors are global and the test's lambdas capture its local list, so they are replaced by
// default ones before that list could be used again.
class BillEditTest : public MoneyDisplayTest {
protected:
    void TearDown() override {
        billDoors() = BillDoors{};
        MoneyDisplayTest::TearDown();
    }
};

TEST_F(BillEditTest, EditorsOpenThroughTheirDoorsAndTypesWithoutOneOpenNothing) {
    KitWindow win;
    testsupport::services().user = "me";
    QStringList opened;
    // Records the bill's id and the copy flag, which prints as 0 or 1: "submit:3:0" is bill 3
    // opened for editing and not as a copy.
    billDoors().submitBill = [&opened](const QWidget*, const Bill& b, bool copy) {
        opened << QStringLiteral("submit:%1:%2").arg(b.id).arg(copy);
    };
    Bill spend = bill(0, 10, 3);
    spend.userid = "me";
    EXPECT_TRUE(bill_handler::onEditBill(win.root, spend));
    Bill eight = bill(8, 10, 4), pack = bill(22, 10, 5);
    eight.userid = pack.userid = "me";
    // Types 8 and 22 have neither a refusal nor an editor. The call returns true for them, yet
    // opens nothing and shows no toast.
    const int toasts = Toast::shownCount();
    EXPECT_TRUE(bill_handler::onEditBill(win.root, eight));
    EXPECT_TRUE(bill_handler::onEditBill(win.root, pack));
    EXPECT_EQ(Toast::shownCount(), toasts);
    Bill borrow = bill(6, 10, 6);
    borrow.userid = "me";
    // Without a debt page the edit says so; with one, the debt bill opens it.
    billDoors().appendDebt = nullptr;
    EXPECT_TRUE(bill_handler::onEditBill(win.root, borrow));
    EXPECT_EQ(Toast::last().text, "Not Supported");
    billDoors().appendDebt = [&opened](const QWidget*, const Bill& b) {
        opened << QStringLiteral("debt:%1").arg(b.id);
    };
    EXPECT_TRUE(bill_handler::onEditBill(win.root, borrow));
    Bill record = bill(21, 10, 7);
    record.userid = "me";
    // False marks a refused edit; the missing debt page above still gave true.
    EXPECT_FALSE(bill_handler::onEditBill(win.root, record));
    // Of the calls above, two reached a door: the spend, and the borrow once its door was set.
    EXPECT_EQ(opened, QStringList({"submit:3:0", "debt:6"}));
}

// Deletion against a real database file and the stand-in.
class BillDeleteTest : public SyncTest {
protected:
    // The base set-up comes first, since the accounts are written to its database. Accounts 1 and
    // 2 start at 100 and 50.
    void SetUp() override {
        SyncTest::SetUp();
        window = std::make_unique<KitWindow>(390, 800);
        AssetDao().saveAll({account(1, 100, uid), account(2, 50, uid)});
    }
    void TearDown() override {
        // The window goes before the base class tears down, so no widget is left that still uses
        // its services.
        window.reset();
        SyncTest::TearDown();
    }
    // Skips the confirm dialog and runs the deletion to its end. The push to the server is not
    // part of the wait, so tests wait for it separately.
    bool deleteNow(const Bill& b) { return QCoro::waitFor(bill_handler::deleteConfirmed(window->root, b)); }
    std::unique_ptr<KitWindow> window;
};

// The spend of 12.34 goes back to account 1: 100 + 12.34 = 112.34. The starting 100 is untouched
// by saving the bill, because saveLocal does not book it.
TEST_F(BillDeleteTest, ADeletedBillIsPushedAsATombstoneAndItsBalanceMovesBack) {
    Bill spend = localBill(10, "lunch");
    spend.money = 12.34;
    spend.assetid = 1;
    saveLocal(spend);
    ASSERT_TRUE(pushOnly()); // the server holds it
    ASSERT_EQ(serverLive().count(10), 1u);
    server->clearRequests();

    DeleteEvents events;
    // Read again from the database, since the push has changed the stored row's status since spend
    // was made.
    ASSERT_TRUE(deleteNow(*BillDao().findById(10)));
    EXPECT_DOUBLE_EQ(balance(1), 112.34);
    ASSERT_EQ(events.heard.size(), 1);
    ASSERT_TRUE(events.heard.front());
    EXPECT_EQ(events.heard.front()->id, 10);
    EXPECT_EQ(window->nav->depth(), 0);                                                // the loading dialog closed
    ASSERT_TRUE(QTest::qWaitFor([&] { return !localStatus(10).has_value(); }, 10000)); // pushed, then gone
    EXPECT_EQ(requestCount("bill/syncall"), 1);
    EXPECT_EQ(serverLive().count(10), 0u);
    // The server keeps the row with its deleted mark set to 1, though it no longer lists it among
    // the live bills.
    EXPECT_EQ(server->store().query("SELECT deleted FROM bills WHERE id=?", {10})[0]["deleted"].get<long long>(), 1);
}

// When the local write fails, nothing else may happen: no event, no balance change and no request.
TEST_F(BillDeleteTest, AFailingWriteToastsSendsNothingAndTheBillStays) {
    Bill spend = localBill(11, "dinner");
    spend.assetid = 1;
    spend.status = Bill::Synced;
    saveLocal(spend);
    // Makes each insert into user_bill fail. It is created after saveLocal, which would be refused
    // as well; the deletion meets it because it marks the row by writing it again.
    DBProvider::db().database().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON user_bill BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    DeleteEvents events;
    server->clearRequests();
    EXPECT_FALSE(deleteNow(spend));
    EXPECT_TRUE(events.heard.isEmpty());
    EXPECT_TRUE(Toast::last().text.startsWith("Operation failed")) << Toast::last().text.toStdString();
    EXPECT_TRUE(Toast::last().text.contains("disk is full"));
    EXPECT_EQ(window->nav->depth(), 0);
    // The row still has status 1, the stored value of Synced, so it was not marked as deleted.
    EXPECT_EQ(localStatus(11), 1);
    EXPECT_DOUBLE_EQ(balance(1), 100);
    // A push would start later and on its own, so it gets a moment to show up before its absence
    // is checked.
    QTest::qWait(50);
    EXPECT_EQ(requestCount("bill/syncall"), 0);
}

TEST_F(BillDeleteTest, AnotherMembersBillIsRefusedAndNothingIsWritten) {
    Bill other = localBill(12, "theirs");
    other.userid = "someone-else";
    other.status = Bill::Synced;
    saveLocal(other);
    // Goes through the public entry, where ownership is checked before the question is asked.
    bill_handler::onDeleteBill(window->root, other);
    KitWindow::settle();
    EXPECT_EQ(Toast::last().text, "Cannot operate on others' bills");
    EXPECT_EQ(window->nav->depth(), 0); // no question asked
    EXPECT_EQ(localStatus(12), 1);
}

TEST_F(BillDeleteTest, TheConfirmDialogAsksAndOnlyConfirmDeletes) {
    Bill spend = localBill(13, "coffee");
    spend.status = Bill::Synced;
    saveLocal(spend);
    int closed = 0;
    // The callback is counted to see whether the flow reports a deletion.
    bill_handler::onDeleteBill(window->root, spend, [&closed] { ++closed; });
    KitWindow::settle();
    auto* dialog = window->window->findChild<ZVDialogReact*>();
    ASSERT_NE(dialog, nullptr);
    window->nav->pop(); // cancelled
    KitWindow::settle();
    // Taking the dialog off the navigator is a cancel: the callback has not run and the row is
    // still synced.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(localStatus(13), 1);
}

TEST_F(BillDeleteTest, SignedOutTheRowIsMarkedButBalancesAndServerAreLeftAlone) {
    Bill spend = localBill(14, "tea");
    spend.assetid = 1;
    spend.userid.clear();
    spend.status = Bill::Synced;
    saveLocal(spend);
    // Signs out before the delete, and the bill carries no user id either.
    accountManager().onLogout();
    server->clearRequests();
    DeleteEvents events;
    EXPECT_TRUE(deleteNow(spend));
    // Status 0 is the deleted mark. With nobody signed in there is no push to remove the row, so
    // it stays in that state.
    EXPECT_EQ(localStatus(14), 0);
    EXPECT_DOUBLE_EQ(balance(1), 100);
    // The event is sent all the same, so open lists can drop the row.
    EXPECT_EQ(events.heard.size(), 1);
    QTest::qWait(50);
    EXPECT_EQ(requestCount("bill/syncall"), 0);
}

// Works on the ledger directly, with push(false) to keep the server out. The balances carry over
// from step to step, so the order of the steps matters.
TEST_F(BillDeleteTest, BalancesOfEveryKindMoveBackExactly) {
    // A transfer of 995 with a fee of 5: the source paid 1,000, the target got 995.
    Bill transfer = localBill(20, "move");
    transfer.type = Bill::Transfer;
    transfer.money = 995;
    transfer.fromid = 1;
    transfer.targetid = 2;
    transfer.ensureExtra().transfee = 5;
    saveLocal(transfer);
    ledger::Write().remove(transfer).push(false).commit();
    // The source gets amount and fee back, 100 + 995 + 5 = 1100, and the target loses the amount
    // alone, 50 - 995 = -945.
    EXPECT_DOUBLE_EQ(balance(1), 1100);
    EXPECT_DOUBLE_EQ(balance(2), -945);

    // A spend with two refunds: the refunds leave their account and their rows go.
    Bill spend = localBill(21, "shoes");
    spend.money = 0.3;
    spend.assetid = 2;
    spend = withRefunds(spend, {{22, 0.1}, {23, 0.2}});
    Bill r1 = localBill(22, "r1"), r2 = localBill(23, "r2");
    // The link is kept on both sides: the spend has a map of refund ids and amounts, and each
    // refund names the spend in refundsid.
    for (Bill* r : {&r1, &r2}) {
        r->type = Bill::Refund;
        r->assetid = 1;
        r->ensureExtra().refundsid = 21;
    }
    r1.money = 0.1;
    r2.money = 0.2;
    saveLocal(r1);
    saveLocal(r2);
    saveLocal(spend);
    ledger::Write().remove(spend).push(false).commit();
    // The spend's 0.3 returns to account 2, -945 + 0.3 = -944.7, while the refunds of 0.1 and 0.2
    // leave account 1, 1100 - 0.3 = 1099.7.
    EXPECT_DOUBLE_EQ(balance(2), -944.7);
    EXPECT_DOUBLE_EQ(balance(1), 1099.7);
    EXPECT_FALSE(BillDao().findById(22));
    EXPECT_FALSE(BillDao().findById(23));

    // A deleted refund leaves its source's refund map.
    Bill source = withRefunds(localBill(30, "src"), {{31, 5}, {32, 6}});
    saveLocal(source);
    // Refund 32 is in the source's map but has no row here; this step is about the entry for 31
    // alone.
    Bill refund = localBill(31, "back");
    refund.type = Bill::Refund;
    refund.money = 5;
    refund.assetid = 2;
    refund.ensureExtra().refundsid = 30;
    saveLocal(refund);
    ledger::Write().remove(refund).push(false).commit();
    // The refund had paid 5 into account 2, so deleting it takes them out: -944.7 - 5 = -949.7.
    EXPECT_DOUBLE_EQ(balance(2), -949.7);
    const std::optional<Bill> left = BillDao().findById(30);
    ASSERT_TRUE(left && left->extra && left->extra->rfds);
    EXPECT_EQ(*left->extra->rfds, (IdAmountMap{{32, 6}}));
    EXPECT_EQ(left->status, Bill::Changed); // its sync status is kept
}

// Goes the way of a user: tap a row, choose Delete on the preview sheet, confirm, and see the bill
// leave list, database and server.
TEST_F(BillDeleteTest, EndToEndATappedRowIsDeletedFromTheListAndPushed) {
    QList<Bill> bills;
    for (int i = 0; i < 4; ++i) {
        Bill b = localBill(40 + i, QStringLiteral("row %1").arg(i));
        b.assetid = 1;
        b.time += i * 60;
        bills << b;
        saveLocal(b);
    }
    ASSERT_TRUE(pushOnly());
    // The push changed the stored rows, so the list is filled with their current state and not
    // with the copies made above.
    for (Bill& b : bills)
        b = *BillDao().findById(b.id); // as stored: synced
    server->clearRequests();

    auto* model = new BillListModel(nullptr, window->root);
    model->refresh(bills);
    auto* delegate = new BillItemDelegate(window->root);
    // Without this link the list would keep its row, because the model itself is not told about
    // the deletion.
    bill_item::removeRowsOnDelete(window->root, model);
    // Declared before it is created because the click callback captures it by reference and needs
    // the finished list when a tap arrives.
    RefreshListView* list = nullptr;
    list = new RefreshListView({.model = model,
                                .delegate = delegate,
                                .onItemClick = [&](int row) { delegate->onItemClick(list, *model, row); }},
                               window->root);
    list->resize(390, 800);
    list->show();
    KitWindow::settle();
    const int rowsBefore = model->rowCount();
    // The first bill row (row 0 is the day's header).
    const BillListRow* first = model->rowAt(1);
    ASSERT_TRUE(first && first->bill);
    // Copied now, because the row it is read from leaves the model further down.
    const qint64 id = first->bill->id;
    QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, list->rowRect(1).center());
    KitWindow::settle();
    auto* sheet = window->window->findChild<BillPreviewSheet*>();
    ASSERT_NE(sheet, nullptr);
    // The sheet must show the tapped bill; otherwise the rest of the test would delete another
    // one.
    ASSERT_EQ(sheet->bill().id, id);
    auto* deleteChip = qobject_cast<QAbstractButton*>(sheet->chip("Delete"));
    ASSERT_NE(deleteChip, nullptr);
    deleteChip->click();
    KitWindow::settle();
    auto* dialog = window->window->findChild<ZVDialogReact*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->confirmButton(), nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Exactly one row fewer: the day's header stays, as three of its bills remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == rowsBefore - 1; }, 5000))
        << Toast::last().text.toStdString() << " status " << localStatus(id).value_or(-1) << " rows "
        << model->rowCount() << " of " << rowsBefore;
    // Both are needed: the request shows that the deletion was sent, and the missing local row
    // that the answer was taken in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestCount("bill/syncall") >= 1 && !localStatus(id); }, 10000));
    EXPECT_EQ(serverLive().count(id), 0u);
    // The sheet must close along with the deletion, as the bill it showed is gone.
    EXPECT_EQ(window->window->findChild<BillPreviewSheet*>(), nullptr);
}
