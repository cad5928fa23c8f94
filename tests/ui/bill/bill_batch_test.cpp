/*
 * Tests the selection logic beneath the batch screens: which rows count as the same bill, how
 * toggling treats single bills and packs, which navigation ends a selection, and how a list turns
 * presses into selection changes. The toggling test works on a notifier of its own, while the
 * navigation and list tests go through the shared one that billBatchProvider() returns, and
 * TearDown ends that selection. The list test sends mouse events and reads each row's tick from
 * the delegate's content.
 */
#include "bean/billlist/bill_list_model.h"
#include "bill_fixture.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/batch/bill_batch_route_observer.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>

using namespace bill_fixture;

namespace bill_batch_test_impl {

// Builds a pack row with id -1 and one record of amount 5 for each member id. Row and records
// carry the same packId, so pack(40, {11, 12, 13}) gives four bills that all say 40.
Bill pack(qint64 packId, const QList<qint64>& memberIds) {
    Bill p = bill(Bill::BaoxiaoPack, 0, -1);
    p.packId = packId;
    for (qint64 id : memberIds) {
        Bill m = bill(Bill::BaoxiaoRecord, 5, id);
        m.packId = packId;
        p.addPackBill(m);
    }
    return p;
}

// Keeps the order of the state, so comparing the result checks the order of selection as well as
// its content.
QList<qint64> ids(const BillBatchState& s) {
    QList<qint64> out;
    for (const Bill& b : s.bills())
        out << b.id;
    return out;
}

} // namespace bill_batch_test_impl

using namespace bill_batch_test_impl;

class BillBatchTest : public MoneyDisplayTest {
protected:
    // Ends the shared selection, which a failed test may have left on.
    void TearDown() override {
        billBatchProvider()->exitSelectionMode();
        MoneyDisplayTest::TearDown();
    }
    // Separate from the shared provider and fresh for each test, so toggling here touches no list
    // or page.
    BillBatchNotifier n;
};

// A row's key is built from id, pack id, type and refund source. The five bills share id 7 and
// differ in one of the other values each.
TEST_F(BillBatchTest, KeysTellRowsApartByAllFourValues) {
    using bill_batch_provider::getBillBatchKey;
    const Bill plain = bill(0, 5, 7);
    Bill otherPack = plain;
    otherPack.packId = 3;
    Bill otherType = plain;
    otherType.type = 1;
    Bill unsetSource = plain;
    unsetSource.ensureExtra(); // an extra part whose refund source is unset (-1)
    Bill withSource = plain;
    withSource.ensureExtra().refundsid = 9;
    const QList<Bill> distinct = {plain, otherPack, otherType, unsetSource, withSource};
    // Compares each bill with all five, itself included: of the 25 pairs, the five on the diagonal
    // must match and the other twenty must not.
    for (int i = 0; i < distinct.size(); ++i)
        for (int j = 0; j < distinct.size(); ++j)
            EXPECT_EQ(getBillBatchKey(distinct[i]) == getBillBatchKey(distinct[j]), i == j) << i << " vs " << j;
    // A source of -1 in an existing extra part and no extra part at all are different keys.
    EXPECT_EQ(getBillBatchKey(unsetSource).refundSourceId, std::optional<qint64>(-1));
    EXPECT_EQ(getBillBatchKey(plain).refundSourceId, std::nullopt);
    // The amount is not part of the key: 5 and 99 with the same id and type hash alike.
    EXPECT_EQ(qHash(getBillBatchKey(plain)), qHash(getBillBatchKey(bill(0, 99, 7))));
}

TEST_F(BillBatchTest, TogglingSinglesAndPacks) {
    // The only bill toggled off ends selection mode.
    n.enterSelectionMode(bill(0, 1, 1));
    // Entering selects the given bill too, so the count starts at 1.
    EXPECT_TRUE(n.state().isSelectionMode());
    EXPECT_EQ(n.state().selectedCount(), 1);
    n.toggleSelection(bill(0, 1, 1));
    EXPECT_FALSE(n.state().isSelectionMode());
    EXPECT_TRUE(n.state().bills().isEmpty());

    // A pack of three: the row and its records, counted without the row.
    const Bill p = pack(40, {11, 12, 13});
    n.enterSelectionMode(bill(0, 1, 1));
    n.toggleSelection(p);
    // The pack row stands before its members with id -1. The state holds five bills but counts
    // four, since the pack row is not a bill of its own.
    EXPECT_EQ(ids(n.state()), (QList<qint64>{1, -1, 11, 12, 13}));
    EXPECT_EQ(n.state().selectedCount(), 4);
    EXPECT_TRUE(n.state().isChecked(p));

    // One member off keeps the pack row.
    n.toggleSelection(p.packBills()->at(1));
    EXPECT_EQ(ids(n.state()), (QList<qint64>{1, -1, 11, 13}));
    EXPECT_EQ(n.state().selectedCount(), 3);
    EXPECT_TRUE(n.state().isChecked(p));

    // The pack row again removes it and every member.
    n.toggleSelection(p);
    EXPECT_EQ(ids(n.state()), (QList<qint64>{1}));
    // Bill 1 is still selected, so removing the pack does not end selection mode.
    EXPECT_TRUE(n.state().isSelectionMode());

    // Same id, another pack id or type: selected apart.
    Bill samePackless = bill(0, 1, 1);
    samePackless.packId = 40;
    Bill sameOtherType = bill(1, 1, 1);
    n.toggleSelection(samePackless);
    n.toggleSelection(sameOtherType);
    // Three bills with id 1 are selected side by side. Toggling the plain one next must remove
    // that one alone and leave the other two.
    EXPECT_EQ(n.state().selectedCount(), 3);
    n.toggleSelection(bill(0, 1, 1));
    EXPECT_EQ(n.state().selectedCount(), 2);
    EXPECT_FALSE(n.state().isChecked(bill(0, 1, 1)));

    // Entering again replaces the selection; a pack enters with its members.
    n.enterSelectionMode(p);
    EXPECT_EQ(ids(n.state()), (QList<qint64>{-1, 11, 12, 13}));
    EXPECT_EQ(n.state().selectedCount(), 3);
    n.exitSelectionMode();
    // After leaving, the state equals a newly made one, with no bills left behind.
    EXPECT_EQ(n.state(), BillBatchState());
}

// Popups and the batch modify page may cover the list without ending the selection, while a page
// with another route name ends it.
TEST_F(BillBatchTest, OnlyAnotherPagePushedEndsTheSelection) {
    KitWindow win(390, 800);
    bill_batch_route_observer::attach(win.nav);
    bill_batch_route_observer::attach(win.nav); // once per navigator
    auto selection = billBatchProvider();
    selection->enterSelectionMode(bill(0, 1, 1));

    int changes = 0;
    // Context object of the connection, declared after the counter so that it goes first and cuts
    // the connection while the counter still exists.
    QObject watcher;
    QObject::connect(selection.get(), &StateNode::changed, &watcher, [&] { ++changes; });

    win.nav->pushPopup(new QWidget, {.name = QStringLiteral("dialog")});
    win.nav->pushPopup(new QWidget, {.placement = PopupOptions::Placement::Bottom});
    // The route name is what spares this page; the widget itself is a plain QWidget like the one
    // pushed further down.
    win.nav->push(new QWidget, QString::fromLatin1(kBatchModifyRouteName));
    EXPECT_TRUE(selection->state().isSelectionMode());
    // Three pops undo the three pushes. Going back must not end the selection either.
    win.nav->pop();
    win.nav->pop();
    win.nav->pop();
    EXPECT_TRUE(selection->state().isSelectionMode());
    // Not one change was signalled, so the selection was not ended and set up again in between.
    EXPECT_EQ(changes, 0);

    win.nav->push(new QWidget, QStringLiteral("another_page"));
    EXPECT_FALSE(selection->state().isSelectionMode());
    EXPECT_EQ(changes, 1);
    win.nav->pop();
    // Coming back from the other page raises no further change.
    EXPECT_EQ(changes, 1);
}

// Checks the binding between list and selection by mouse, and that ticking rows does not reset the
// model.
TEST_F(BillBatchTest, ListBindingLongPressTapAndRepaintWithoutReset) {
    KitWindow win(390, 800);
    BillListModel model;
    QList<Bill> bills;
    for (int i = 0; i < 4; ++i) {
        Bill b = bill(0, 10 + i, 100 + i);
        b.time -= i * 60;
        b.category = category("Lunch");
        bills << b;
    }
    model.refresh(bills);
    auto* delegate = new BillItemDelegate(win.root);
    BillBatchListBinding binding(delegate, &model);
    int opened = 0;
    RefreshListView::Options o{.model = &model, .delegate = delegate};
    o.onItemClick = [&](int row) {
        // False from the binding means it did not use the tap, which then counts as opening the
        // bill.
        if (!binding.onItemClick(row)) ++opened;
    };
    o.onItemLongPress = [&](int row) { binding.onItemLongPress(row); };
    auto* list = new RefreshListView(std::move(o), win.root);
    list->resize(390, 800);
    list->show();
    KitWindow::settle();
    // Set up after the first refresh, so that it counts resets during selecting alone.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // Searches by id because day headers are rows too, with no bill in them.
    auto rowOfBill = [&](qint64 id) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (const BillListRow* row = model.rowAt(r); row && row->bill && row->bill->id == id) return r;
        return -1;
    };
    auto centre = [&](int itemRow) { return list->rowRect(itemRow).center(); }; // no header rows
    const int first = rowOfBill(100), second = rowOfBill(101);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // A short tap opens the bill; a held press starts selection and its release is no tap.
    QWidget* vp = list->listView()->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(first));
    EXPECT_EQ(opened, 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, centre(first));
    // The button stays down until the long press has started the selection; the release after it
    // must not count as a tap.
    ASSERT_TRUE(testenv::waitUntil([&] { return binding.isSelecting(); }));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, centre(first));
    KitWindow::settle();
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(binding.isSelecting());
    // The tick has three states: no value draws no box, false an empty box and true a ticked one.
    // Starting a selection therefore changes the unselected rows as well.
    EXPECT_EQ(delegate->contentOf(*model.rowAt(first)).checked, std::optional<bool>(true));
    EXPECT_EQ(delegate->contentOf(*model.rowAt(second)).checked, std::optional<bool>(false));

    // While selecting a tap toggles and a long press does nothing.
    binding.onItemLongPress(second);
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 1);
    QTest::mouseClick(vp, Qt::LeftButton, {}, centre(second));
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 2);
    EXPECT_EQ(delegate->contentOf(*model.rowAt(second)).checked, std::optional<bool>(true));
    EXPECT_EQ(opened, 1);

    // Untick both: selection ends, the rows lose their boxes; nothing was reset.
    binding.onItemClick(first);
    binding.onItemClick(second);
    // Toggling off the last selected bill ends the mode by itself, without a call to
    // exitSelectionMode().
    EXPECT_FALSE(binding.isSelecting());
    EXPECT_EQ(delegate->contentOf(*model.rowAt(first)).checked, std::nullopt);
    EXPECT_EQ(resets.count(), 0);
}
