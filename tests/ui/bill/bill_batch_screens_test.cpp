/*
 * Drives batch editing of bills through live widgets: a list where a long press starts a
 * selection, the bar that appears below it, and the page that modifies the selected bills. They
 * share one selection, the state behind billBatchProvider(), so the tests read that state to learn
 * what a press did, and TearDown ends the selection for the next test. BatchListHost builds list
 * and bar in a window. The tests hold one row, tap others to add them, then close the bar or go on
 * through warning, page and code dialog to a save. The last test puts the same screens through a
 * layout check in several forms and saves pictures.
 */
#include "bean/billlist/bill_list_model.h"
#include "bill_fixture.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "support/test_env.h"
#include "sync/sync_fixture.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_modify_page.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/refreshlist/refresh_list_view.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace bill_fixture;

namespace bill_batch_screens_test_impl {

// A bill list as the home lists host it: the list, its selection binding and the bar below.
struct BatchListHost {
    // Held by value, while the delegate, binding, list and bar are handed root as their parent and
    // belong to the window.
    BillListModel model;
    BillItemDelegate* delegate = nullptr;
    BillBatchListBinding* binding = nullptr;
    RefreshListView* list = nullptr;
    BillBatchOperationPanel* panel = nullptr;
    // Counts taps that the binding did not take for the selection, which is where a home list
    // would open the bill.
    int opened = 0;

    // The model is filled and the binding made before the list, because the list's options point
    // at both. The callbacks capture this, so a host must stay where it was built for as long as
    // its list can be clicked.
    BatchListHost(QWidget* root, const QList<Bill>& bills, bool roundBottom) {
        model.refresh(bills);
        delegate = new BillItemDelegate(root);
        binding = new BillBatchListBinding(delegate, &model, root);
        RefreshListView::Options o{.model = &model, .delegate = delegate};
        // The binding gets each tap first. True means it used the tap to toggle a row; false means
        // no selection is on and the tap counts as opening the bill.
        o.onItemClick = [this](int row) {
            if (!binding->onItemClick(row)) ++opened;
        };
        o.onItemLongPress = [this](int row) { binding->onItemLongPress(row); };
        auto* col = new QVBoxLayout(root);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        list = new RefreshListView(std::move(o), root);
        // Stretch 1 gives the list the spare height, so the bar takes just its own height when
        // shown and none while hidden.
        col->addWidget(list, 1);
        panel = new BillBatchOperationPanel(roundBottom, root);
        col->addWidget(panel);
        KitWindow::settle();
    }
    // Finds a bill's row by id, since rows and bills do not match one to one: a day header is a
    // row without a bill. Returns -1 when no row holds the id.
    int rowOf(qint64 id) const {
        for (int r = 0; r < model.rowCount(); ++r)
            if (const BillListRow* row = model.rowAt(r); row && row->bill && row->bill->id == id) return r;
        return -1;
    }
    // The point in viewport coordinates that the mouse events below aim at. The id must be in the
    // list.
    QPoint centre(qint64 id) const { return list->rowRect(rowOf(id)).center(); }
    QWidget* viewport() const { return list->listView()->viewport(); }
    // Starts a selection by a long press: the button stays down until selection mode is on, and
    // then comes up. Use it with no selection running, because otherwise the wait ends at once and
    // the press is no longer a long one.
    void hold(qint64 id) const {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, centre(id));
        EXPECT_TRUE(testenv::waitUntil([] { return billBatchProvider()->state().isSelectionMode(); }));
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, centre(id));
        KitWindow::settle();
    }
    // Press and release without a pause, so it counts as a short tap: it toggles the row while
    // selecting and raises opened otherwise.
    void tap(qint64 id) const {
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, centre(id));
        KitWindow::settle();
    }
};

// Builds four bills with ids 70 to 73, amounts 12.5 to 15.5 and times 0, 3600, 7200 and 10800
// below the fixture's. The first three have type 0 and the last type 1, so a test can pick a
// uniform or a mixed selection by index.
QList<Bill> sampleBills(const QString& user) {
    QList<Bill> out;
    const QStringList names = {"Lunch", "Taxi", "Coffee", "Books"};
    for (int i = 0; i < names.size(); ++i) {
        Bill b = bill(i == 3 ? 1 : 0, 12.5 + i, 70 + i);
        b.userid = user;
        b.time -= i * 3600;
        b.remark = names[i];
        b.category = category(names[i], 10 + i, i == 3 ? 1 : 0);
        b.cateid = 10 + i;
        // One distinct picture name per bill, img0 to img3; the screenshot test offers the names
        // of the two bills it selects.
        b.images = QStringList{QString("img%1").arg(i)};
        out << b;
    }
    return out;
}

// Puts subject, theme and size into the file name so that no form overwrites another's picture:
// "bar", "light" and 390 by 800 give bill_batch_bar_light_390x800.png in the screenshot folder.
QString shot(const char* what, const char* theme, const screenshots::Size& s) {
    return screenshots::dir() + QString("/bill_batch_%1_%2_%3x%4.png").arg(what, theme).arg(s.w).arg(s.h);
}

} // namespace bill_batch_screens_test_impl

using namespace bill_batch_screens_test_impl;

class BillBatchScreensTest : public SyncTest {
protected:
    // The folder picker hook and the selection live outside the fixture and would carry over into
    // the next test, so both are cleared before the base class tears down.
    void TearDown() override {
        BillBatchOperationPanel::setFolderPickerForTest({});
        billBatchProvider()->exitSelectionMode();
        SyncTest::TearDown();
    }
};

// Follows the bar from hidden, through a growing count, back to hidden. A tap after closing must
// open a bill again, which shows that the list has left selection mode as well as the bar.
TEST_F(BillBatchScreensTest, TheBarFollowsTheSelectionAndItsCloseEndsIt) {
    KitWindow win(390, 800);
    BatchListHost host(win.root, sampleBills(uid), false);
    EXPECT_FALSE(host.panel->isVisible());
    host.hold(70);
    ASSERT_TRUE(billBatchProvider()->state().isSelectionMode());
    EXPECT_TRUE(host.panel->isVisible());
    EXPECT_EQ(host.panel->countLabel()->text(), " 1 ");
    host.tap(71);
    host.tap(72);
    EXPECT_EQ(host.panel->countLabel()->text(), " 3 ");
    // The long press, its release and both taps all went to the selection.
    EXPECT_EQ(host.opened, 0);

    auto* close = host.panel->findChild<QAbstractButton*>("batchClose");
    ASSERT_TRUE(close);
    QTest::mouseClick(close, Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(billBatchProvider()->state().isSelectionMode());
    EXPECT_FALSE(host.panel->isVisible());
    host.tap(70);
    EXPECT_EQ(host.opened, 1);
}

// Runs the whole path from long press to saved bills, then checks the server, the local database,
// the selection and the toast. Bill 73 is left unselected as the control that must keep its
// remark.
TEST_F(BillBatchScreensTest, EndToEndLongPressTickModifyAndSave) {
    const QList<Bill> bills = sampleBills(uid);
    QList<Bill> stored;
    for (Bill b : bills) {
        // Marks the stored copies as unsent, so that the push below carries them to the server,
        // where the batch request needs to find them.
        b.status = Bill::Changed;
        b.category.reset();
        stored << b;
    }
    BillDao().saveAll(stored);
    ASSERT_TRUE(pushOnly());
    // Drops the requests of the preparing push, so the count after the save covers the batch
    // request alone.
    server->clearRequests();

    KitWindow win(390, 800);
    BatchListHost host(win.root, bills, false);
    host.hold(70);
    host.tap(71);
    host.tap(72);
    ASSERT_EQ(billBatchProvider()->state().selectedCount(), 3);

    auto* modify = host.panel->findChild<QAbstractButton*>("batchModify");
    ASSERT_TRUE(modify);
    QTest::mouseClick(modify, Qt::LeftButton);
    KitWindow::settle();
    // The modify button first raises a warning; the page comes after its confirm button is
    // pressed.
    auto* warn = win.nav->topContent()->findChild<QPushButton*>("dialogConfirm");
    ASSERT_TRUE(warn);
    QTest::mouseClick(warn, Qt::LeftButton);
    // The page does not open at once, so it is waited for up to 5 seconds. On failure the last
    // toast and the navigator depth show where the flow stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.window->findChild<BillBatchModifyPage*>() != nullptr; }, 5000))
        << Toast::last().text.toStdString() << " depth " << win.nav->depth();
    auto* page = win.window->findChild<BillBatchModifyPage*>();
    KitWindow::settle();
    EXPECT_TRUE(billBatchProvider()->state().isSelectionMode()); // the modify page keeps it
    EXPECT_EQ(page->findChild<QLabel*>("batchModifyCount")->text(), "Total 3 bills");

    page->remarkField()->setText("paid together");
    // The dialog is opened by a direct call instead of a click on the row. Toggling flag 1 and
    // confirming must show up both in the row's label here and in isNotCount() of the saved bills
    // further down.
    page->onChooseFlag();
    KitWindow::settle();
    auto* flags = win.window->findChild<BillFlagDialog*>();
    ASSERT_TRUE(flags);
    flags->logic().toggleFlag(1);
    flags->confirm();
    KitWindow::settle();
    EXPECT_EQ(page->valueLabel(BillBatchModifyPage::Field::Flag)->text(), "Exclude from Income & Expense");

    auto* save = page->findChild<QAbstractButton*>("batchModifySave");
    ASSERT_TRUE(save);
    QTest::mouseClick(save, Qt::LeftButton);
    KitWindow::settle();
    // The save button leads to another dialog, which is now the navigator's top content and asks
    // for a code.
    QWidget* codeDialog = win.nav->topContent();
    auto* message = codeDialog->findChild<QLabel*>("dialogMessage");
    auto* field = codeDialog->findChild<QLineEdit*>("dialogField");
    auto* confirm = codeDialog->findChild<QPushButton*>("dialogConfirm");
    ASSERT_TRUE(message && field && confirm);
    EXPECT_TRUE(message->text().startsWith("Bills cannot be restored after batch modification, "));
    // The code is the last four characters of the dialog's own message, so the test copies it from
    // there into the field.
    field->setText(message->text().right(4));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The page closing is the sign that the save is through. The limit is longer here because a
    // request to the server lies in between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return win.window->findChild<BillBatchModifyPage*>() == nullptr; }, 10000));

    const auto sent = requestsTo("billbatch/modify");
    // Three bills go out in one request, not one request each.
    ASSERT_EQ(sent.size(), 1u);
    // Maps the id of each live bill on the server to its remark.
    const std::map<qint64, QString> live = serverLive();
    EXPECT_EQ(live.at(70), "paid together");
    EXPECT_EQ(live.at(71), "paid together");
    EXPECT_EQ(live.at(72), "paid together");
    EXPECT_EQ(live.at(73), "Books");
    // The local rows must have taken both choices too, the remark and the flag.
    for (qint64 id : {70, 71, 72}) {
        const std::optional<Bill> b = BillDao().findById(id);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->remark, QString("paid together"));
        EXPECT_TRUE(b->isNotCount());
    }
    EXPECT_EQ(BillDao().findById(73)->remark, QString("Books"));
    EXPECT_FALSE(billBatchProvider()->state().isSelectionMode());
    EXPECT_FALSE(host.panel->isVisible());
    EXPECT_EQ(Toast::last().text, "Modified successfully");
}

// Clearing a value that was not chosen must do nothing, not even raise a toast, while clearing a
// chosen one resets its row and says so.
TEST_F(BillBatchScreensTest, ModifyRowsClearOnlyChosenValues) {
    KitWindow win(390, 800);
    auto* page = new BillBatchModifyPage(2, {sampleBills(uid)[0], sampleBills(uid)[1]});
    gotoPageWithRouteName(win.root, page);
    KitWindow::settle();
    using F = BillBatchModifyPage::Field;
    EXPECT_EQ(page->row(F::Tags), nullptr); // tags are off for this user
    int otherTitles = 0;                    // one title over the remark and time; the flag card has none of its own
    for (QLabel* l : page->findChildren<QLabel*>())
        otherTitles += l->text() == S::of().batch_form_other_info();
    EXPECT_EQ(otherTitles, 1);
    // Compared by count, since the text of the last toast could not tell a repeated toast from
    // none.
    const int before = Toast::shownCount();
    page->clearField(F::Time); // unchanged: nothing, no toast
    EXPECT_EQ(Toast::shownCount(), before);
    EXPECT_EQ(page->valueLabel(F::Time)->text(), "Unchanged");

    // The choice is written straight into the presenter, past the picker, so refresh() is needed
    // before the label shows it.
    page->presenter().choices().time = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
    page->refresh();
    EXPECT_EQ(page->valueLabel(F::Time)->text(), "2024-03-07 09:05");
    page->clearField(F::Time);
    EXPECT_EQ(Toast::last().text, "Time selection cleared");
    EXPECT_EQ(page->valueLabel(F::Time)->text(), "Unchanged");

    // Text typed into the field reaches the presenter's choices by itself, with no refresh().
    // Clearing must empty both the field and the choice.
    page->remarkField()->setText("x");
    ASSERT_TRUE(page->presenter().choices().remark);
    page->clearField(F::Remark);
    EXPECT_EQ(page->remarkField()->text(), "");
    EXPECT_FALSE(page->presenter().choices().remark);
    EXPECT_EQ(Toast::last().text, "Remark cleared");

    // Income and spend together: the book and category rows refuse with a dialog.
    auto* mixed = new BillBatchModifyPage(2, {sampleBills(uid)[0], sampleBills(uid)[3]});
    gotoPageWithRouteName(win.root, mixed);
    KitWindow::settle();
    mixed->onChooseBook();
    KitWindow::settle();
    // The refusal dialog lies on top of the page, so its message is looked up in the navigator's
    // top content.
    auto* msg = win.nav->topContent()->findChild<QLabel*>("dialogMessage");
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->text(), "Selected bills contain multiple types, involving category changes, so switching books is "
                           "not supported.");
}

// Lays out four screens per theme and size: the bar, the picture dialog, and the modify page empty
// and filled. Each is checked and saved.
TEST_F(BillBatchScreensTest, Screenshots) {
    const QList<Bill> bills = sampleBills(uid);
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        {
            KitWindow win(s.w, s.h);
            // Forms wider than 500 get the bar with the rounded bottom.
            BatchListHost host(win.root, bills, s.w > 500);
            // Selects through the provider instead of the mouse, which spares each form the wait
            // for a long press.
            billBatchProvider()->enterSelectionMode(bills[0]);
            billBatchProvider()->toggleSelection(bills[2]);
            KitWindow::settle();
            const QString path = shot("bar", theme, s);
            // An empty description means the layout check found nothing to report. The path is
            // printed on failure so the picture can be looked at.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();

            host.panel->showImageChoice({"img0", "img2"});
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString dialog = shot("pictures", theme, s);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), dialog)), "")
                << dialog.toStdString();
            // The selection outlives this window, and TearDown runs after all forms rather than
            // between them, so it is ended here.
            billBatchProvider()->exitSelectionMode();
        }
        {
            // The block above has closed by now, so its window and list are gone before this one
            // is built.
            KitWindow win(s.w, s.h);
            // Turns the tags row on. The switch belongs to the user's settings and not to the
            // page, so it is set before the page is built.
            UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
            auto* page = new BillBatchModifyPage(3, bills.mid(0, 3));
            gotoPageWithRouteName(win.root, page);
            EXPECT_TRUE(screenshots::waitForQuiet());
            KitWindow::settle();
            const QString empty = shot("modify_empty", theme, s);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), empty)), "")
                << empty.toStdString();

            Book book(5, uid);
            book.name = QString("Travel");
            Category cat(QString("Snacks"), 0);
            cat.id = 9;
            // A reference into the presenter, so the assignments below change the page's own
            // choices; refresh() then brings them into the rows.
            auto& c = page->presenter().choices();
            c.book = book;
            c.category = cat;
            c.time = QDateTime(QDate(2024, 3, 7), QTime(9, 5));
            c.flag = 3;
            c.tags = tags({"trip", "family"});
            page->remarkField()->setText("Paid together");
            page->refresh();
            KitWindow::settle();
            const QString filled = shot("modify_filled", theme, s);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), filled)), "")
                << filled.toStdString();
            // Back to off, the state in which ModifyRowsClearOnlyChosenValues expects no tags row.
            UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 0);
        }
    });
}
