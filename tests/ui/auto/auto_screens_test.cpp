/*
 * Opens the automatic-record screens in test windows and works them by click, key press and link,
 * then checks stored options, bills, log rows and toasts. Log rows are mostly written straight to
 * the database, while the add-bill link produces its row through the entry page. The fixture
 * redirects the feedback form, and tests that replace other global hooks or openers restore them
 * themselves. The last test renders the pages in several sizes and themes and checks their layout.
 */
#include "ui/bill/entry_fixture.h"

#include "bean/auto_bill_log.h"
#include "core/global/root_hooks.h"
#include "database/auto_bill_log_dao.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "logic/doors/feedback_doors.h"
#include "standin_server.h"
#include "support/screenshot_forms.h"
#include "support/standin_session.h"
#include "ui/auto/log/auto_bill_log_page.h"
#include "ui/auto/shortcuts/shortcuts_settings_page.h"
#include "ui/auto/xcallback/x_callback_handler_logic.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/bill/submit/choose_category_page.h"
#include "ui/bill/submit/submit_bill_page.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/services.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/listtile/zv_listtile.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/zv_process_button.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/kv.h"
#include "utils/ui_hooks.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <nlohmann/json.hpp>

namespace auto_screens_test_impl {

using Json = nlohmann::ordered_json;

// Writes a log row without going through the handler, so a test can pick its id, time and owner
// freely. The default owner is the fixture's signed-in user; billId need not belong to a stored
// bill.
void putLog(const QString& id, qint64 billId, qint64 time, const Json& params, const QString& user = "u1") {
    AutoBillLog log;
    log.id = id;
    log.userid = user;
    log.billid = billId;
    log.time = time;
    log.params = params;
    AutoBillLogDao().insertOrReplace(log);
}

// The control with the focus in the window.
QWidget* current(KitWindow& w) {
    // The application's focus may be empty or lie in another window. In that case the window's own
    // remembered focus widget is used.
    QWidget* f = QApplication::focusWidget();
    if (f && w.window->isAncestorOf(f)) return f;
    return w.window->focusWidget();
}

// Tabs until the widget has focus (at most 150 presses).
bool tabTo(KitWindow& w, const QWidget* target) {
    // The limit keeps a page that never gives the target focus from looping forever.
    for (int i = 0; i < 150; ++i) {
        QWidget* f = current(w);
        if (f == target) return true;
        // With nothing focused, the key goes to the window itself, so that tabbing can begin.
        QTest::keyClick(f ? f : w.window.get(), Qt::Key_Tab);
    }
    // The loop checks before it presses, so the result of the last press is looked at here.
    return current(w) == target;
}

} // namespace auto_screens_test_impl

using namespace auto_screens_test_impl;

// Records the texts passed to the feedback form instead of opening it, on top of the database and
// user of the entry fixture.
class AutoScreensTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        _doors = feedbackDoors();
        // The replacement captures the fixture, which is why the saved doors have to return in
        // TearDown.
        feedbackDoors().openSubmit = [this](const QWidget*, const QString& text) { submitTexts << text; };
    }
    void TearDown() override {
        feedbackDoors() = _doors;
        EntryTest::TearDown();
    }
    template <typename T>
    static T* top(KitWindow& w) {
        // Pending events run first, so a page that was just opened is already part of the window.
        // The last match is taken as the page on top; null means there is none, and callers assert
        // on it before use.
        KitWindow::settle();
        const QList<T*> all = w.window->findChildren<T*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    QStringList submitTexts;

private:
    FeedbackDoors _doors;
};

// Starts with no options stored, so the first checks show the defaults: both switches are on.
TEST_F(AutoScreensTest, TheSettingsPageSwitchesAndStoresItsOptions) {
    KitWindow win(1200, 700);
    ShortcutsSettingsPage::open(win.root);
    ShortcutsSettingsPage* page = top<ShortcutsSettingsPage>(win);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->imageSwitch()->value());
    EXPECT_TRUE(page->notifySwitch()->value());
    page->imageSwitch()->click();
    KitWindow::settle();
    EXPECT_FALSE(page->imageSwitch()->value());
    // The click has to reach the user's stored settings, not just the look of the switch.
    EXPECT_EQ(KV::getUserInt(CustomConfig::kBillImageKey), 0);
    // The mode: a press on the chosen box changes nothing.
    page->modeWidget()->box(0)->click();
    // The key is still absent, so mode 0 was chosen by default, and pressing it again must not
    // write it.
    EXPECT_FALSE(KV::containsUserKey(CustomConfig::kGotoAddKey));
    page->modeWidget()->box(1)->click();
    EXPECT_EQ(KV::getUserInt(CustomConfig::kGotoAddKey), 1);
    EXPECT_TRUE(page->modeWidget()->box(1)->selected());
    // Feedback starts the form with the page's tag.
    page->feedbackRow()->click();
    // The text ends in a blank so the user can type on right after the tag.
    EXPECT_EQ(submitTexts, QStringList{"#Auto Record "});
}

// Works the button by keyboard alone, with a delayed answer from the server, and counts the
// requests that arrive.
TEST_F(AutoScreensTest, AddShortcutSpinsWhileTheAddressLoadsAndTakesNoSecondPress) {
    testsupport::StandinSession session;
    const std::string uid = session.server().addUser("guide@example.com", "secret");
    auto user = std::make_shared<User>();
    user->id = QString::fromStdString(uid);
    AccountManager::instance().onPreLogin(user, QString::fromStdString(session.signInOnThisDevice(uid)));
    Session::setUserIdForTest(user->id);
    // Holds the answer back for 400 ms; without the delay the loading state could be over before
    // the checks and the second press.
    session.server().failNext({.path = "autorecord/shortcuts", .delayMs = 400});
    KitWindow win(1200, 700);
    UiHooks::setHost(&testsupport::services());
    ShortcutsSettingsPage::open(win.root);
    ShortcutsSettingsPage* page = top<ShortcutsSettingsPage>(win);
    ASSERT_TRUE(page);
    ProcessButton* add = page->guide()->addButton();
    EXPECT_FALSE(add->isLoading());
    ASSERT_TRUE(tabTo(win, add));
    QTest::keyClick(add, Qt::Key_Return);
    // Checked before events are processed: the loading state has to begin with the press itself,
    // or a quick second press could slip in.
    EXPECT_TRUE(add->isLoading());
    KitWindow::settle();
    EXPECT_TRUE(add->indicator()->isVisible());
    EXPECT_FALSE(add->label()->isVisible());
    // A different key on purpose, as both Return and Space trigger the button.
    QTest::keyClick(add, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !add->isLoading(); }, 8000));
    EXPECT_EQ(session.server().arrivedCount("autorecord/shortcuts"), 1) << "the second press asked nothing";
    EXPECT_TRUE(add->label()->isVisible());
    EXPECT_TRUE(KV::containsUserKey(ShortcutsHandler::kAddedKey));
    ASSERT_TRUE(testenv::waitUntil([&] { return toasts().contains(S::of().not_support()); }));
}

TEST(AutoBillLogText, LinesBreakBetweenWordsAndOnlyAWordWiderThanALineIsCut) {
    const QString params = "{amount: 12.5, remark: Lunch with the whole team downtown}";
    // Wide enough for the text up to "remark:" plus four pixels, measured in the body font handed
    // to the metrics here, so the break does not depend on one fixed pixel width.
    const int width = QFontMetrics(fontOf(textformat::bodySmall)).horizontalAdvance("{amount: 12.5, remark:") + 4;
    const QStringList lines = AutoBillLogPage::paramLines(params, width);
    ASSERT_GT(lines.size(), 1);
    // Joining the lines without a separator gives the text back, so a blank at a break stays at
    // the end of its line and nothing is lost.
    EXPECT_EQ(lines.join(QString()), params);
    for (const QString& line : lines)
        EXPECT_TRUE(line.endsWith(' ') || params.endsWith(line)) << line.toStdString() << " ends inside a word";
    // A path with no blank is cut where the line is full.
    const QString path = "{imagePath: /home/someone/Pictures/Screenshots/payment-2026-06-15-12-00-00.png}";
    const QStringList cut = AutoBillLogPage::paramLines(path, width);
    // The word is wider than the line, so it must be split, and again no character may be dropped.
    EXPECT_GT(cut.size(), 1);
    EXPECT_EQ(cut.join(QString()), path);
}

// Stores 1200 rows to pass the page's limit, then uses the first row to check the copied text and
// the answer for a missing bill.
TEST_F(AutoScreensTest, TheLogPageListsTheNewest1000AndCopiesOrOpensTheirBills) {
    for (int i = 0; i < 1200; ++i)
        putLog(QStringLiteral("log%1").arg(i), 5000 + i, 1'700'000'000 + i, Json{{"amount", i}, {"remark", "Tea"}});
    // Newer than the other rows, so it would come first if the list were not restricted to the
    // signed-in user.
    putLog("other", 1, 1'800'000'000, Json::object(), "someone else");
    KitWindow win(390, 800);
    UiHooks::setHost(&testsupport::services());
    AutoBillLogPage::open(win.root);
    AutoBillLogPage* page = top<AutoBillLogPage>(win);
    ASSERT_TRUE(page);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->model()->rowCount() > 0; }));
    EXPECT_EQ(page->model()->rowCount(), 1000);
    // Index 1199 is the newest, and 1000 rows reach down to 1199 - 999 = 200; the 200 oldest are
    // left out.
    EXPECT_EQ(page->model()->rows().first().billid, 5000 + 1199);
    EXPECT_EQ(page->model()->rows().last().billid, 5000 + 200);
    page->copyRow(0);
    // The copied text uses the plain form of the parameters, with no quotes around keys or values.
    EXPECT_TRUE(testsupport::services().calls.contains("clipboard:{amount: 1199, remark: Tea}"));
    // The first row's bill is gone.
    page->showBill(0);
    // Row 0 points to bill 6199, which was never stored, so the page answers with a message.
    EXPECT_TRUE(toasts().contains("No bill data"));
}

// Covers the way from a link to the settings page, on to the log and into a bill, using nothing
// but the keyboard once the page is open.
TEST_F(AutoScreensTest, TheDesktopActionsLinkOpensThePageAndTheKeyboardReachesTheLogs) {
    Bill b = Bill::newInstance("u1", 0, QStringLiteral("Tea"), 1'760'000'000, 3.5);
    b.cateid = 11;
    BillDao().insertOrReplace(b);
    putLog("a", b.id, 1'760'000'000, Json{{"amount", 3.5}});
    // The same bill with a later time, so this row must be listed first. Its amount is a text, the
    // form a link leaves in the log.
    putLog("b", b.id, 1'760'000'100, Json{{"amount", "12.5"}});
    // The openers are global; the copy is put back at the end of the test.
    const XCallbackHandler::Openers saved = XCallbackHandler::openers();
    // Opens the page in the window the link came from, and does nothing when the context gives no
    // widget.
    XCallbackHandler::openers().autoRecordPage = [](QObject* context) {
        if (const QWidget* w = linkContext(context)) ShortcutsSettingsPage::open(w);
    };
    KitWindow win(1200, 700);
    UiHooks::setHost(&testsupport::services());
    XCallbackHandler::process(win.root, Json{{"url", "zelvo://x-callback-url/appstore/iae?id=auto_record"}});
    ShortcutsSettingsPage* page = top<ShortcutsSettingsPage>(win);
    ASSERT_TRUE(page);
    ASSERT_TRUE(tabTo(win, page->logRow()));
    QTest::keyClick(page->logRow(), Qt::Key_Return);
    AutoBillLogPage* logs = top<AutoBillLogPage>(win);
    ASSERT_TRUE(logs);
    ASSERT_TRUE(testenv::waitUntil([&] { return logs->model()->rowCount() == 2; }));
    EXPECT_EQ(logs->model()->rows().first().id, "b");
    // Shift+Enter on the current row opens its bill.
    QTest::keyClick(logs->list()->listView(), Qt::Key_Return, Qt::ShiftModifier);
    KitWindow::settle();
    // The absence of this toast shows that the bill behind the row was found.
    EXPECT_FALSE(toasts().contains("No bill data"));
    XCallbackHandler::openers() = saved;
}

// The link fills the entry page but saves nothing by itself; the bill and its log row come with
// the Enter key.
TEST_F(AutoScreensTest, TheAddBillLinkOpensTheEntryFilledAndEnterSavesWithALogRow) {
    // Gives the user categories 100 to 102; the link asks for 101, the middle one, so picking the
    // first by default would be noticed.
    for (int i = 0; i < 3; ++i) {
        Category c(QStringLiteral("C%1").arg(i + 1), 0);
        c.id = 100 + i;
        c.bookId = -1;
        c.userid = "u1";
        c.sort = i;
        CategoryDao().insertOrReplace(c);
    }
    KitWindow win(1200, 700);
    installScreenParts();
    XCallbackHandler::process(
        win.root,
        Json{{"url", "zelvo://x-callback-url/auto/addbill?amount=12.5&cateLevel1Id=101&assetId=2&remark=Tea"}});
    KitWindow::settle();
    auto* page = qobject_cast<SubmitBillPage*>(win.nav->topContent());
    ASSERT_TRUE(page);
    // Enter has to wait until the category list has been read, as the category from the link is
    // looked for there.
    testenv::waitUntil([&] { return page->categoryPage(0) && page->categoryPage(0)->logic().hasRead(); });
    QTest::keyClick(page, Qt::Key_Return);
    KitWindow::settle();
    ASSERT_EQ(storedBills().size(), 1);
    const Bill b = storedBills().first();
    EXPECT_DOUBLE_EQ(b.money, 12.5);
    EXPECT_EQ(b.cateid, 101);
    EXPECT_EQ(b.assetid, 2);
    // The 12.5 is taken from account 2, which stood at 5000 before.
    EXPECT_DOUBLE_EQ(balance(2), 4987.5);
    const QList<AutoBillLog> rows = AutoBillLogDao().listAll();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().billid, b.id);
    // Values from a link stay texts in the log, while the bill itself holds the number 12.5.
    EXPECT_EQ(rows.first().params["amount"], "12.5");
    RootHooks::resetForTest();
}

// For each form it renders the settings page in both modes, then the log page empty and with rows.
// The order matters, because the empty picture needs a table without rows.
TEST_F(AutoScreensTest, Screenshots) {
    const QString dir = screenshots::dir();
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (int mode : {0, 1}) {
            // Stored before the page is opened, so that the page is built with this mode.
            KV::saveUserInt(CustomConfig::kGotoAddKey, mode);
            KitWindow win(s.w, s.h);
            ShortcutsSettingsPage::open(win.root);
            KitWindow::settle();
            // The top, then the end of the page.
            for (const char* part : {"top", "end"}) {
                // The second round scrolls to the end to show what does not fit in the window; on
                // a page that fits, the maximum is 0 and the picture stays the same.
                if (QString(part) == "end") {
                    auto* scroll = win.window->findChild<QScrollArea*>(ZVAppBar::kPrimaryScrollName);
                    ASSERT_TRUE(scroll);
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    KitWindow::settle();
                }
                const QString path =
                    dir +
                    QString("/auto_settings_mode%1_%2_%3_%4x%5.png").arg(mode).arg(part).arg(theme).arg(s.w).arg(s.h);
                // Saves the picture and checks the layout in one call; an empty description means
                // that nothing was found.
                EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                    << path.toStdString();
            }
        }
        {
            KitWindow win(s.w, s.h);
            AutoBillLogPage::open(win.root);
            KitWindow::settle();
            const QString path = dir + QString("/auto_log_empty_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();
        }
        // Six rows one minute apart, with a long remark in row 2 and an unbroken path in row 4 to
        // exercise both kinds of line break.
        for (int i = 0; i < 6; ++i) {
            Json params{
                {"amount", 12.5 + i},
                {"cateLevel1Id", 3},
                {"assetId", 1},
                {"remark", i == 2 ? "A long remark that takes more than one line on a phone-sized window" : "Lunch"}};
            // A word wider than a phone's line.
            if (i == 4) params["imagePath"] = "/home/someone/Pictures/Screenshots/payment-2026-06-15-12-00-00.png";
            putLog(QStringLiteral("shot%1").arg(i), 1, 1'765'000'000 + i * 60, params);
        }
        {
            KitWindow win(s.w, s.h);
            AutoBillLogPage::open(win.root);
            KitWindow::settle();
            const QString path = dir + QString("/auto_log_rows_%1_%2x%3.png").arg(theme).arg(s.w).arg(s.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();
        }
        // Empties the table again, or the next form's empty log would show the rows of this one.
        DBProvider::db().database().execute("DELETE FROM auto_bill_log4");
    });
}
