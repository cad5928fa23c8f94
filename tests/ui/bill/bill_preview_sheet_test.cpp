/*
 * Opens bill preview sheets in a test window and checks their labels, chips, linked bills and
 * reactions. A test builds a bill, stores related bills or assets where the sheet has to look them
 * up, opens the sheet and reads its child widgets; a few checks ask the preview logic directly.
 * Taps, events and closings take effect through the event loop, so the window is settled before
 * the navigator's depth or top page is read. The database, the replaceable doors, the event
 * channel and the upload queue are shared with the program code under test.
 */
#include "bean/asset.h"
#include "bill_fixture.h"
#include "core/global/root_hooks.h"
#include "core/upload/file_upload_processor.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "logic/doors/bill_doors.h"
#include "support/test_services.h"
#include "ui/baoxiao/baoxiao_manage_page.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_preview_logic.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/parts/image/image_preview_page.h"
#include "ui/services.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/events.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>

using namespace bill_fixture;

namespace bill_preview_sheet_test_impl {

// Searches the whole widget tree below the given widget. Callers test the list with contains,
// which matches a label's complete text and not a part of it.
QStringList labelTexts(const QWidget* w) {
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty()) out << l->text();
    return out;
}

// Returns a copy owned by user "u1", the same id the asset in a later test is created with.
Bill mine(Bill b) {
    b.userid = "u1";
    return b;
}

} // namespace bill_preview_sheet_test_impl

using namespace bill_preview_sheet_test_impl;

class BillPreviewTest : public SignedInBillTest {
protected:
    // Several sheets can be open at once, so the last one found is taken as the one just opened.
    // Gives null when no sheet came up.
    BillPreviewSheet* open(KitWindow& win, const Bill& b, BillPreviewOptions o = {}) {
        showBillPreviewSheet(win.root, b, o);
        KitWindow::settle();
        auto sheets = win.window->findChildren<BillPreviewSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.back();
    }
};

TEST_F(BillPreviewTest, AReimbursementRecordShowsItsOwnLabelsAndItsOriginalBill) {
    KitWindow win;
    Bill record = mine(bill(Bill::BaoxiaoRecord, 30, 21));
    // The category is set so that its absence from the preview comes from the kind of bill and not
    // from missing data.
    record.category = category("Hotel");
    record.ensureExtra().bxsid = 999; // not stored
    const bill_preview_logic::Preview p = bill_preview_logic::build(record, true, true, true);
    EXPECT_EQ(p.title, "Details");
    EXPECT_FALSE(p.category);
    EXPECT_EQ(p.account.label, "Account");
    EXPECT_EQ(p.time.label, "Time");
    EXPECT_TRUE(p.sourceSection);
    EXPECT_EQ(p.chips,
              QList<bill_preview_logic::Chip>({bill_preview_logic::Chip::Edit, bill_preview_logic::Chip::Delete}));

    // The source section stays in place when the lookup fails and shows a notice instead of the
    // bill.
    BillPreviewSheet* sheet = open(win, record);
    ASSERT_NE(sheet, nullptr);
    const QStringList texts = labelTexts(sheet);
    EXPECT_TRUE(texts.contains("Original bill"));
    EXPECT_TRUE(texts.contains("Original bill not found"));
    EXPECT_FALSE(texts.contains("Category"));
}

TEST_F(BillPreviewTest, ANestedSheetShowsNoLinkedSections) {
    KitWindow win;
    // The bill does have a linked refund, so the missing section below is due to the option alone.
    Bill spend = withRefunds(mine(bill(0, 50, 30)), {{31, 10}});
    BillPreviewSheet* sheet = open(win, spend, {.withBindBills = false, .editable = true});
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->findChildren<BillPreviewBindBillsLayout*>().isEmpty());
    EXPECT_FALSE(labelTexts(sheet).contains("Refund records"));
    EXPECT_NE(sheet->chip("Delete"), nullptr);
    // Opens a second sheet over the first, this time with the linked sections left at their
    // default; a chip that is not offered comes back as null.
    EXPECT_EQ(open(win, spend, {.editable = false})->chip("Delete"), nullptr);
}

TEST_F(BillPreviewTest, MoreThanFiveImagesFadeAtTheEdge) {
    KitWindow win;
    // The two sides of the limit: five images still go without a fade, the sixth brings it.
    for (int n : {5, 6}) {
        Bill b = mine(bill(0, 5, 40 + n));
        QStringList keys;
        for (int i = 0; i < n; ++i)
            keys << QStringLiteral("img%1").arg(i);
        b.images = keys;
        BillPreviewSheet* sheet = open(win, b);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->imagesFade() != nullptr, n > 5) << n;
        // Closes this round's sheet so that the next one opens on an empty stack.
        win.nav->popToRoot();
        KitWindow::settle();
    }
}

TEST_F(BillPreviewTest, APictureStillUploadingShowsItsLocalCopyInTheSheetAndItsPreview) {
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("red.png"));
    // A single colour keeps the middle pixel red however the picture is scaled or cropped.
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(picked));
    auto item = FileItem::fromPickedFile(picked);
    ASSERT_TRUE(imageUploadProcessor().addUploadFile(item));
    // A local copy must be on hand at this point, as the bill below refers to the picture by the
    // key of this pending upload.
    ASSERT_FALSE(imageUploadProcessor().pendingCopy(item->fileKey).isEmpty());
    KitWindow win;
    installScreenParts();
    Bill b = mine(bill(0, 5, 12));
    b.images = {item->fileKey};
    BillPreviewSheet* sheet = open(win, b);
    ASSERT_TRUE(sheet);
    auto* thumb = sheet->findChild<CommonImageWidget*>();
    ASSERT_TRUE(thumb);
    // Judges by the middle pixel of a grab, with some tolerance per channel instead of an exact
    // red.
    auto redInTheMiddle = [](QWidget* w) {
        const QImage shot = w->grab().toImage();
        const QColor c = shot.pixelColor(shot.width() / 2, shot.height() / 2);
        return c.red() > 200 && c.green() < 60 && c.blue() < 60;
    };
    // Polls, because the picture need not be there yet at the first grab.
    EXPECT_TRUE(testenv::waitUntil([&] { return redInTheMiddle(thumb); })) << "the thumbnail shows the local copy";
    QTest::mouseClick(thumb, Qt::LeftButton, {}, thumb->rect().center());
    KitWindow::settle();
    // The cast gives null if the tap opened some other page or none.
    auto* preview = qobject_cast<ImagePreviewPage*>(win.nav->topContent());
    ASSERT_TRUE(preview);
    EXPECT_TRUE(testenv::waitUntil([&] { return redInTheMiddle(preview); })) << "and so does the preview";
    win.nav->popToRoot();
    KitWindow::settle();
    // The upload queue and the root hooks are global and would otherwise carry over into later
    // tests.
    imageUploadProcessor().resetForTest();
    RootHooks::resetForTest();
}

TEST_F(BillPreviewTest, ARefusedEditToastsAfterTheSheetClosed) {
    KitWindow win;
    Bill debt = mine(bill(Bill::DebtReceive, 100, 50));
    BillPreviewSheet* sheet = open(win, debt);
    ASSERT_NE(sheet, nullptr);
    QPointer<BillPreviewSheet> alive(sheet);
    sheet->onEdit();
    KitWindow::settle();
    // No page is left on the stack, so the refusal did not keep the sheet open.
    EXPECT_EQ(win.nav->depth(), 0);
    EXPECT_EQ(Toast::last().text, "Debt records cannot be edited. If necessary, please delete and re-add.");
}

TEST_F(BillPreviewTest, DeletingASourceOrRecordClosesTheSheetAndNothingElseDoes) {
    KitWindow win;
    Bill refund = mine(bill(Bill::Refund, 10, 61));
    // Links the refund to source 60; the event for that id near the end is what closes this sheet.
    refund.ensureExtra().refundsid = 60;
    Bill spend = withReimbursements(withRefunds(mine(bill(5, 50, 62)), {{63, 10}}), {{64, 20}});

    // The refund's sheet lies below and the spend's above, so the two closings can be told apart
    // by the depth.
    BillPreviewSheet* a = open(win, refund);
    BillPreviewSheet* b = open(win, spend);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(win.nav->depth(), 2);
    send(events::billDelete, std::optional<Bill>()); // a batch: ignored
    send(events::billDelete, bill(0, 1, 77));        // another bill: ignored
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 2);
    // The match goes by id and not by amount: this bill carries 1, while the spend links 64 with
    // 20.
    send(events::billDelete, bill(21, 1, 64)); // one of the spend's records
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 1);

    // A dialog above the refund's sheet stays when the sheet closes itself.
    const RouteHandle dialog = showLoadingDialog(win.root);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 2);
    send(events::billDelete, bill(0, 50, 60)); // the refund's source
    KitWindow::settle();
    // The depth drops although the dialog is on top and still open, so the sheet was taken out
    // from beneath it instead of the top page being popped.
    EXPECT_EQ(win.nav->depth(), 1);
    EXPECT_TRUE(dialog.isOpen());
    dialog.close();
}

TEST_F(BillPreviewTest, ADebtCollectionWhoseTargetIsGoneOpensTheRemainingAsset) {
    KitWindow win;
    Asset debt("u1");
    debt.id = 71;
    debt.name = "Lent to Bob";
    debt.type = Asset::DebtLoan;
    debt.stype = Asset::Loan;
    debt.icon = QStringLiteral("ic_loan");
    // Asset 71 is saved and 72 is not, which makes the target look deleted.
    AssetDao().saveAll({debt});
    Bill collect = mine(bill(Bill::DebtReceive, 100, 70));
    collect.assetid = 71;
    collect.targetid = 72; // deleted
    QStringList opened;
    // Takes the place of the real details page and notes which asset was asked for.
    billDoors().assetDetails = [&opened](const QWidget*, const Asset& a) { opened << a.name; };
    BillPreviewSheet* sheet = open(win, collect);
    ASSERT_NE(sheet, nullptr);
    sheet->gotoAssetDetails();
    EXPECT_EQ(opened, QStringList({"Lent to Bob"}));
    // The id list still names the missing target; the choice of the remaining asset is made later,
    // on opening.
    EXPECT_EQ(bill_preview_logic::assetIdsOf(collect), QList<qint64>({71, 72}));
}

TEST_F(BillPreviewTest, ThreeRefundsFormOneCardWithCornersByPlace) {
    KitWindow win;
    Bill spend = withRefunds(mine(bill(0, 90, 80)), {{81, 10}, {82, 20}, {83, 30}});
    spend.category = category("Shoes");
    QList<Bill> refunds;
    for (int i = 0; i < 3; ++i) {
        // Gives 10, 20 and 30 under ids 81 to 83, matching the links written into the spend above.
        Bill r = mine(bill(Bill::Refund, 10 * (i + 1), 81 + i));
        r.ensureExtra().refundsid = 80;
        refunds << r;
    }
    // Saved before the sheet opens, because the linked rows are loaded from the database.
    BillDao().saveAll(refunds + QList<Bill>{spend});
    BillPreviewSheet* sheet = open(win, spend);
    ASSERT_NE(sheet, nullptr);
    auto* section = sheet->findChild<BillPreviewBindBillsLayout*>();
    ASSERT_NE(section, nullptr);
    QList<BillItemWidget*> rows;
    for (QWidget* w : section->rows())
        rows << static_cast<BillItemWidget*>(w);
    // Stops the test here if a row is missing, as the checks below index the list directly.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->options().roundTop);
    EXPECT_FALSE(rows[0]->options().roundBottom);
    EXPECT_FALSE(rows[1]->options().roundTop || rows[1]->options().roundBottom);
    EXPECT_TRUE(rows[2]->options().roundBottom);
    // A divider belongs below each row except the last.
    EXPECT_EQ(rows[0]->property("dividerBelow").toBool(), true);
    EXPECT_EQ(rows[1]->property("dividerBelow").toBool(), true);
    EXPECT_EQ(rows[2]->property("dividerBelow").toBool(), false);
    // A single row is first and last at once, so it is rounded at both ends and has no divider.
    EXPECT_EQ(bill_preview_logic::cornersAt(0, 1), (bill_preview_logic::Corners{true, true, false}));

    // A tap opens a nested sheet of that record without linked sections.
    rows[1]->tap();
    KitWindow::settle();
    auto sheets = win.window->findChildren<BillPreviewSheet*>();
    ASSERT_EQ(sheets.size(), 2);
    // The middle row stands for refund 82, and the nested sheet is the last one in the list.
    EXPECT_EQ(sheets.back()->bill().id, 82);
    EXPECT_FALSE(sheets.back()->options().withBindBills);
}

TEST_F(BillPreviewTest, TheOlderReimbursementMarkingOffersTheUpgradeAndStillListsRefunds) {
    KitWindow win;
    Bill spend = withRefunds(mine(bill(5, 90, 90)), {{91, 10}});
    // The older mark is set next to a link to record 92, so both forms are present on one bill.
    spend.ensureExtra().baoxiaoed = 1;
    spend.ensureExtra().bxs = IdAmountMap{{92, 40}};
    Bill refund = mine(bill(Bill::Refund, 10, 91));
    Bill record = mine(bill(Bill::BaoxiaoRecord, 40, 92));
    BillDao().saveAll({refund, record, spend});
    const QList<Bill> loaded = bill_preview_logic::loadBindBills(spend);
    // Record 92 is stored and linked too, yet it is left out while the older mark is set; the
    // refund remains.
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded.front().id, 91);
    int upgrades = 0;
    // Counts the calls instead of opening the manager, so one tap must give exactly one.
    billDoors().bxManage = [&upgrades](const QWidget*) { ++upgrades; };
    BillPreviewSheet* sheet = open(win, spend);
    ASSERT_NE(sheet, nullptr);
    auto* button = sheet->findChild<ZVTapRow*>("bxUpgrade");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(sheet->findChild<BillPreviewBindBillsLayout*>()->rows().size(), 1);
}

// With the program's own wiring the upgrade opens the reimbursement manager over the sheet.
TEST_F(BillPreviewTest, TheUpgradeOfTheOlderMarkingOpensTheReimbursementManager) {
    installScreenParts();
    KitWindow win;
    Bill spend = mine(bill(5, 90, 93));
    spend.ensureExtra().baoxiaoed = 1;
    // Record 94 is not stored here; the mark itself is enough for the upgrade button to appear.
    spend.ensureExtra().bxs = IdAmountMap{{94, 40}};
    BillPreviewSheet* sheet = open(win, spend);
    ASSERT_NE(sheet, nullptr);
    auto* button = sheet->findChild<ZVTapRow*>("bxUpgrade");
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    KitWindow::settle();
    EXPECT_TRUE(qobject_cast<BxManagePage*>(win.nav->topContent()));
}

TEST_F(BillPreviewTest, MissingSourcesAndUnknownTypes) {
    Bill refund = mine(bill(Bill::Refund, 10, 100));
    refund.ensureExtra().refundsid = 555; // not stored
    EXPECT_FALSE(bill_preview_logic::loadSourceBill(refund));
    Bill record = mine(bill(Bill::BaoxiaoRecord, 10, 101));
    record.ensureExtra().bxsid = 0; // no lookup
    EXPECT_FALSE(bill_preview_logic::loadSourceBill(record));

    KitWindow win;
    // Built directly, without a sheet, to compare two types: the pack gets no notice, type 23
    // does.
    BillPreviewNeedUpgrade pack(bill(Bill::BaoxiaoPack, 1, 102));
    EXPECT_EQ(pack.findChild<QLabel*>("needUpgrade"), nullptr);
    BillPreviewNeedUpgrade unknown(bill(23, 1, 103));
    QLabel* notice = unknown.findChild<QLabel*>("needUpgrade");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text().contains("here"));
    EXPECT_TRUE(bill_preview_logic::build(bill(23, 1, 103), true, true, true).needUpgrade);
}

TEST_F(BillPreviewTest, TextsFromOtherDevicesAndMembersShowAsTypedNotAsMarkup) {
    KitWindow win;
    Bill b = mine(bill(Bill::Spend, 12, 104));
    b.remark = QStringLiteral("<b>x</b>");
    b.category = category("<i>Food</i>");
    BillPreviewSheet* sheet = open(win, b);
    ASSERT_NE(sheet, nullptr);
    for (const QString& typed : {QStringLiteral("<b>x</b>"), QStringLiteral("<i>Food</i>")}) {
        SCOPED_TRACE(typed.toStdString());
        int shown = 0;
        for (const QLabel* l : sheet->findChildren<QLabel*>()) {
            // Compares the raw text, tags included, so other labels are skipped.
            if (l->text() != typed) continue;
            ++shown;
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << "a label guessing the format would render the tags";
        }
        // Without this count the test would pass unnoticed if no label carried the text, since the
        // format check would not run.
        EXPECT_GT(shown, 0);
    }
}
