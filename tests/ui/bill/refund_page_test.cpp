/*
 * Drives the real refund page in a window, with the server side of RefundTest behind it. Tests
 * open the page through its static functions or through the doors, let the event loop settle, find
 * the page among the window's children and then act on its fields and rows. The source bill and
 * the account can arrive after the page opens, so checks that depend on them wait for a condition.
 * The last test saves pictures of the page and checks its layout in each form.
 */
#include "refund_fixture.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/bill_doors.h"
#include "support/screenshot_forms.h"
#include "ui/base/navigator.h"
#include "ui/base/toast.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/image/image_panel_widget.h"
#include "ui/refund/refund_submit_page.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace refund_page_test {

const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

class RefundPageTest : public RefundTest {
protected:
    // User switches and the door functions are shared by all tests in the process. They are put
    // back before the base class signs the user out.
    void TearDown() override {
        UserApiConfigs::updateUserSwitch(QStringLiteral("billimageon"), 1);
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 0);
        billDoors() = BillDoors{};
        RefundTest::TearDown();
    }
    // A refund of 20 out of the source's 100 with one stored image, as the server keeps it.
    Bill refundWithImage(const Bill& source, qint64 assetId = -1) {
        // The refund and its source are linked from both ends: the refund names the source in
        // refundsid, and the source lists 9100 with 20 in rfds. The caller's source is copied and
        // stays without that entry; only the stored one has it. The fixed id allows one such
        // refund per test.
        Bill r = Bill::newInstance(uid, Bill::Refund, QStringLiteral("returned shoes"), source.time + 3600, 20);
        r.id = 9100;
        r.assetid = assetId;
        r.cateid = source.cateid;
        r.status = Bill::Synced;
        r.images = QStringList{kKey};
        r.ensureExtra().refundsid = source.id;
        Bill s = source;
        s.ensureExtra().rfds = IdAmountMap{{r.id, 20}};
        putBill(s);
        return putBill(r);
    }
    // Settling first gives the page time to be built. The result is null when no page opened, so
    // callers check it before use.
    static RefundSubmitPage* pageIn(KitWindow& win) {
        KitWindow::settle();
        return win.window->findChild<RefundSubmitPage*>();
    }
    // The slot holds a bill item only once the source is known; until then the cast gives null.
    static bool showsSource(RefundSubmitPage* page) { return qobject_cast<BillItemWidget*>(page->sourceSlot()); }
};

} // namespace refund_page_test

using namespace refund_page_test;

// With the switch off there is no row through which images could be picked, so the key expected in
// the request can only come from the stored refund. Losing it would delete the user's image with
// an unrelated change of amount.
TEST_F(RefundPageTest, WithImagesOffAnEditKeepsTheStoredImages) {
    UserApiConfigs::updateUserSwitch(QStringLiteral("billimageon"), 0);
    const Bill source = putSpend(31, 100, kJune);
    const Bill refund = refundWithImage(source);
    KitWindow win(390, 800);
    ASSERT_TRUE(RefundSubmitPage::editRefund(win.root, refund));
    RefundSubmitPage* page = pageIn(win);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->imagesRow(), nullptr);
    EXPECT_FALSE(page->imageStrip()->isVisible());
    EXPECT_EQ(page->amountField()->text(), "20.00");
    // The source comes from a delayed lookup, so the edit is saved only after it has been shown.
    ASSERT_TRUE(testenv::waitUntil([&] { return showsSource(page); }, 3000));

    page->amountField()->setText("25");
    page->save();
    // A request counts as arrived before its answer is handled; waiting for the edit event as well
    // makes sure the save went through.
    ASSERT_TRUE(testenv::waitUntil([&] { return refundCalls() == 1 && !edited.isEmpty(); }, 5000));
    EXPECT_EQ(lastRefund()["images"], Json::array({kKey.toStdString()}));
    EXPECT_EQ(lastRefund()["billid"], refund.id);
    EXPECT_EQ(lastRefund()["remark"], "returned shoes");
    EXPECT_DOUBLE_EQ(lastRefund()["money"].get<double>(), 25);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0) << "the page closed";
}

// The strip starts open because the refund already has an image; one click on the row closes it.
// Closing only hides the widget, so the keys must still be there for a save.
TEST_F(RefundPageTest, AnEditWithImagesStartsWithTheStripOpenAndTheRowToggles) {
    const Bill source = putSpend(31, 100, kJune);
    KitWindow win(390, 800);
    RefundSubmitPage::editRefund(win.root, refundWithImage(source));
    RefundSubmitPage* page = pageIn(win);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->imagesRow(), nullptr);
    EXPECT_TRUE(page->imageStrip()->isVisible());
    EXPECT_EQ(page->imageStrip()->images().size(), 1);
    QTest::mouseClick(page->imagesRow(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(page->imageStrip()->isVisible());
    EXPECT_EQ(page->imageKeys(), QStringList{kKey}) << "a closed strip keeps its images";
}

// 30 of the 100 were refunded earlier, so the hint offers 70. Saving with the field left empty
// sends those 70, and the account goes from 100 to 170.
TEST_F(RefundPageTest, ANewRefundShowsItsSourceAndAccountAndTheRemainingHint) {
    putAccount(41, "Cash", 100);
    Bill source = putSpend(32, 100, kJune, 41);
    // Only the amount in this map counts for the remainder; no bill with id 77 is stored. putSpend
    // has already written the source without it, so it is stored again.
    source.ensureExtra().rfds = IdAmountMap{{77, 30}};
    putBill(source);
    KitWindow win(390, 800);
    ASSERT_TRUE(RefundSubmitPage::newRefund(win.root, source));
    RefundSubmitPage* page = pageIn(win);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(showsSource(page)) << "a new refund has its source at once";
    EXPECT_FALSE(qobject_cast<BillItemWidget*>(page->sourceSlot())->options().canClick);
    EXPECT_EQ(page->amountField()->placeholderText(), "70.00");
    // The source's account arrives from a lookup; how soon is not this test's concern.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->accountLabel()->text() == "Cash"; }, 3000));
    // Compared through the same formatter, which keeps the test independent of the time zone it
    // runs in.
    EXPECT_EQ(page->timeLabel()->text(), refund_submit_logic::printTime(page->presenter().time(), false));

    page->save();
    ASSERT_TRUE(testenv::waitUntil([&] { return !added.isEmpty(); }, 5000));
    EXPECT_DOUBLE_EQ(lastRefund()["money"].get<double>(), 70);
    EXPECT_DOUBLE_EQ(balance(41), 170);
}

// The lookup finds no source, so the page has no earliest date to offer. It must answer a click on
// the date with a toast and not open the picker.
TEST_F(RefundPageTest, AnEditWhoseSourceIsGoneKeepsTheSpinnerAndRefusesTheDate) {
    const Bill source = putSpend(33, 100, kJune);
    const Bill refund = refundWithImage(source);
    BillDao().deleteByKey(source.id);
    KitWindow win(390, 800);
    RefundSubmitPage::editRefund(win.root, refund);
    RefundSubmitPage* page = pageIn(win);
    ASSERT_NE(page, nullptr);
    // Waits a little beyond the lookup delay, so that the missing source is the result of a
    // finished lookup and not of one still to come.
    QTest::qWait(RefundSubmitPresenter::kLookupDelayMs + 100);
    EXPECT_FALSE(showsSource(page));
    EXPECT_NE(page->sourceSlot()->findChild<ActivityIndicator*>(), nullptr);
    // The toast count runs on through the whole process, so only the difference means anything.
    const int shown = Toast::shownCount();
    QTest::mouseClick(page->timeRow(), Qt::LeftButton);
    KitWindow::settle();
    EXPECT_EQ(Toast::shownCount(), shown + 1);
    EXPECT_EQ(Toast::last().text, S::of().refund_source_bill_not_found());
    EXPECT_EQ(win.nav->depth(), 1) << "no picker opened";
}

TEST_F(RefundPageTest, TheDoorsOpenThePageOnlyForBillsThatAllowIt) {
    // Fills the shared door functions, which the test then calls as other pages would.
    RefundSubmitPage::install();
    const Bill spend = putSpend(34, 100, kJune);
    Bill income = spend;
    income.type = Bill::Income;
    KitWindow win(390, 800);
    const int shown = Toast::shownCount();
    billDoors().newRefund(win.root, income);
    EXPECT_EQ(Toast::last().text, S::of().refund_not_support_type());
    // A spend is not a refund, so it cannot be edited as one. Each refusal shows one toast and
    // leaves the window without a page; the same spend is then accepted as the source of a new
    // refund.
    billDoors().editRefund(win.root, spend);
    EXPECT_EQ(Toast::last().text, "wrong refund bill type");
    EXPECT_EQ(Toast::shownCount(), shown + 2);
    KitWindow::settle();
    EXPECT_EQ(win.nav->depth(), 0);
    billDoors().newRefund(win.root, spend);
    EXPECT_NE(pageIn(win), nullptr);
}

TEST_F(RefundPageTest, Screenshots) {
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    KV::saveUserBool(QString::fromLatin1(ImagePanelLogic::kTipsKey),
                     true); // the strip's pictures, not its introduction
    putAccount(41, "Cash", 100);
    Bill source = putSpend(35, 128.5, kJune, 41);
    source.remark = QStringLiteral("Running shoes");
    putBill(source);
    const Bill refund = refundWithImage(source, 41);
    struct Shot {
        const char* name;
        std::function<void(const QWidget*)> open;
    };
    const QList<Shot> shots = {
        {"refund_new", [&](const QWidget* c) { RefundSubmitPage::newRefund(c, source); }},
        {"refund_edit", [&](const QWidget* c) { RefundSubmitPage::editRefund(c, refund); }},
    };
    for (const Shot& shot : shots) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
            KitWindow win(s.w, s.h);
            shot.open(win.root);
            RefundSubmitPage* page = pageIn(win);
            // A fatal check inside the lambda leaves only this form; the loop goes on with the
            // next ones.
            ASSERT_NE(page, nullptr);
            // Without this wait the picture could show the spinner and an empty account row.
            ASSERT_TRUE(testenv::waitUntil([&] { return showsSource(page) && page->presenter().asset(); }, 3000));
            KitWindow::settle();
            const QString path =
                screenshots::dir() + QStringLiteral("/%1_%2_%3x%4.png").arg(shot.name, theme).arg(s.w).arg(s.h);
            // Saves the picture and turns the layout findings into text; an empty text means there
            // were none. A form of 390 by 800 gives a name ending in "_390x800.png".
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();
        });
    }
}
