/*
 * Opens the search page in several states, in each theme and window size, checks the layout and
 * saves a picture of each. Every picture starts from a new window and a new page that has finished
 * its first search; only then is the page brought into the state to be shown. The settling in
 * between matters, since a picture taken too early would show a half-open panel or an unfinished
 * list.
 */
#include "search_fixture.h"

#include "bean/billlist/bill_list_model.h"
#include "core/book_manager.h"
#include "support/screenshot_forms.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/search/widget/search_filter_button.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/search_widget_in_list.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace search_screenshot_test {

using namespace search_fixture;

// The hour defaults to noon, well inside the day.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class SearchScreens : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        BookManager::instance().resetForTest();
        UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
        CategoryDao().saveAll({category(10, "Food"), category(11, "Lunch", 10), category(12, "Travel")});
        // Different types, long and missing remarks and amounts from 18 to 8800 over three months
        // give the rows different widths and contents to lay out.
        store({
            {.id = 1, .at = at(2026, 1, 12), .money = 32.5, .cate = 11, .remark = "noodles with a friend"},
            {.id = 2, .at = at(2026, 1, 10), .type = Bill::Income, .money = 8800, .remark = "salary"},
            {.id = 3, .at = at(2026, 1, 3), .type = Bill::Transfer, .money = 500},
            {.id = 4, .at = at(2025, 12, 28), .money = 1280, .cate = 12, .remark = "train tickets"},
            {.id = 5, .at = at(2025, 12, 20), .money = 18, .cate = 10},
            {.id = 6, .at = at(2025, 11, 2), .type = Bill::Refund, .money = 20},
        });
    }
    void TearDown() override {
        billBatchProvider()->exitSelectionMode();
        BookManager::instance().resetForTest();
        SearchTest::TearDown();
    }
};

TEST_F(SearchScreens, EveryFormIsCleanAndSaved) {
    struct Screen {
        // The name becomes part of the file name, so it has to be unique in the list; prepare gets
        // a page that is already loaded.
        QString name;
        std::function<void(SearchPage*)> prepare;
    };
    const QList<Screen> screens = {
        {"results", [](SearchPage*) {}},
        {"empty",
         [](SearchPage* p) {
             QTest::keyClicks(p->searchField()->field(), QStringLiteral("xyzzy"));
             testenv::waitUntil([p] { return p->model()->rowCount() == 0 && !p->isLoading(); });
         }},
        {"date_panel", [](SearchPage* p) { p->tapDateButton(); }},
        {"more_panel", [](SearchPage* p) { p->tapMoreButton(); }},
        {"selection", [](SearchPage*) { billBatchProvider()->enterSelectionMode(*BillDao().findById(1)); }},
        {"totals_pending",
         [](SearchPage* p) {
             // The page has already loaded with its own presenter, so a held one replaces it and a
             // new search is started. That search is number 0 for the new presenter, and answering
             // only its page leaves the totals pending. The page owns the presenter, which keeps h
             // valid here.
             auto held = std::make_unique<HeldSearchPresenter>(p);
             HeldSearchPresenter* h = held.get();
             p->setPresenter(std::move(held));
             p->loadFromLocal();
             h->answerPage(0, true);
         }},
    };
    for (const Screen& s : screens) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            // The selection state would otherwise pass from one form to the next, and a new page
            // would open in batch mode.
            billBatchProvider()->exitSelectionMode();
            KitWindow w(z.w, z.h);
            auto* page = new SearchPage;
            gotoPage(w.root, page);
            KitWindow::settle();
            // A failed assertion leaves only this lambda, so the remaining forms are still tried.
            ASSERT_TRUE(testenv::waitUntil([page] { return !page->isLoading() && page->runs().latest() > 0; }));
            s.prepare(page);
            // Panels and the dimming finish their 250 ms.
            QTest::qWait(SearchPage::kPanelMs + 100);
            KitWindow::settle();
            const QString name = QStringLiteral("%1/search_%2_%3_%4x%5.png")
                                     .arg(screenshots::dir(), s.name, QString::fromLatin1(theme))
                                     .arg(z.w)
                                     .arg(z.h);
            // The description is empty when the layout has no findings; otherwise the failure
            // prints them with the name of the picture.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(w.window.get(), name)), "") << name.toStdString();
        });
    }
}

} // namespace search_screenshot_test
