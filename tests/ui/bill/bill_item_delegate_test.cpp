/*
 * Checks how the bill list delegate and the single-row widget measure, paint and react to clicks.
 * The list tests feed dayOfBills() into a BillListModel and ask the delegate about its rows, while
 * the widget tests put a row into a KitWindow and read the navigation depth after a click. The
 * display switches live in shared providers that delegate and widgets read, so the fixture turns
 * them off after each test. Window tests call settle() before they look at a result that a click
 * or a switch flip brings about.
 */
#include "bean/billlist/bill_list_model.h"
#include "bill_fixture.h"
#include "logic/doors/bill_doors.h"
#include "logic/state/home_state_provider.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>

using namespace bill_fixture;

namespace bill_item_delegate_test_impl {

// Writes to providers shared by the whole process, so a value set here stays until the next call.
void setSwitches(bool remarkFirst, bool fullCategory, bool showIcon) {
    home_providers::billRemarkFirstSwitchProvider().get()->set(remarkFirst);
    home_providers::billFullCategorySwitchProvider().get()->set(fullCategory);
    home_providers::billShowIconSwitchProvider().get()->set(showIcon);
}

// A day of bills of every look: remark, fee, tags, images, a refund, a reimbursed spend.
QList<Bill> dayOfBills() {
    QList<Bill> out;
    // The bills lie an hour apart, counting back from this time. In UTC that runs from 05:46:40 on
    // 6 December to 18:46:40 on the 5th, so the list crosses midnight there.
    const qint64 t = 1765000000;
    for (int i = 0; i < 12; ++i) {
        // The differing remainders mix the looks: bill 0 has a remark, a tag and an image, bill 6
        // a remark, a fee and an image, bill 10 a fee and a tag. Bills 1, 5 and 9 are of type 1.
        Bill b = bill(i % 4 == 1 ? 1 : 0, 10 + i, 500 + i);
        b.time = t - i * 3600;
        b.category = subCategory(i % 2 ? "Lunch" : "Taxi", 20 + i % 2);
        b.editSide().parentCategory = category("Daily", 19);
        if (i % 3 == 0) b.remark = QStringLiteral("remark %1").arg(i);
        if (i % 4 == 2) b = withFee(b, 1);
        if (i % 5 == 0) b.setTagList(tags({"trip"}));
        if (i % 6 == 0) b.images = QStringList{"pic" + QString::number(i)};
        out << b;
    }
    return out;
}

} // namespace bill_item_delegate_test_impl

using namespace bill_item_delegate_test_impl;

class BillItemDelegateTest : public MoneyDisplayTest {
protected:
    void TearDown() override {
        // The switches outlive the test, so they are turned off here or the next test would start
        // with them.
        setSwitches(false, false, false);
        MoneyDisplayTest::TearDown();
    }
};

TEST_F(BillItemDelegateTest, RowHeightsAreTheSameInAllEightSwitchStates) {
    BillListModel model;
    model.refresh(dayOfBills());
    BillItemDelegate delegate;
    QStyleOptionViewItem option;
    // Only the width matters for measuring; the height of 10 is a filler that the size hint does
    // not return.
    option.rect = QRect(0, 0, 390, 10);
    auto heights = [&] {
        QList<int> out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << delegate.sizeHint(option, model.index(r)).height();
        return out;
    };
    setSwitches(false, false, false);
    const QList<int> base = heights();
    ASSERT_EQ(base.size(), model.rowCount());
    for (int s = 1; s < 8; ++s) {
        // The bits of s are the switches: s = 5 is binary 101, which turns on remark first and the
        // icon and leaves full category off.
        setSwitches(s & 1, s & 2, s & 4);
        EXPECT_EQ(heights(), base) << "switch state " << s;
    }
}

// Compares the size hint with the height worked out from the complete row content, so a shortcut
// in measuring cannot drift away from what is painted.
TEST_F(BillItemDelegateTest, MeasuredHeightsAreThoseOfTheFullRowAtPhoneAndDesktopWidths) {
    QList<Bill> bills = dayOfBills();
    // A copy under a new id and another owner, which adds the row of another member's bill to the
    // list.
    Bill other = bills[3];
    other.id = 900;
    other.userid = "someone else";
    bills << other;
    BillListModel model;
    model.refresh(bills);
    const BillItemDelegate plain;
    BillItemDelegate dated({.showDate = true, .fullDate = true, .inAssetList = true});
    // Bills with an even id count as checked, so both states of the check box are measured.
    dated.setSelection({.on = true, .isChecked = [](const Bill& b) { return b.id % 2 == 0; }});
    int groups = 0;
    // The cast gives both entries the type const BillItemDelegate*, without which the braced list
    // has no single element type.
    for (const BillItemDelegate* delegate : {&plain, static_cast<const BillItemDelegate*>(&dated)}) {
        for (const int width : {390, 1200}) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, width, 10);
            for (int r = 0; r < model.rowCount(); ++r) {
                const BillListRow* row = model.rowAt(r);
                ASSERT_TRUE(row);
                const int full = row->isGroup()
                                     ? bill_item_paint::groupHeaderHeight(bill_item_logic::buildBillGroup(*row->group))
                                     : bill_item_paint::rowHeight(delegate->contentOf(*row));
                // Adds one for each group header, so the check after the loops proves that the
                // header branch was measured at all.
                groups += row->isGroup();
                EXPECT_EQ(delegate->sizeHint(option, model.index(r)), QSize(width, full)) << "row " << r;
            }
        }
    }
    EXPECT_GT(groups, 0);
}

TEST_F(BillItemDelegateTest, ASwitchFlipRepaintsTheListWithoutAReset) {
    KitWindow win(390, 800);
    BillListModel model;
    model.refresh(dayOfBills());
    auto* delegate = new BillItemDelegate(win.root);
    auto* list = new RefreshListView({.model = &model, .delegate = delegate}, win.root);
    list->resize(390, 800);
    list->show();
    KitWindow::settle();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // Showing the list may already have counted repaints, so the test compares with this number
    // and not with zero.
    const int before = delegate->repaintCount();
    home_providers::billRemarkFirstSwitchProvider().get()->set(true);
    home_providers::billShowIconSwitchProvider().get()->set(true);
    KitWindow::settle();
    // One repaint request per flip, even though the event loop runs only once after both.
    EXPECT_EQ(delegate->repaintCount(), before + 2);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 0);
    // What the rows show follows the switch at once.
    const BillListRow* row = model.rowAt(1);
    ASSERT_TRUE(row && row->bill);
    // With remark first on, the title is the remark, or the bill's own title if it has none.
    EXPECT_EQ(delegate->contentOf(*row).title.text, row->bill->remark.value_or(row->bill->getTitle()));
}

TEST_F(BillItemDelegateTest, WidgetRowOpensTheDetailSheetOnlyWhenItCanBeClicked) {
    KitWindow win(390, 800);
    Bill b = bill(0, 12);
    b.category = category("Lunch");
    // With canClick off the row still receives the click but pushes no page, so the depth stays 0.
    // The second row is built with the default options and opens the sheet.
    auto* row = bill_item::buildBillItemRow(0, b, {.canClick = false});
    row->setParent(win.root);
    row->setGeometry(0, 0, 390, row->sizeHint().height());
    row->show();
    KitWindow::settle();
    QTest::mouseClick(row, Qt::LeftButton);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);

    auto* tappable = bill_item::buildBillItemRow(0, b);
    tappable->setParent(win.root);
    tappable->setGeometry(0, 100, 390, tappable->sizeHint().height());
    tappable->show();
    QTest::mouseClick(tappable, Qt::LeftButton);
    KitWindow::settle();
    ASSERT_EQ(win.nav->depth(), 1);
    auto* sheet = win.window->findChild<BillPreviewSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->options().withBindBills);
    EXPECT_EQ(sheet->bill().id, b.id);
}

// The pack holds two records, so it is not folded into a single bill and has to go through the
// packPage door.
TEST_F(BillItemDelegateTest, APackOfSeveralRecordsOpensThePackPageThroughItsDoor) {
    KitWindow win(390, 800);
    Bill pack = bill(Bill::BaoxiaoPack, 0, 100);
    for (int i = 0; i < 2; ++i)
        pack.addPackBill(bill(Bill::BaoxiaoRecord, 5, 200 + i));
    QList<qint64> opened;
    billDoors().packPage = [&opened](const QWidget*, const Bill& p) { opened << p.id; };
    bill_item::openBill(win.root, pack, true);
    // Emptying the door sets up the next call and also drops the lambda, which refers to the local
    // list and must not outlive this test.
    billDoors().packPage = nullptr;
    bill_item::openBill(win.root, pack, true); // no page installed: nothing opens
    KitWindow::settle();
    // One id means that only the first call got through, and the depth of 0 shows that no detail
    // sheet opened in its place.
    EXPECT_EQ(opened, QList<qint64>({100}));
    EXPECT_EQ(win.nav->depth(), 0);
}

TEST_F(BillItemDelegateTest, SelectionModeAsksBeforeTogglingTheCheckBox) {
    KitWindow win(390, 800);
    Bill b = bill(0, 12, 9);
    QList<qint64> toggled;
    // Captured by reference, so changing it later changes the answer of the row that is already
    // built.
    bool allow = false;
    auto* row = bill_item::buildBillItemRow(0, b,
                                            {.onCheckClicked = [&toggled](const Bill& x) { toggled << x.id; },
                                             .onPreCheckClicked = [&allow](const Bill&) { return allow; }});
    row->setParent(win.root);
    row->setGeometry(0, 0, 390, row->sizeHint().height());
    row->show();
    KitWindow::settle();
    // Passing the check callbacks is enough to give the row a check box, which starts unchecked.
    ASSERT_TRUE(row->content().checked.has_value());
    EXPECT_FALSE(*row->content().checked);
    // The box depends on the row's rectangle, so it is worked out after the geometry has been set.
    const QPoint check = bill_item_paint::prefixBox(row->rect(), row->content()).center();
    QTest::mouseClick(row, Qt::LeftButton, {}, check);
    EXPECT_TRUE(toggled.isEmpty()); // refused
    allow = true;
    QTest::mouseClick(row, Qt::LeftButton, {}, check);
    EXPECT_EQ(toggled, QList<qint64>({9}));
    // The row flips its own check mark in addition to calling back.
    EXPECT_TRUE(*row->content().checked);
    EXPECT_EQ(win.nav->depth(), 0); // the check box opens nothing
}

// A row that is neither a group nor a bill paints a red strip instead of failing; a bill row
// beside it does not.
TEST_F(BillItemDelegateTest, ARowThatIsNoBillPaintsTheDataErrorStrip) {
    QStandardItemModel foreign;
    foreign.appendRow(new QStandardItem(QStringLiteral("not a bill")));
    BillListModel bills;
    bills.refresh(dayOfBills());
    int billRow = 0;
    // Skips the group headers, since the comparison needs a row that holds a bill.
    while (billRow < bills.rowCount() && bills.rowAt(billRow)->isGroup())
        ++billRow;
    ASSERT_LT(billRow, bills.rowCount());
    BillItemDelegate delegate;
    auto tinted = [&](const QModelIndex& index) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 390, 10);
        const int h = delegate.sizeHint(option, index).height();
        EXPECT_GT(h, 0);
        // The height comes from the delegate first; painting and the sampled pixel both rely on
        // the rectangle having that height.
        option.rect = QRect(0, 0, 390, h);
        QImage img(390, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            // The inner scope ends the painter before the image is read.
            QPainter p(&img);
            delegate.paint(&p, option, index);
        }
        const QColor c = img.pixelColor(200, h - 3); // below the text, inside the card
        // Red must lead green and blue by more than 20. The white background has a lead of 0 and
        // fails, while a pale red such as 255, 220, 220 leads by 35 and passes.
        return c.red() - c.green() > 20 && c.red() - c.blue() > 20;
    };
    EXPECT_TRUE(tinted(foreign.index(0, 0)));
    EXPECT_FALSE(tinted(bills.index(billRow)));
}
