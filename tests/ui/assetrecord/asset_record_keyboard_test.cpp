// From the asset list to a corrected month, by keyboard only.
#include "asset_record_standin_fixture.h"
#include "assetrecord/asset_record_screens.h"
#include "assetrecord/assetline/list/asset_line_page.h"
#include "assetrecord/assettrend/asset_trend_page.h"
#include "assetrecord/balancesheet/detail/balance_sheet_detail_page.h"
#include "assetrecord/balancesheet/home/balance_sheet_widgets.h"
#include "assetrecord/balancesheet/start/asset_record_start_pages.h"
#include "core/api_configs.h"
#include "logic/doors/asset_doors.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/base/base.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace asset_record_keyboard_test {

// Pages lower in the stack may still count as visible, so the last visible match in child order
// wins. Returns null when there is none, which lets callers poll it until a page appears or is
// gone.
template <class T>
T* topmost(KitWindow& w) {
    T* found = nullptr;
    for (T* t : w.window->findChildren<T*>())
        if (t->isVisible()) found = t;
    return found;
}

// Tabs on until the focus is on a widget that passes the test; false after 80 tabs.
bool tabTo(KitWindow& w, const std::function<bool(QWidget*)>& test) {
    // The present focus is tested before the first Tab, so a widget that already has it is
    // accepted. The limit turns an unreachable widget into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 80; ++i) {
        QWidget* f = QApplication::focusWidget();
        if (f && test(f)) return true;
        QTest::keyClick(f ? f : w.window.get(), Qt::Key_Tab);
    }
    return false;
}

// Sends Return to whatever has the focus, so call it after tabTo has succeeded or once a dialog
// has taken the focus.
void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

} // namespace asset_record_keyboard_test

using namespace asset_record_keyboard_test;

// Installs the real screens on top of the seeded store and server, and puts the global doors and
// home state back afterwards.
class AssetRecordKeyboard : public AssetRecordStandinTest {
protected:
    void SetUp() override {
        AssetRecordStandinTest::SetUp();
        // Copied before install() can change the doors; taken later, the copy would hold the
        // changed ones and TearDown would restore nothing.
        saved = assetDoors();
        asset_record_screens::install();
        home_providers::resetForTest();
        UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 1);
    }
    void TearDown() override {
        assetDoors() = saved;
        home_providers::resetForTest();
        AssetRecordStandinTest::TearDown();
    }
    AssetDoors saved;
};

// Walks the whole path with Tab and Return. Every step first waits for its page or state, because
// tabbing through a page that is still being built could miss the widget.
TEST_F(AssetRecordKeyboard, FromTheAnalysisCardToACorrectedMonth) {
    standin::TrialAccounts ids;
    {
        // The lock lasts for this block alone, so it is free again before the pages start asking
        // the server.
        std::lock_guard lock(store().mutex());
        ids = standin::seedTrialAccounts(store(), uid.toStdString(), Clock::nowSeconds());
        standin::seedTrialAssetRecords(store(), uid.toStdString(), Clock::nowSeconds());
    }
    KitWindow w(1200, 700);
    auto* list = new AssetListPage;
    gotoPage(w.root, list);
    ASSERT_TRUE(testenv::waitUntil([&] { return !list->shownRows().isEmpty() && screenshots::waitForQuiet(100); }));
    // focusWidget() gives null while no window of the application is active, and the whole walk is
    // steered by it.
    QApplication::setActiveWindow(w.window.get());
    // From the bar's eye button.
    list->window()->findChild<QWidget*>("amountEye")->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QApplication::focusWidget());
    ASSERT_TRUE(tabTo(w, [](QWidget* f) { return qobject_cast<AssetBalanceSheetWidget*>(f) != nullptr; }));
    enter();

    // The guide: Next step, Next step, Get Started.
    AssetRecordSettingPage* guide = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (guide = topmost<AssetRecordSettingPage>(w)) != nullptr; }));
    KitWindow::settle();
    for (int i = 0; i < 3; ++i) {
        // The button is asked for again at each check, so the loop also holds if the guide swaps
        // it between steps.
        ASSERT_TRUE(tabTo(w, [guide](QWidget* f) { return f == guide->nextButton(); }));
        enter();
    }
    AssetTrendPage* trend = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        trend = topmost<AssetTrendPage>(w);
        // Two cards are needed because the test opens the second one, and cards could still change
        // while a load is running.
        return trend && !trend->presenter().loading() && trend->monthCards().size() >= 2 &&
               screenshots::waitForQuiet(100);
    }));
    // A missing key counts as 0 and fails too: finishing the guide must have stored a start time.
    EXPECT_GT(KV::getUserInt(QStringLiteral("asset_record_init_time")).value_or(0), 0);
    // The newest card is the live month; the one after it is the latest past month, June.
    QWidget* june = trend->monthCards()[1]->content();
    ASSERT_TRUE(june);
    // Puts the focus back on the page itself, so that the Tab walk starts from a known place.
    trend->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tabTo(w, [june](QWidget* f) { return f == june; }));
    enter();

    BalanceSheetDetailPage* sheetPage = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (sheetPage = topmost<BalanceSheetDetailPage>(w)) != nullptr; }));
    KitWindow::settle();
    const qint64 bank = ids.bank;
    // A widget without the property reads as 0, which can't match the account's id.
    ASSERT_TRUE(tabTo(w, [bank](QWidget* f) { return f->property("assetId").toLongLong() == bank; }));
    enter();

    AssetLinePage* line = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        line = topmost<AssetLinePage>(w);
        return line && line->presenter().loaded();
    }));
    KitWindow::settle();
    ASSERT_TRUE(tabTo(w, [](QWidget* f) { return f->objectName() == "assetLineAdjust"; }));
    enter();
    ASSERT_TRUE(line->presenter().adjusting());
    KitWindow::settle();
    // A month's id is the account id followed by the last day of the month: account 12 would give
    // "1220240630".
    const QString juneId = QString::number(bank) + "20240630";
    ASSERT_TRUE(tabTo(w, [juneId](QWidget* f) {
        // The cell doesn't hold the id itself; its parent carries it, and the cell is the part
        // that takes the focus.
        return f->objectName() == "balanceCell" && f->parentWidget() && f->parentWidget()->property("dataid") == juneId;
    }));
    enter();
    QLineEdit* field = nullptr;
    // Return on the cell opens an editor, and the typing must wait until that editor has the
    // focus.
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) != nullptr; }));
    QTest::keyClicks(field, "20000");
    QTest::keyClick(field, Qt::Key_Return);
    // The typed text becomes a change in the presenter once Return has been handled; saving
    // earlier could find nothing to send.
    ASSERT_TRUE(testenv::waitUntil([&] { return line->presenter().changed(); }));
    KitWindow::settle();
    ASSERT_TRUE(tabTo(w, [](QWidget* f) { return f->objectName() == "assetLineSave"; }));
    enter();
    // The question: Confirm has the focus.
    KitWindow::settle();
    enter();
    // Leaving adjust mode is the sign that the save went through, so the request is counted after
    // it.
    ASSERT_TRUE(testenv::waitUntil([&] { return !line->presenter().adjusting() && screenshots::waitForQuiet(100); }));
    EXPECT_EQ(server().arrivedCount("assetline/submit"), 1);

    // Back on the balance sheet: the bank's June reads the typed balance, without a spinner.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get(), Qt::Key_Escape);
    // If Escape didn't close the page, its route is closed directly, so the checks below start
    // from the balance sheet either way.
    if (topmost<AssetLinePage>(w)) w.nav->closeRouteOf(line);
    ASSERT_TRUE(testenv::waitUntil([&] { return topmost<AssetLinePage>(w) == nullptr; }));
    QWidget* row = nullptr;
    // The rows are fetched now and not kept from before, as the sheet may have rebuilt them after
    // the save.
    for (QWidget* r : sheetPage->assetRows())
        if (r->property("assetId").toLongLong() == bank) row = r;
    ASSERT_TRUE(row);
    // The expected text comes from the app's own formatter and currency sign, so the check is
    // about the amount and not about how it is written.
    EXPECT_EQ(row->findChild<QLabel*>("sheetRowValue")->text(),
              date_utils::formatMoney(20000, {.currencySign = CurrencyHelper::getAssetSign(true, std::nullopt)}));
    EXPECT_TRUE(sheetPage->findChildren<QWidget*>("sheetRowBusy").isEmpty());
}
