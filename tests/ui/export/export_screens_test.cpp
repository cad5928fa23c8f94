/*
 * Drives the export page in a test window through key presses, a link, the bill type sheet and
 * screenshots. The fixture stores three bills and replaces the save dialog and the file opener
 * with lambdas that record their argument, so a test needs neither a native dialog nor another
 * program. Exports finish asynchronously, so the tests wait for the presenter to name the exported
 * file before they look at the file or the buttons.
 */
#include "bean/bill.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/goto_handler.h"
#include "database/bill_dao.h"
#include "database/db_provider.h"
#include "support/screen_shots.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/export/export_bill_type_sheet.h"
#include "ui/export/export_page.h"
#include "ui/kit_fixture.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/session.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

class ExportScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        DBProvider::db().close();
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        Session::setUserIdForTest(QStringLiteral("u1"));
        // Book -1 is what the page exports when no book has been chosen, which is how the keyboard
        // test gets all three bills. Bill 2 is the single income; the amounts are 10.5, 21 and
        // 31.5, one hour apart.
        for (int i = 1; i <= 3; ++i) {
            Bill b;
            b.id = i;
            b.userid = QStringLiteral("u1");
            b.bookId = -1;
            b.type = i == 2 ? 1 : 0;
            b.money = 10.5 * i;
            b.time = 1'700'000'000 + i * 3600;
            b.status = 1;
            // The third remark holds a comma, quotes and a line feed, the characters that force a
            // CSV field into quotes.
            b.remark = i == 3 ? std::optional<QString>(QStringLiteral("a,\"b\"\nc")) : std::nullopt;
            BillDao().insertOrReplace(b);
        }
        // Returning a path inside the temporary directory accepts the proposed name, as a user
        // would by pressing Save.
        ExportPage::setSaveDialogForTest([this](QWidget*, const QString& name) {
            proposed = name;
            return dir.filePath(name);
        });
        ExportPage::setFileOpenerForTest([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        // Both hooks are static and capture this fixture. Left in place, they would let a later
        // test call into a destroyed object.
        ExportPage::setSaveDialogForTest({});
        ExportPage::setFileOpenerForTest({});
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
    }
    // Returns null until the page has been built, so waiting callers test the pointer before they
    // use it.
    static ExportPage* page(KitWindow& win) { return win.window->findChild<ExportPage*>(); }
    // Tab until the widget has the focus; false after 30 presses.
    static bool tabTo(KitWindow& win, QWidget* target) {
        // Focus is checked before each press, so a widget that already has it costs no Tab. The
        // check after the loop covers the thirtieth press.
        for (int i = 0; i < 30; ++i) {
            if (QApplication::focusWidget() == target) return true;
            win.press(Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    }

    testenv::ScopedDataDir dataDir;
    QTemporaryDir dir;
    QString proposed;
    QList<QUrl> opened;
};

TEST_F(ExportScreensTest, KeyboardOnlyExportsAndOpensTheFile) {
    KitWindow win;
    ExportPage::open(win.root);
    ASSERT_TRUE(testenv::waitUntil([&] { return page(win) && page(win)->isVisible(); }));
    ExportPage* p = page(win);
    ASSERT_TRUE(tabTo(win, p->startButton()));
    win.press(Qt::Key_Return);
    // Return merely starts the export; the file is named later, once the event loop has let the
    // work finish.
    ASSERT_TRUE(testenv::waitUntil([&] { return p->presenter().exportedFile().has_value(); }));
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Zelvo_")));
    EXPECT_FALSE(p->startButton()->isVisible());
    QFile f(*p->presenter().exportedFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A bill row begins with zv right after a CRLF. Counting that pair keeps the bare line feed
    // inside the third remark from being taken for another row.
    EXPECT_EQ(f.readAll().count("\r\nzv"), 3);
    ASSERT_TRUE(tabTo(win, p->viewButton()));
    // Return started the export and Space opens the file, so both keys that work a button are
    // covered.
    win.press(Qt::Key_Space);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(*p->presenter().exportedFile()));
    // Flipping the order brings the button back.
    p->row(QStringLiteral("exportSortRow"))->click();
    EXPECT_TRUE(p->startButton()->isVisible());
}

TEST_F(ExportScreensTest, TheLinkOpensThePage) {
    // The link is answered through what install() registers, so this has to run before open().
    ExportPage::install();
    KitWindow win;
    EXPECT_TRUE(GotoHandler::instance().open(win.root, QStringLiteral("zvgoto://x/open_export")));
    EXPECT_TRUE(testenv::waitUntil([&] { return page(win) != nullptr; }));
}

TEST_F(ExportScreensTest, TypeSheetHandsAllBackAtOnce) {
    std::optional<QList<int>> got;
    int calls = 0;
    ExportBillTypeSheet sheet(std::nullopt, [&](const std::optional<QList<int>>& t) {
        got = t;
        ++calls;
    });
    // Types 1 and 5 gather silently until confirm() makes the first call. Tapping -1 then calls
    // back by itself, without confirm(), which makes the second.
    sheet.tap(1);
    sheet.tap(5);
    EXPECT_EQ(calls, 0);
    sheet.confirm();
    EXPECT_EQ(*got, (QList<int>{1, 5}));
    sheet.tap(-1);
    EXPECT_EQ(*got, (QList<int>{-1}));
    EXPECT_EQ(calls, 2);
}

TEST_F(ExportScreensTest, Screenshots) {
    // An entry gives a name, a step that brings up the state and, where the state takes time to
    // appear, a condition that tells when it is there. The result entry runs the export to its end
    // on the presenter, with the save dialog hook from SetUp supplying the path.
    screenshots::shootAll(QStringLiteral("export"),
                          {{QStringLiteral("defaults"), [](KitWindow& w) { ExportPage::open(w.root); }},
                           {QStringLiteral("result"),
                            [](KitWindow& w) {
                                ExportPage::open(w.root);
                                KitWindow::settle();
                                if (ExportPage* p = w.window->findChild<ExportPage*>())
                                    QCoro::waitFor(p->presenter()._startExport());
                            },
                            [](KitWindow& w) {
                                ExportPage* p = w.window->findChild<ExportPage*>();
                                return p && p->presenter().exportedFile().has_value();
                            }},
                           {QStringLiteral("type_sheet"),
                            [](KitWindow& w) {
                                ExportPage::open(w.root);
                                KitWindow::settle();
                                if (ExportPage* p = w.window->findChild<ExportPage*>()) p->chooseBillType();
                            },
                            [](KitWindow& w) { return w.window->findChild<ExportBillTypeSheet*>() != nullptr; }}});
}
