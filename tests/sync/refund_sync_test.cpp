// A refund end to end: a spend synced from the stand-in into the device's SQLite file, refunded
// from its detail sheet through the refund page into an account, then synced again.
#include "sync_fixture.h"

#include "bean/asset.h"
#include "database/asset_dao.h"
#include "logic/doors/bill_doors.h"
#include "standin_records.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/refund/refund_submit_page.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

class RefundSyncTest : public SyncTest {
protected:
    void TearDown() override {
        // The doors are shared by the whole process, so what the test installs would otherwise
        // stay in place for the tests after it.
        billDoors() = BillDoors{};
        SyncTest::TearDown();
    }
};

TEST_F(RefundSyncTest, ASyncedSpendIsRefundedIntoAnAccountFromItsDetailSheet) {
    standin::Json spend = serverBill(701, QStringLiteral("shoes"));
    spend["money"] = 80;
    // Replaces the Changed status that serverBill takes over from localBill.
    spend["status"] = 1;
    server->putBillAs(uid.toStdString(), spend);
    {
        // Held for the insert only: the server needs the store to answer, so keeping the lock
        // through a sync would stall it.
        std::lock_guard lock(server->store().mutex());
        standin::putAsset(server->store(), uid.toStdString(),
                          {{"id", 41}, {"name", "Cash"}, {"money", 100}, {"type", 1}, {"status", 0}});
    }
    // The account goes into the device's database by hand, with the same id and balance as on the
    // server, because the refund is booked on both sides and each must start from 100.
    Asset cash(uid);
    cash.id = 41;
    cash.name = QStringLiteral("Cash");
    cash.money = 100;
    cash.type = Asset::Cash;
    cash.icon = QStringLiteral("asset_cash.png");
    AssetDao().insertOrReplace(cash);
    ASSERT_TRUE(fullSync());
    const std::optional<Bill> synced = BillDao().findById(701);
    ASSERT_TRUE(synced);
    EXPECT_EQ(synced->status, Bill::Synced);

    // The detail sheet's refund action opens the page.
    RefundSubmitPage::install();
    KitWindow win(390, 800);
    auto* sheet = new BillPreviewSheet(*synced);
    gotoPage(win.root, sheet);
    KitWindow::settle();
    sheet->onRefund();
    KitWindow::settle();
    auto* page = win.window->findChild<RefundSubmitPage*>();
    ASSERT_NE(page, nullptr);
    page->presenter().setAsset(AssetDao().findById(41));
    page->amountField()->setText(QStringLiteral("30"));
    page->save();
    // The save goes on after save() returns; the page going away is the sign that it has finished.
    ASSERT_TRUE(testenv::waitUntil([&] { return !win.window->findChild<RefundSubmitPage*>(); }, 5000));

    const QList<Bill> refunds = BillDao().listAll();
    ASSERT_EQ(refunds.size(), 2);
    // The order of listAll is left open, so the refund may be either row.
    const Bill refund = refunds[0].type == Bill::Refund ? refunds[0] : refunds[1];
    EXPECT_EQ(refund.type, Bill::Refund);
    EXPECT_DOUBLE_EQ(refund.money, 30);
    EXPECT_EQ(refund.assetid, 41);
    EXPECT_EQ(refund.extra->refundsid, 701);
    EXPECT_DOUBLE_EQ(BillDao().findById(701)->getTotalRefundMoney(), 30);
    EXPECT_DOUBLE_EQ(AssetDao().findById(41)->money, 130);

    // A later sync brings nothing twice and moves no balance.
    ASSERT_TRUE(fullSync());
    // A second booking of the refund would leave 160 in the account, and a second copy of the bill
    // would make three rows.
    EXPECT_EQ(BillDao().listAll().size(), 2);
    EXPECT_DOUBLE_EQ(BillDao().findById(701)->getTotalRefundMoney(), 30);
    EXPECT_DOUBLE_EQ(AssetDao().findById(41)->money, 130);
}
