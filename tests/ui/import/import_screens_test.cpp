/*
 * Checks the import page, the preview and the success sheet on their own, with hand-built packs in
 * place of a server. samplePack() is the ordinary case, leftOutPack() extends it with rejected
 * rows and an oversized remark, and nothingToImport() has no bills at all. The tests put a page
 * into a KitWindow, let it settle, and then read its widgets, its presenter or the text it paints.
 * Theme and sync state live in shared providers, so a test that changes them sets them back at its
 * end. The last test renders the same states as pictures.
 */
#include "bean/import_pack.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/sync/sync_state.h"
#include "database/db_provider.h"
#include "support/screen_shots.h"
#include "support/test_env.h"
#include "support/text_recorder.h"
#include "ui/base/base.h"
#include "ui/import/import_page.h"
#include "ui/import/import_preview_page.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_item_paint.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zv_option_item.h"
#include "ui/widget/zv_process_button.h"
#include "utils/session.h"
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace import_screens_test {

// The counts are set by hand and are independent of billlist, which holds three bills. Tests on
// the number of rows therefore expect 3, not the 4 in count.
ImportPack samplePack() {
    ImportPack p;
    p.id = 3;
    p.count = 4;
    p.spend_count = 3;
    p.income_count = 1;
    p.new_accounts = {QStringLiteral("Bank"), QStringLiteral("Cash")};
    p.new_spend_cates = {QStringLiteral("Food")};
    for (int i = 0; i < 3; ++i) {
        ImportBill b;
        b.id = i + 1;
        // The first bill is the income and the other two are spends. Amounts run 12.5, 13.5 and
        // 14.5, with times one hour apart.
        b.type = i == 0 ? 1 : 0;
        b.money = 12.5 + i;
        b.time = 1'700'000'000 + i * 3600;
        b.userid = QStringLiteral("u1");
        b.catename = QStringLiteral("Food");
        // The last one's remark is long and runs over two lines: one elided line beside the date.
        b.remark = i < 2 ? QStringLiteral("Lunch %1").arg(i)
                         : QStringLiteral("Dinner with the whole team after the quarterly review,\nsplit later "
                                          "with the receipts kept in the shared folder");
        p.billlist << b;
    }
    return p;
}

// A file with rows left out and a remark far beyond what a bill keeps, read as the client reads it.
ImportPack leftOutPack() {
    // Starts from samplePack(), so the three ordinary bills follow the oversized one.
    ImportPack p = samplePack();
    // The bill goes through ImportBill::fromJson instead of having its fields set, because the cut
    // of the 5 MiB remark that later tests look for belongs to reading the data.
    Json bill = {{"id", 9},
                 {"type", 0},
                 {"time", 1'700'090'000},
                 {"userid", "u1"},
                 {"money", 8},
                 {"catename", "Food"},
                 {"remark", std::string(5 * 1024 * 1024, 'w')}};
    // Put in front so that the cut remark is row 0, where the paging test reads its spoken text.
    p.billlist.prepend(ImportBill::fromJson(bill));
    // Each entry pairs a row number of the file with the reason it was refused. The count is a
    // field of its own and has to be kept in step by hand.
    p.rejected = {{3, QStringLiteral("The time is no existing date and time of the years 1970 to 9999 "
                                     "(yyyy-MM-dd HH:mm:ss)")},
                  {7, QStringLiteral("The amount is not a plain decimal number up to 90,000,000,000,000")}};
    p.rejected_count = 2;
    return p;
}

// The only row was refused and billlist stays empty, which is the state where the preview must not
// allow a confirmation.
ImportPack nothingToImport() {
    ImportPack p;
    p.id = 4;
    p.rejected = {{2, QStringLiteral("The bill type is unknown")}};
    p.rejected_count = 1;
    return p;
}

} // namespace import_screens_test

using namespace import_screens_test;

// Gives each test a signed-in user "u1" and a data directory of its own, without any server.
class ImportScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closes a database that an earlier test may have left open, so that nothing here goes on
        // using the previous data directory.
        DBProvider::db().close();
        auto user = std::make_shared<User>();
        user->id = QStringLiteral("u1");
        AccountManager::instance().onPreLogin(user, QStringLiteral("tok"));
        // The user is set in the session as well as in the account manager, and both are cleared
        // again in TearDown.
        Session::setUserIdForTest(QStringLiteral("u1"));
    }
    void TearDown() override {
        ImportPage::setFileDialogForTest({});
        AccountManager::instance().resetForTest();
        Session::setUserIdForTest({});
        DBProvider::db().close();
    }
    // As a member it exists before SetUp and is destroyed after TearDown, so the database is
    // closed before its directory goes away.
    testenv::ScopedDataDir dataDir;
};

TEST_F(ImportScreensTest, APickedFileShowsTheSourceRowAndTheAccountRowOnlyFor66) {
    KitWindow win;
    auto* page = new ImportPage;
    gotoPage(win.root, page);
    KitWindow::settle();
    // A row that does not apply is absent, so row() gives null, whereas the Start button exists
    // from the beginning and is merely hidden. That is why the two are checked differently.
    EXPECT_EQ(page->row(QStringLiteral("importSourceRow")), nullptr);
    EXPECT_FALSE(page->startButton()->isVisible()) << "the first three rows only";
    // The test creates no such file: picking one takes only a path.
    ImportPage::setFileDialogForTest([](QWidget*) { return QStringLiteral("/tmp/bills.csv"); });
    page->row(QStringLiteral("importFileRow"))->click();
    ASSERT_NE(page->row(QStringLiteral("importSourceRow")), nullptr);
    EXPECT_TRUE(page->startButton()->isVisible());
    EXPECT_EQ(page->row(QStringLiteral("importBookRow")), nullptr) << "no local book";
    // Turned on first and left on, so that from here the platform id alone decides about the
    // account row: 66 brings it and 1 takes it away again.
    page->presenter().setAssetSwitchForTest(true);
    ImportPlatform p;
    p.id = 66;
    p.name = QStringLiteral("Alipay");
    page->presenter().setPlatform(p);
    EXPECT_NE(page->row(QStringLiteral("importAccountRow")), nullptr);
    p.id = 1;
    page->presenter().setPlatform(p);
    EXPECT_EQ(page->row(QStringLiteral("importAccountRow")), nullptr);
}

TEST_F(ImportScreensTest, APreviewWithoutAPackShowsOnlyTheError) {
    // The pages in this test are never shown, so the checks ask whether a widget exists and not
    // whether it is visible.
    ImportPreviewPage page(std::nullopt);
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("importPreviewError")), nullptr);
    EXPECT_EQ(page.confirmButton(), nullptr);
    ImportPreviewPage full(samplePack());
    EXPECT_EQ(full.billRowCount(), 3);
    EXPECT_NE(full.confirmButton(), nullptr);
}

TEST_F(ImportScreensTest, APreviewOfNothingToImportHasConfirmOffAndSaysWhy) {
    KitWindow win(390, 800);
    auto* page = new ImportPreviewPage(nothingToImport());
    gotoPage(win.root, page);
    KitWindow::settle();
    ASSERT_TRUE(page->confirmButton() && page->blockedLabel());
    EXPECT_FALSE(page->confirmButton()->isEnabled());
    EXPECT_TRUE(page->blockedLabel()->isVisible());
    EXPECT_EQ(page->blockedLabel()->text(),
              QStringLiteral("No bill of this file can be imported, so there is nothing to confirm"));
    EXPECT_TRUE(page->cancelButton()->isEnabled());
    // The click goes to the widget itself, yet Qt delivers no press to a disabled one. The action
    // staying at -1 shows that nothing was started.
    QTest::mouseClick(page->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(page->presenter().action(), -1) << "a tap on the switched-off button sends nothing";

    // The counterpart in the same window: with bills to import, the button is on and the
    // explanation is hidden.
    auto* other = new ImportPreviewPage(samplePack());
    gotoPage(win.root, other);
    KitWindow::settle();
    EXPECT_TRUE(other->confirmButton()->isEnabled());
    EXPECT_FALSE(other->blockedLabel()->isVisible());
}

TEST_F(ImportScreensTest, APreviewPagesItsBillsInAndNamesACutRemark) {
    ImportPack pack = leftOutPack();
    // Adds 1000 copies to the four bills, 1004 in all. The ids run from 100 to 1099 and so stay
    // clear of 1 to 3 and 9.
    for (int i = 0; i < 1000; ++i) {
        ImportBill b = pack.billlist.last();
        b.id = 100 + i;
        pack.billlist << b;
    }
    KitWindow win(390, 800);
    auto* page = new ImportPreviewPage(pack);
    gotoPage(win.root, page);
    KitWindow::settle();
    EXPECT_LT(page->billRowCount(), 100) << "only a first page of rows";
    QAbstractItemModel* model = page->list()->options().model;
    ASSERT_TRUE(model);
    // Row 0 is the bill with the oversized remark. Its spoken text must say that the remark was
    // cut.
    const QString spoken = model->index(0, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(spoken.contains(QStringLiteral("Remark cut to 500 characters"))) << spoken.toStdString();
    // Leaves room for the 500 characters kept and the other parts of the row, and would be far
    // exceeded if the whole remark were read out.
    EXPECT_LT(spoken.size(), 700);
    QScrollBar* bar = page->list()->listView()->verticalScrollBar();
    const int first = page->billRowCount();
    ASSERT_TRUE(testenv::waitUntil([&] {
        // The maximum grows with each page of rows, so it is read again on every try. Setting it
        // once would stop at the end of the first page.
        bar->setValue(bar->maximum());
        return page->billRowCount() > first;
    }));
    ASSERT_TRUE(testenv::waitUntil(
        [&] {
            bar->setValue(bar->maximum());
            return page->billRowCount() == int(pack.billlist.size());
        },
        20000));
    EXPECT_FALSE(page->list()->options().hasMore && page->list()->loadingMore());
}

// A preview row keeps every text inside itself and apart from the others, the date whole: a cut
// remark, a remark of two lines, a long category and a large amount, on a phone and a desktop.
TEST_F(ImportScreensTest, APreviewRowElidesItsTextsAndNothingOverlaps) {
    // Five bills are painted at two widths: the cut remark, two plain ones, the two-line remark,
    // and the last one copied with a long category and a large amount.
    ImportPack pack = leftOutPack();
    ImportBill wide = pack.billlist.last();
    wide.catename = QStringLiteral("Household repairs and the garden's tools for the whole summer");
    wide.money = 98'765'432.1;
    pack.billlist << wide;
    QWidget context;
    for (const int width : {358, 1100}) {
        for (const ImportBill& bill : pack.billlist) {
            const bill_item_logic::SpecialRowContent c = bill_item_logic::buildImportRow(bill, true);
            // The height depends on the content, so it is worked out first and then used for both
            // the rectangle and the recording device.
            const QRect rect(0, 0, width, bill_item_paint::importRowHeight(c));
            TextRecorder device(QSize(width, rect.height()));
            {
                // The inner scope ends the painter before the recorded texts are read from its
                // device.
                QPainter p(&device);
                bill_item_paint::paintImportRow(p, rect, c, false, {.context = &context});
            }
            const QList<TextRecorder::Text> texts = device.texts();
            const std::string name = std::to_string(width) + " " + c.title.toStdString();
            // The date is the part of the subtitle before the first space. A drawn text must equal
            // it or begin with it and a space, so a date cut short by an ellipsis fails.
            const QString date = c.subtitle.section(QLatin1Char(' '), 0, 0);
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const TextRecorder::Text& t) {
                                        return t.text.startsWith(date + QLatin1Char(' ')) || t.text == date;
                                    }))
                << name << ": the date is drawn whole, " << device.joined().toStdString();
            for (qsizetype i = 0; i < texts.size(); ++i) {
                const QRectF& a = texts[i].box;
                // Text boxes have fractional edges, so half a pixel of overhang is allowed at the
                // left and top and one and a half at the right and bottom.
                EXPECT_GE(a.left(), rect.left() - 0.5) << name << ": " << texts[i].text.toStdString();
                EXPECT_LE(a.right(), rect.right() + 1.5) << name << ": " << texts[i].text.toStdString();
                EXPECT_GE(a.top(), rect.top() - 0.5) << name << ": " << texts[i].text.toStdString();
                EXPECT_LE(a.bottom(), rect.bottom() + 1.5) << name << ": " << texts[i].text.toStdString();
                // Starting at i + 1 compares each pair once. Two boxes collide only if the shared
                // area is over one pixel both ways: an overlap 10 wide and 0.8 high still passes.
                for (qsizetype j = i + 1; j < texts.size(); ++j) {
                    const QRectF both = a.intersected(texts[j].box);
                    EXPECT_FALSE(both.width() > 1 && both.height() > 1)
                        << name << ": " << texts[i].text.toStdString() << " | " << texts[j].text.toStdString();
                }
            }
            if (bill.remarkCut) {
                // U+2026 is the ellipsis character. All texts of the row together must stay under
                // 500 characters, so a remark of that length cannot have been drawn in full.
                EXPECT_TRUE(device.joined().contains(QChar(0x2026))) << name << ": the cut remark is elided";
                EXPECT_LT(device.joined().size(), 500) << name;
            }
        }
    }
}

TEST_F(ImportScreensTest, TheSuccessSheetTellsTheRowsLeftOut) {
    KitWindow win(390, 800);
    // Without a second argument there are no left-out rows to report, and the line is not built at
    // all.
    auto* plain = new ImportSuccessSheet({});
    gotoPage(win.root, plain);
    EXPECT_EQ(plain->findChild<QWidget*>(QStringLiteral("importRowsLeftOut")), nullptr);
    auto* sheet = new ImportSuccessSheet({}, 3);
    gotoPage(win.root, sheet);
    KitWindow::settle();
    auto* row = sheet->findChild<TileTipsItemWidget*>(QStringLiteral("importRowsLeftOut"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("3 rows of the file were not imported"));
}

TEST_F(ImportScreensTest, CancelIsAQuietButtonInEitherThemeAndConfirmTheAccentOne) {
    // The page is built under the white theme and then taken to the dark one and back, which shows
    // that its buttons follow a change in both directions. The loop ends on the theme it began
    // with.
    themeProvider().set("white");
    ImportPreviewPage page(samplePack());
    ASSERT_TRUE(page.cancelButton() && page.confirmButton());
    for (const char* theme : {"white", "dblack", "white"}) {
        themeProvider().set(theme);
        KitWindow::settle();
        // Fetched anew in each pass, since the expected colours belong to the theme just set.
        const ThemeData& t = AppTheme::current();
        EXPECT_EQ(page.cancelButton()->shownFill(), t.cardColor) << theme;
        EXPECT_EQ(page.cancelButton()->shownText(), t.hintColor) << theme;
        EXPECT_EQ(page.confirmButton()->shownFill(), t.scheme.secondary) << theme;
        EXPECT_EQ(page.confirmButton()->shownText(), t.scheme.onSecondary) << theme;
    }
}

TEST_F(ImportScreensTest, TheSuccessSheetsHeaderShowsTheSpinnerOnlyWhileASyncRuns) {
    // Set before the sheet is built, so the spinner has to pick up a sync that is already running.
    // The later changes test that it follows the state while open.
    syncStateProvider().set(SyncState{true, 4});
    KitWindow win(390, 800);
    auto* sheet = new ImportSuccessSheet({});
    gotoPage(win.root, sheet);
    KitWindow::settle();
    auto* spinner = sheet->findChild<QWidget*>(QStringLiteral("importSyncSpinner"));
    ASSERT_TRUE(spinner);
    auto* header = sheet->findChild<SheetTitleWidget*>();
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isAncestorOf(spinner)) << "the spinner sits inside the header";
    EXPECT_TRUE(spinner->isVisible());
    syncStateProvider().set(SyncState{});
    // Checked without letting the window settle, so the sheet must react within the call that sets
    // the state.
    EXPECT_FALSE(spinner->isVisible());
    syncStateProvider().set(SyncState{true, 1});
    EXPECT_TRUE(spinner->isVisible());
    // The provider is shared, and a running state left behind would show up in other tests.
    syncStateProvider().set(SyncState{});
}

TEST_F(ImportScreensTest, ATapOnThePreviewsBarScrollsTheListBackToTheTop) {
    ImportPack pack = samplePack();
    // Brings the list from 3 to 80 bills with ids 4 to 80, more than a window 800 high can show,
    // so there is something to scroll.
    for (int i = 3; i < 80; ++i) {
        ImportBill b = pack.billlist.first();
        b.id = i + 1;
        b.remark = QStringLiteral("Lunch %1").arg(i);
        pack.billlist << b;
    }
    KitWindow win(390, 800);
    auto* page = new ImportPreviewPage(pack);
    gotoPage(win.root, page);
    KitWindow::settle();
    QScrollBar* bar = page->list()->listView()->verticalScrollBar();
    // The scroll range is there only after the list has been laid out, and setting the bar earlier
    // would leave it at 0.
    ASSERT_TRUE(testenv::waitUntil([&] { return bar->maximum() > 0; }));
    bar->setValue(bar->maximum());
    auto* appBar = page->findChild<QWidget*>(QStringLiteral("clickableAppBar"));
    ASSERT_TRUE(appBar);
    // Makes sure the list really moved down, as the final check for 0 would otherwise hold without
    // any click.
    ASSERT_GT(bar->value(), 0);
    // Clicks 20 pixels from the right edge at half height, on the bar itself and away from its
    // left side and middle. The way back may be animated, so the result is waited for.
    QTest::mouseClick(appBar, Qt::LeftButton, {}, QPoint(appBar->width() - 20, appBar->height() / 2));
    EXPECT_TRUE(testenv::waitUntil([&] { return bar->value() == 0; })) << bar->value();
}

TEST_F(ImportScreensTest, Screenshots) {
    // Fills in the file, the platform 66 and the asset switch, the combination under which the
    // account row appears too.
    auto filled = [](KitWindow& w) {
        auto* page = new ImportPage;
        gotoPage(w.root, page);
        KitWindow::settle();
        page->presenter().setAssetSwitchForTest(true);
        page->presenter().setFile(QStringLiteral("/home/me/Downloads/alipay_record_20240105.csv"));
        ImportPlatform p;
        p.id = 66;
        p.name = QStringLiteral("Alipay");
        page->presenter().setPlatform(p);
    };
    // Each entry pairs a picture name with a function that brings a fresh window into the wanted
    // state.
    screenshots::shootAll(
        QStringLiteral("import"),
        {{QStringLiteral("page"), [](KitWindow& w) { gotoPage(w.root, new ImportPage); }},
         {QStringLiteral("page_all"), filled},
         {QStringLiteral("repeat_sheet"),
          [](KitWindow& w) {
              auto* page = new ImportPage;
              gotoPage(w.root, page);
              // The page has to be in place in its window before the sheet is opened over it, and
              // the success pictures below do the same.
              KitWindow::settle();
              page->showRepeatTips();
          }},
         {QStringLiteral("preview"), [](KitWindow& w) { gotoPage(w.root, new ImportPreviewPage(samplePack())); }},
         {QStringLiteral("preview_error"), [](KitWindow& w) { gotoPage(w.root, new ImportPreviewPage(std::nullopt)); }},
         {QStringLiteral("preview_left_out"),
          [](KitWindow& w) { gotoPage(w.root, new ImportPreviewPage(leftOutPack())); }},
         {QStringLiteral("preview_nothing"),
          [](KitWindow& w) { gotoPage(w.root, new ImportPreviewPage(nothingToImport())); }},
         {QStringLiteral("success_sheet_left_out"),
          [](KitWindow& w) {
              // The sync state decides whether the spinner shows, so each success picture sets it
              // explicitly and does not depend on the picture taken before.
              syncStateProvider().set(SyncState{});
              auto* page = new ImportPreviewPage(leftOutPack());
              gotoPage(w.root, page);
              KitWindow::settle();
              page->showSuccess();
          }},
         {QStringLiteral("success_sheet"),
          [](KitWindow& w) {
              syncStateProvider().set(SyncState{});
              auto* page = new ImportPreviewPage(samplePack());
              gotoPage(w.root, page);
              KitWindow::settle();
              page->showSuccess();
          }},
         {QStringLiteral("success_sheet_syncing"), [](KitWindow& w) {
              syncStateProvider().set(SyncState{true, 3});
              auto* page = new ImportPreviewPage(samplePack());
              gotoPage(w.root, page);
              KitWindow::settle();
              page->showSuccess();
          }}});
    // The last picture leaves a running sync in the shared provider, so it is cleared here.
    syncStateProvider().set(SyncState{});
}
