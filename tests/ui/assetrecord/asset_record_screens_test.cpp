/*
 * Qt tests that drive the asset balance card, the guide and start pages, the month balance sheet,
 * the trend page and the line page with its adjust mode. Each test opens a page in a KitWindow,
 * acts through clicks, keys or direct calls, and then checks widget state, presenter state,
 * requests received by the test server or rows in the local database. Work that ends later is
 * awaited with testenv::waitUntil, so a check on its result must come after that wait. Most page
 * lookups go through shownIn, and the data tests share the accounts made by seedAccounts. The last
 * test builds a list of page states and hands it to the screenshot helper.
 */
#include "asset_record_standin_fixture.h"
#include "assetrecord/assetline/list/asset_line_page.h"
#include "assetrecord/assettrend/asset_trend_data_loader_logic.h"
#include "assetrecord/assettrend/asset_trend_page.h"
#include "assetrecord/balancesheet/debtratio/debt_ratio_widgets.h"
#include "assetrecord/balancesheet/detail/balance_sheet_detail_page.h"
#include "assetrecord/balancesheet/home/balance_sheet_widgets.h"
#include "assetrecord/balancesheet/start/asset_record_start_pages.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/parts/date/date_filter_drawer.h"
#include "ui/theme/animation_switch.h"
#include "ui/widget/pageview/dot_page_indicator.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace asset_record_screens_test {

// The card at the top of a page, as the asset list places it.
QWidget* onPage(QWidget* card) {
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->addWidget(card);
    // The stretch takes the spare height, so the card stays at the top at its own size. Adding the
    // card to the layout also makes the page its parent.
    col->addStretch(1);
    return page;
}

// Finds a page that was opened indirectly and so has no pointer at hand. When several pages of the
// type are visible the last one found wins, and the result is null when none is visible.
template <class T>
T* shownIn(KitWindow& w) {
    T* found = nullptr;
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) found = t;
    return found;
}

// Taps the balance of a month on an adjusting page and returns the field of the dialog it opens.
QLineEdit* openMonthDialog(KitWindow& w, AssetLinePage* page, const SnapshotPtr& month) {
    // Rows are matched by the snapshot's dataid and not by position, so the order of the list does
    // not matter. A month without a row, or a row without a balance cell, gives null before
    // anything is clicked.
    QWidget* cell = nullptr;
    for (QWidget* r : page->rows())
        if (r->property("dataid") == month->dataid) cell = r->findChild<QWidget*>("balanceCell");
    if (!cell) return nullptr;
    QTest::mouseClick(cell, Qt::LeftButton);
    QLineEdit* field = nullptr;
    // The predicate stores each lookup in field, so after a timeout field is simply null and the
    // result of the wait need not be checked. Callers assert on the pointer.
    testenv::waitUntil([&] { return (field = w.window->findChild<QLineEdit*>("dialogField")) != nullptr; });
    return field;
}

// Liabilities are passed as a negative number, the way the sheet holds them: 2000 and -500
// describe 2000 owned and 500 owed.
BalanceSheet sheetTotals(double assets, double liabilities) {
    BalanceSheet s;
    s.totalAsset = assets;
    s.totalLiability = liabilities;
    return s;
}

} // namespace asset_record_screens_test

using namespace asset_record_screens_test;

// Fixture shared by the tests below. It starts each test with fresh home providers and the module
// switched on, and offers seeded accounts plus helpers that turn them into a sheet or an open line
// page.
class AssetRecordScreens : public AssetRecordStandinTest {
protected:
    void SetUp() override {
        AssetRecordStandinTest::SetUp();
        // Provider state such as the amount visibility outlives a single test, so it is reset here
        // and again in TearDown. A test that hides the amounts then cannot affect the next one.
        home_providers::resetForTest();
        UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    }
    void TearDown() override {
        home_providers::resetForTest();
        AssetRecordStandinTest::TearDown();
    }
    // A bank account from January with monthly flows, a card and a loan.
    void seedAccounts() {
        // The amount and the flows have to agree: 12000 at the start, plus 6800, minus 1200, minus
        // 5000, plus 50 gives 12650. Bills of type 1 add and bills of type 0 subtract. Change a
        // bill and the current amount must change with it.
        bank = putAsset(Asset::Cash, 12650, at(2024, 1, 3), 12000);
        putBill(bank, 1, 6800, at(2024, 2, 5));
        putBill(bank, 0, 1200, at(2024, 3, 8));
        putBill(bank, 0, 5000, at(2024, 4, 8));
        putBill(bank, 1, 50, at(2024, 6, 8));
        // Starts at 0 in February and first owes 300 in May, which makes -300 now. Tests rely on
        // the card being at zero at the end of March.
        card = putAsset(Asset::Credit, -300, at(2024, 2, 3), 0, 21);
        putBill(card, 0, 300, at(2024, 5, 3));
    }
    // Reads the assets from the database at the time of the call, so call seedAccounts first. No
    // earlier sheet is passed in.
    std::shared_ptr<BalanceSheet> liveSheet() {
        return std::make_shared<BalanceSheet>(BalanceSheet::newSheetFromAssets(
            AssetDao().listAllAssets(uid, 0, {.withDebtLoan = true}), nullptr, DateFilter::newMonthFilter()));
    }
    // The asset's line page in adjust mode, once its line is loaded; null when it does not load.
    AssetLinePage* openAdjusting(KitWindow& w, const Asset& asset) {
        auto* page = new AssetLinePage(asset);
        gotoPage(w.root, page);
        // Adjusting works on the loaded months, so startAdjust has to wait for them. Callers
        // assert on the returned page, since a load that times out gives null.
        if (!testenv::waitUntil([&] { return page->presenter().loaded(); })) return nullptr;
        page->presenter().startAdjust();
        KitWindow::settle();
        return page;
    }
    // Filled by seedAccounts; a test that does not call it must not use them.
    Asset bank, card;
};

// Checks the card's texts and bar for a normal, a debt-only and an over-indebted sheet, then hides
// the module and checks both the request sent and the local switch.
TEST_F(AssetRecordScreens, TheAnalysisCardShowsTheRatioAndHidesWithTheModule) {
    auto sheet = std::make_shared<BalanceSheet>(sheetTotals(2000, -500));
    sheet->assetCount = 5;
    sheet->liabilityCount = 2;
    AssetBalanceSheetWidget card(sheet);
    // The ratio is debt over assets: 500 / 2000 = 25.00%.
    EXPECT_EQ(card.ratioText(), "25.00%");
    EXPECT_EQ(card.countsText(), "5 assets | 2 liabilities");
    home_providers::assetAmountVisibleProvider().set(false);
    EXPECT_EQ(card.ratioText(), "****");
    EXPECT_EQ(card.countsText(), "** assets | ** liabilities");
    // Hiding the amounts masks the texts only; the bar keeps its real fill of a quarter.
    EXPECT_DOUBLE_EQ(card.bar()->filled(), 0.25);
    home_providers::assetAmountVisibleProvider().set(true);

    // With no assets there is nothing to divide by, and any debt then counts as a full 100%.
    AssetBalanceSheetWidget full(std::make_shared<BalanceSheet>(sheetTotals(0, -500)));
    EXPECT_EQ(full.ratioText(), "100.00%");
    EXPECT_EQ(full.bar()->fillColor(), 0xFFFF6464u);
    // 1600 / 1000 would be 1.6, but the fill is capped at 1 so the bar cannot run past its end.
    AssetBalanceSheetWidget over(std::make_shared<BalanceSheet>(sheetTotals(1000, -1600)));
    EXPECT_EQ(over.bar()->filled(), 1);
    EXPECT_EQ(over.bar()->fillColor(), 0xFFFF6464u);

    card.hideModule();
    // The request goes out asynchronously, so it has to reach the server before its form can be
    // read.
    EXPECT_TRUE(testenv::waitUntil([&] { return server().lastRequest("user/updateconfig").has_value(); }));
    std::string v;
    const auto request = server().lastRequest("user/updateconfig");
    ASSERT_TRUE(request);
    for (const auto& [key, value] : request->form) {
        // The changed settings travel as JSON text in the form field v, so they are parsed before
        // comparing and spacing does not matter.
        if (key == "v") v = value;
    }
    EXPECT_EQ(nlohmann::json::parse(v), (nlohmann::json{{"assetrecord", 0}}));
    EXPECT_FALSE(UserApiConfigs::isAssetRecordOpened());
    EXPECT_TRUE(card.isHidden());
}

TEST_F(AssetRecordScreens, TheGuideLeadsToStartAndARefusedStartKeepsTheModuleUnstarted) {
    KitWindow w;
    bool started = false;
    auto* guide = new AssetRecordSettingPage([&started] { started = true; });
    w.nav->push(guide);
    KitWindow::settle();
    EXPECT_EQ(guide->nextText(), "Next step");
    guide->gotoNextPage();
    EXPECT_EQ(guide->currentIndex(), 1);
    EXPECT_EQ(guide->nextText(), "Next step");
    guide->gotoPageAt(0);
    QTest::mouseClick(guide->indicator()->dots()[2], Qt::LeftButton);
    EXPECT_EQ(guide->currentIndex(), 2);
    EXPECT_EQ(guide->nextText(), "Get Started");

    // Must be set before the click, because the last button opens the init page, which sends this
    // request by itself.
    server().failNext({.path = "assetline/init", .ec = 500, .em = "busy"});
    QTest::mouseClick(guide->nextButton(), Qt::LeftButton);
    AssetRecordInitPage* init = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        init = shownIn<AssetRecordInitPage>(w);
        return init && init->failed();
    }));
    // A refused init must leave no start time and must not run the callback, or the module would
    // look started without the server having agreed.
    EXPECT_EQ(KV::getUserInt(QStringLiteral("asset_record_init_time")).value_or(0), 0);
    EXPECT_FALSE(started);
    // Runs the same check again on the open page. The failure was set for one request only, so
    // this one succeeds, runs the callback and stores the time.
    EXPECT_TRUE(run(init->_checkInit()));
    EXPECT_TRUE(started);
    EXPECT_GT(KV::getUserInt(QStringLiteral("asset_record_init_time")).value_or(0), 0);
    EXPECT_TRUE(UserApiConfigs::isAssetRecordOpened());
}

TEST_F(AssetRecordScreens, TheGuideDotsHandTheirMarkOverDuringTheMove) {
    KitWindow w;
    auto* guide = new AssetRecordSettingPage([] {});
    w.nav->push(guide);
    KitWindow::settle();
    DotPageIndicator* dots = guide->indicator();
    EXPECT_EQ(dots->markOf(0), 1.0);
    EXPECT_EQ(dots->markOf(2), 0.0);
    // Switched on only after the page has settled, so the guide's own move is the only animation
    // the test watches.
    kit::ScopedAnimations on(true);
    guide->gotoPageAt(2);
    // The current index changes at once; only the drawn mark takes time to follow.
    EXPECT_EQ(dots->current(), 2);
    // Polls until the move is caught part way, where dot 2 has a share strictly between 0 and 1.
    // Dot 0 holds the rest, and dot 1, though passed over, gets none.
    ASSERT_TRUE(testenv::waitUntil([&] { return dots->markOf(2) > 0 && dots->markOf(2) < 1; }));
    EXPECT_DOUBLE_EQ(dots->markOf(0) + dots->markOf(2), 1.0) << "mid-move the two dots share the mark";
    EXPECT_EQ(dots->markOf(1), 0.0);
    ASSERT_TRUE(testenv::waitUntil([&] { return dots->markOf(2) == 1.0; }));
    EXPECT_EQ(dots->markOf(0), 0.0);
}

TEST_F(AssetRecordScreens, TheGuidePagerIsFinalAtOnceAndSlidesAPictureAboveIt) {
    KitWindow w;
    auto* guide = new AssetRecordSettingPage([] {});
    w.nav->push(guide);
    KitWindow::settle();
    auto* pages = guide->findChild<QStackedWidget*>();
    ASSERT_TRUE(pages);
    // Counts the pictures laid over the pages during a slide. They are recognised as visible
    // direct children of the stack that let mouse events through; a widget nested inside a page is
    // not counted.
    const auto covers = [&] {
        int n = 0;
        for (QWidget* c : pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible() && c->testAttribute(Qt::WA_TransparentForMouseEvents)) ++n;
        return n;
    };
    // With animations off (as in every other test) nothing moves.
    guide->gotoNextPage();
    EXPECT_EQ(pages->currentIndex(), 1);
    EXPECT_EQ(covers(), 0);

    kit::ScopedAnimations on(true);
    guide->gotoNextPage();
    // The stack switches first and the picture slides above it, so code that reads the current
    // page during a slide already gets the new one.
    EXPECT_EQ(pages->currentIndex(), 2) << "the page is current before the slide ends";
    EXPECT_EQ(guide->nextText(), S::of().asset_record_start());
    EXPECT_EQ(covers(), 1);
    // A dot tap during the slide replaces the moving picture.
    guide->gotoPageAt(0, AssetRecordSettingPage::kDotSlideMs);
    EXPECT_EQ(pages->currentIndex(), 0);
    ASSERT_TRUE(testenv::waitUntil([&] { return covers() == 0; }));
    // The end of the slide only removes the picture; it must not bring back page 2, the target of
    // the slide that was replaced.
    EXPECT_EQ(pages->currentIndex(), 0);
}

// Each guide page shows its picture and texts after Next and after a dot tap, both while the slide
// runs (its picture of the new page) and once it has ended.
TEST_F(AssetRecordScreens, GuidePagesPaintAfterNextAndAfterADotTap) {
    for (const bool phone : {false, true}) {
        // A fresh window for each size, wide first and then phone, so that no page state carries
        // over between the rounds.
        KitWindow w(phone ? 390 : 1200, phone ? 800 : 700);
        auto* guide = new AssetRecordSettingPage([] {});
        w.nav->push(guide);
        KitWindow::settle();
        auto* pages = guide->findChild<QStackedWidget*>(QStringLiteral("guidePages"));
        ASSERT_TRUE(pages);
        ASSERT_EQ(pages->count(), 3);
        // The title of the page shown, as the window paints it: some of its pixels differ from the
        // page's background.
        const auto titleInk = [&](int index) {
            // A missing title gives -1, which fails the checks for more than 20 pixels just as a
            // blank title does.
            auto* title = pages->widget(index)->findChild<QLabel*>(QStringLiteral("guideTitle"));
            if (!title) return -1;
            const QRect r(title->mapTo(w.window.get(), QPoint(0, 0)), title->size());
            // Grabs the area from the window and not from the label, so a title hidden under
            // something else or not repainted is noticed too.
            const QImage img = w.window->grab(r).toImage();
            // Takes the bottom right pixel of the title's area as the background, which holds as
            // long as no letter reaches that corner.
            const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
            int ink = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (img.pixel(x, y) != bg) ++ink;
            return ink;
        };
        // The name and the window width make up the file name, as in
        // assetrecord_guide_slide_next_mid_390.png, so the two rounds do not overwrite each other.
        const auto saved = [&](const char* name) {
            w.window->grab().save(screenshots::dir() + QStringLiteral("/assetrecord_guide_slide_%1_%2.png")
                                                           .arg(QString::fromLatin1(name))
                                                           .arg(phone ? 390 : 1200));
        };
        kit::ScopedAnimations on(true);
        const auto covers = [&] {
            int n = 0;
            for (QWidget* c : pages->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisible() && c->testAttribute(Qt::WA_TransparentForMouseEvents)) ++n;
            return n;
        };
        QTest::mouseClick(guide->nextButton(), Qt::LeftButton);
        ASSERT_EQ(pages->currentIndex(), 1);
        // Long enough for the slide to be under way when the picture is saved. Nothing is asserted
        // about this moment, so a slow machine only changes the picture.
        QTest::qWait(120);
        saved("next_mid");
        // The index is already 1 here, so only the disappearing cover tells that the slide is over
        // and the page itself can be measured.
        ASSERT_TRUE(testenv::waitUntil([&] { return covers() == 0; }));
        KitWindow::settle();
        saved("next_end");
        EXPECT_GT(titleInk(1), 20) << "page 2 after Next";
        QTest::mouseClick(guide->indicator()->dots()[2], Qt::LeftButton);
        ASSERT_EQ(pages->currentIndex(), 2);
        ASSERT_TRUE(testenv::waitUntil([&] { return covers() == 0; }));
        KitWindow::settle();
        saved("dot3_end");
        EXPECT_GT(titleInk(2), 20) << "page 3 after its dot";
        QTest::mouseClick(guide->indicator()->dots()[0], Qt::LeftButton);
        ASSERT_TRUE(testenv::waitUntil([&] { return covers() == 0; }));
        KitWindow::settle();
        saved("dot1_end");
        EXPECT_GT(titleInk(0), 20) << "page 1 after its dot";
        // Visits page 2 a second time, now through its dot and from page 1, since the first visit
        // used the Next button.
        QTest::mouseClick(guide->indicator()->dots()[1], Qt::LeftButton);
        ASSERT_TRUE(testenv::waitUntil([&] { return covers() == 0; }));
        KitWindow::settle();
        EXPECT_GT(titleInk(1), 20) << "page 2 after its dot";
    }
}

TEST_F(AssetRecordScreens, TheBalanceSheetPageReloadsItsMonthAndClearsTheMark) {
    seedAccounts();
    KitWindow w;
    DateFilter from, to;
    // The same month at both ends asks the loader for exactly one sheet.
    from.setMonthFilter(2024, 3);
    to.setMonthFilter(2024, 3);
    const QList<SheetPtr> sheets = AssetTrendDataLoader().load(from, to);
    ASSERT_EQ(sheets.size(), 1);
    BalanceSheetDetailPage::start(w.root, sheets.first());
    auto* page = shownIn<BalanceSheetDetailPage>(w);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->findChild<QLabel*>("sheetMonthTitle")->text(), "2024-03");
    ASSERT_EQ(page->assetRows().size(), 1) << "the card owes nothing in March";
    // The event makes the page reload the bank's month. The row's busy mark must be gone right
    // after it.
    send(events::assetTrendRefresh, bank.id);
    EXPECT_FALSE(page->refreshingAssetId());
    // The current month: the loader has no sheet for it, and the mark still goes.
    BalanceSheetDetailPage::start(w.root, liveSheet());
    auto* live = shownIn<BalanceSheetDetailPage>(w);
    // The first page may still exist under the new one, so this makes sure that the checks below
    // look at the page just opened.
    ASSERT_NE(live, page);
    live->_loadBalanceSheetFromDB(bank.id);
    EXPECT_FALSE(live->refreshingAssetId());
    EXPECT_TRUE(live->findChildren<QWidget*>("sheetRowBusy").isEmpty());
}

TEST_F(AssetRecordScreens, TheTrendPageClosedWhileLoadingLetsTheLoadEndAlone) {
    seedAccounts();
    KitWindow w;
    // Keeps the background work waiting until release, so the load is certain to be still running
    // when the page is closed.
    HeldWorkers held;
    QPointer<AssetTrendPage> page = new AssetTrendPage(liveSheet());
    w.nav->push(page);
    detach(page->presenter().refreshFromDB(false), "test trend load");
    ASSERT_TRUE(page->presenter().loading());
    // A weak pointer, so the test itself does not keep the presenter alive and can see when the
    // last owner lets go.
    const std::weak_ptr<AssetTrendPresenter> presenter = page->presenter().weak_from_this();
    w.nav->pop();
    // Deleted as a running event loop would.
    ASSERT_TRUE(testenv::waitUntil([&] {
        // Qt may hold back deferred deletes when events are only pumped outside a running event
        // loop, so they are sent explicitly on each poll.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page.isNull();
    }));
    EXPECT_FALSE(presenter.expired()) << "the load keeps its presenter";
    // Until now the pending load was the presenter's remaining owner. Once it can finish, the
    // presenter must go as well, or the load would have leaked it.
    held.release();
    EXPECT_TRUE(testenv::waitUntil([&] { return presenter.expired(); })) << "the load ends and lets go";
}

TEST_F(AssetRecordScreens, AMonthEndBalanceTakesAMinusFromItsSignedNumberField) {
    seedAccounts();
    KitWindow w;
    AssetLinePage* page = openAdjusting(w, card);
    ASSERT_TRUE(page);
    // The line starts in the month the card was created, February, so index 1 is March.
    const SnapshotPtr march = page->presenter().line()[1];
    QLineEdit* field = openMonthDialog(w, page, march);
    ASSERT_TRUE(field);
    // This hint asks for a keyboard with digits, a decimal point and a minus sign; a digits-only
    // one would give no way to enter a debt.
    EXPECT_TRUE(field->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
    QTest::keyClicks(field, "-1234.5");
    EXPECT_EQ(field->text(), "-1234.5");
    QTest::keyClick(field, Qt::Key_Return);
    // Return is handled after the key event, so the new value is read only once the presenter
    // reports a change.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter().changed(); }));
    EXPECT_EQ(march->adjustedValue, -1234.5);
    // A typed balance is no longer one worked out from the flows, and the flag has to say so.
    EXPECT_FALSE(march->isComputed);
}

TEST_F(AssetRecordScreens, AMonthEndBalanceIsTypedAndSavedToTheCent) {
    // Nothing at the end of March, 0.20 more in April.
    const Asset cents = putAsset(Asset::Cash, 0.2, at(2024, 3, 2), 0);
    putBill(cents, 1, 0.2, at(2024, 4, 5));
    KitWindow w;
    AssetLinePage* page = openAdjusting(w, cents);
    ASSERT_TRUE(page);
    const SnapshotPtr march = page->presenter().line()[0];
    // This account starts in March, so index 0 is March and index 1 is April.
    const SnapshotPtr april = page->presenter().line()[1];
    ASSERT_EQ(april->diff, 0.2);
    QLineEdit* field = openMonthDialog(w, page, march);
    ASSERT_TRUE(field);
    QTest::keyClicks(field, "12.345");
    EXPECT_EQ(field->text(), "12.34") << "a third decimal is refused";
    // A pasted amount with a third decimal is refused whole, as in the other amount fields.
    field->selectAll();
    QGuiApplication::clipboard()->setText("12.345");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "12.34");
    // Selecting the old text first makes the paste replace 12.34 and not add to it.
    field->selectAll();
    QGuiApplication::clipboard()->setText("0.1");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), "0.1");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter().changed(); }));
    EXPECT_EQ(march->adjustedValue, 0.1);
    // Carried forward in cents: 0.1 + 0.2 in doubles would be 0.30000000000000004.
    EXPECT_EQ(april->adjustedValue, 0.3);

    ASSERT_TRUE(run(page->presenter().doSave()));
    // The submitted months are a JSON array in the form field v. It stays null if the field is
    // missing, and the size check then fails.
    nlohmann::json sent;
    const auto request = server().lastRequest("assetline/submit");
    ASSERT_TRUE(request);
    for (const auto& [key, value] : request->form)
        if (key == "v") sent = nlohmann::json::parse(value);
    ASSERT_EQ(sent.size(), 1u) << "the carried April is not sent";
    EXPECT_EQ(sent[0]["value"].get<double>(), 0.1);
    // Read back from the database to show that the save reached it too, again with March alone.
    const QList<AssetSnapshot> stored = AssetSnapshotDao().loadByAsset(uid, cents, Clock::nowSeconds());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value, 0.1);
}

TEST_F(AssetRecordScreens, Screenshots) {
    seedAccounts();
    AssetSnapshot may;
    // The time is set first because the data id is built from the asset and that time.
    may.time = AssetSnapshot::getDataTimeInSec(2024, 5);
    may.dataid = AssetSnapshot::newDataId(bank, may.time);
    may.assetid = bank.id;
    may.userid = uid;
    // The flows alone would give 12600 at the end of May (12000 + 6800 - 1200 - 5000), so this
    // stored balance differs from the computed one by 400.
    may.value = 13000;
    AssetSnapshotDao().saveAll({may});
    gateStamp(gates::assetSnapshots);
    const auto live = liveSheet();
    // Ready only when the page is visible, has finished loading and has at least one sheet; an
    // empty trend needs a check of its own.
    auto trendReady = [](KitWindow& w) {
        auto* p = shownIn<AssetTrendPage>(w);
        return p && !p->presenter().loading() && !p->presenter().sheets().isEmpty() && screenshots::waitForQuiet(100);
    };
    auto lineReady = [](KitWindow& w) {
        auto* p = shownIn<AssetLinePage>(w);
        return p && p->presenter().loaded();
    };
    // A local copy, because the lambdas below capture by value and could reach the member only
    // through this.
    const Asset bankAsset = bank;
    Asset empty = bank;
    // Under another id the copy has none of the snapshots stored for the bank, and its creation
    // time is now.
    empty.id = 424242;
    empty.createtime = Clock::nowSeconds();
    // Each entry gives a name, a step that opens the page and, where the page needs time, a check
    // that it is ready.
    screenshots::shootAll(
        QStringLiteral("assetrecord"),
        {{QStringLiteral("card"), [live](KitWindow& w) { w.nav->push(onPage(new AssetBalanceSheetWidget(live))); }},
         {QStringLiteral("card_hidden"),
          [live](KitWindow& w) {
              home_providers::assetAmountVisibleProvider().set(false);
              w.nav->push(onPage(new AssetBalanceSheetWidget(live)));
          },
          [](KitWindow&) {
              home_providers::assetAmountVisibleProvider().set(true);
              return true;
          }},
         {QStringLiteral("ratio_sheet"), [](KitWindow& w) { DebtRatioSheet::show(w.root); }},
         {QStringLiteral("guide_1"), [](KitWindow& w) { w.nav->push(new AssetRecordSettingPage({})); }},
         {QStringLiteral("guide_2"),
          [](KitWindow& w) {
              auto* g = new AssetRecordSettingPage({});
              w.nav->push(g);
              g->gotoPageAt(1);
          }},
         {QStringLiteral("guide_3"),
          [](KitWindow& w) {
              auto* g = new AssetRecordSettingPage({});
              w.nav->push(g);
              g->gotoPageAt(2);
          }},
         {QStringLiteral("trend"), [live](KitWindow& w) { w.nav->push(new AssetTrendPage(live)); }, trendReady},
         {QStringLiteral("trend_drawer"),
          [live](KitWindow& w) {
              auto* p = new AssetTrendPage(live);
              w.nav->push(p);
              p->openFilterDrawer();
          },
          trendReady},
         {QStringLiteral("trend_empty"),
          [](KitWindow& w) {
              auto* p = new AssetTrendPage(nullptr);
              w.nav->push(p);
              // The seeded data begins in 2024, so the year 2020 gives no sheets. The page is also
              // opened without a sheet of its own.
              p->setPeriod(DateFilter::newYearFilter(2020));
          },
          [](KitWindow& w) {
              // The reverse of trendReady: loading must be over and the list must still be empty,
              // otherwise the picture could show a page that is merely not loaded yet.
              auto* p = shownIn<AssetTrendPage>(w);
              return p && !p->presenter().loading() && p->presenter().sheets().isEmpty();
          }},
         {QStringLiteral("balance_sheet"),
          [](KitWindow& w) {
              DateFilter from, to;
              from.setMonthFilter(2024, 6);
              to.setMonthFilter(2024, 6);
              // value(0) gives a default pointer when the list is empty, where first() would need
              // at least one sheet.
              BalanceSheetDetailPage::start(w.root, AssetTrendDataLoader().load(from, to).value(0));
          }},
         {QStringLiteral("line"), [bankAsset](KitWindow& w) { AssetLinePage::start(w.root, bankAsset); }, lineReady},
         {QStringLiteral("line_adjusting"),
          [bankAsset](KitWindow& w) {
              AssetLinePage::start(w.root, bankAsset);
              auto* p = shownIn<AssetLinePage>(w);
              // Loaded directly, so that the months are there for startAdjust and for first(),
              // which must not be called on an empty list.
              p->presenter().load();
              p->presenter().startAdjust();
              // Enters the amount through the presenter without a dialog, so the picture shows the
              // adjusted page itself.
              p->presenter().inputMoney(p->presenter().line().first(), QStringLiteral("12500"));
          },
          lineReady},
         {QStringLiteral("line_input"),
          [bankAsset](KitWindow& w) {
              AssetLinePage::start(w.root, bankAsset);
              auto* p = shownIn<AssetLinePage>(w);
              p->presenter().load();
              p->presenter().startAdjust();
              // Opens the dialog for the first month and leaves it open; the entry is ready once
              // the dialog's field exists.
              p->showInputMoney(p->presenter().line().first());
          },
          [](KitWindow& w) { return w.window->findChild<QLineEdit*>(QStringLiteral("dialogField")) != nullptr; }},
         {QStringLiteral("line_empty"),
          [empty](KitWindow& w) {
              AssetLinePage::start(w.root, empty);
              // The copy was created now, so the years 2015 to 2019 lie wholly before it and the
              // line has no months to show.
              shownIn<AssetLinePage>(w)->presenter().setYears(2015, 2019);
          },
          lineReady}});
}
