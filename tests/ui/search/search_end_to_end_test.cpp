/*
 * Takes the search page through a whole session against a test server: keyword, period and type
 * narrow the list step by step, then a batch delete removes a bill. The same six bills are put
 * into the local database and on the server, under a user the server has created. Results come
 * asynchronously, so each step waits for the exact ids it expects before the next one starts;
 * acting earlier would work on an older list.
 */
#include "search_fixture.h"

#include "bean/billlist/bill_list_model.h"
#include "core/book_manager.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/batch/bill_batch_provider.h"
#include "ui/parts/date/date_filter_panel.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/search/widget/search_filter_button.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/stat/stat_top_items_cell_widget.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace search_end_to_end_test {

using namespace search_fixture;

// Noon keeps a bill well inside its day, away from the edges of a period.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

class SearchEndToEnd : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        // The base has signed in u1, whom the server does not know. The server's user takes that
        // place before any bill is stored, because the account, the session and the bills must
        // share one id.
        signOut();
        const std::string id = session.server().addUser("search@example.com", "secret12", "Sam");
        const std::string token = session.signInOnThisDevice(id);
        uid = QString::fromStdString(id);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(uid);
        BookManager::instance().resetForTest();
        // Synced bills: the server holds them too.
        QList<Bill> bills;
        std::vector<Json> onServer;
        // Five remarks contain "lunch", whatever the case of the letters. The keyword drops 6, the
        // period December 2025 drops 4 and 5, and the type drops 2, an income, which leaves 3 and
        // 1.
        for (const B& b : QList<B>{
                 {.id = 1, .at = day(2025, 12, 10), .money = 12, .remark = "team lunch"},
                 {.id = 2, .at = day(2025, 12, 11), .type = Bill::Income, .money = 40, .remark = "lunch back"},
                 {.id = 3, .at = day(2025, 12, 20), .money = 30, .remark = "Lunch"},
                 {.id = 4, .at = day(2026, 1, 5), .money = 7, .remark = "lunch"},
                 {.id = 5, .at = day(2025, 11, 3), .money = 9, .remark = "lunch"},
                 {.id = 6, .at = day(2025, 12, 12), .money = 50, .remark = "dinner"},
             }) {
            B own = b;
            own.user = uid;
            own.status = Bill::Synced;
            Bill bill = make(own);
            // Set before the bill is turned into JSON, so the local and the server's copy carry
            // the same times.
            bill.createtime = bill.updatetime = bill.time;
            bills << bill;
            onServer.push_back(bill.toJson());
        }
        BillDao().saveAll(bills);
        session.server().putBillsAs(id, onServer);
    }
    void TearDown() override {
        // The batch state is shared beyond the page, so a test that stops halfway would otherwise
        // leave selection mode on for the next.
        billBatchProvider()->exitSelectionMode();
        BookManager::instance().resetForTest();
        SearchTest::TearDown();
    }
    // Reads the ids from the model in list order, so comparisons check the order as well as the
    // content.
    static QList<qint64> shown(SearchPage* page) {
        QList<qint64> out;
        for (const Bill& b : page->model()->list().sortedBills())
            out << b.id;
        return out;
    }
    static QStringList cells(SearchPage* page) {
        QStringList out;
        // While there is no summary the list is empty, so a comparison fails instead of reading
        // through null.
        if (!page->summary() || !page->summary()->grid()) return out;
        for (QWidget* w : page->summary()->grid()->cells())
            if (auto* c = qobject_cast<StatTopItemsCellWidget*>(w)) out << c->title() + "=" + c->value();
        return out;
    }
    testsupport::StandinSession session;
    QString uid;
};

TEST_F(SearchEndToEnd, KeywordPeriodAndTypeNarrowTheResultsAndTheSummary) {
    KitWindow w(1200, 700);
    auto* page = new SearchPage;
    gotoPage(w.root, page);
    // Not loading is also true before the first search has begun, so a run number above 0 is
    // required too.
    ASSERT_TRUE(testenv::waitUntil([page] { return !page->isLoading() && page->runs().latest() > 0; }));
    ASSERT_EQ(shown(page).size(), 6);

    QTest::keyClicks(page->searchField()->field(), QStringLiteral("lunch"));
    // Newest first: 5 January, then 20, 11 and 10 December, then 3 November.
    ASSERT_TRUE(testenv::waitUntil([page] { return shown(page) == QList<qint64>{4, 3, 2, 1, 5}; }));

    page->dateButton()->click();
    page->datePanel()->chip(DateFilterPanelLogic::Chip::lastMonth)->click();
    EXPECT_FALSE(page->dateOpen());
    EXPECT_EQ(page->dateButton()->text(), QStringLiteral("Last month"));
    ASSERT_TRUE(testenv::waitUntil([page] { return shown(page) == QList<qint64>{3, 2, 1}; }));

    page->moreButton()->click();
    page->morePanel()->typeChip(Bill::Spend)->click();
    qobject_cast<QAbstractButton*>(page->morePanel()->confirmButton())->click();
    ASSERT_TRUE(testenv::waitUntil([page] { return shown(page) == QList<qint64>{3, 1}; }));
    EXPECT_TRUE(page->moreButton()->tinted());
    ASSERT_TRUE(page->summary());
    EXPECT_EQ(page->summary()->countLabel()->text(), QStringLiteral("2 txns "));
    // Bills 3 and 1 add up to 30 + 12 = 42 of expense; with no income the balance is 0 - 42.
    EXPECT_EQ(cells(page), (QStringList{"Expense=42.00", "Income=0.00", "Balance=-42.00"}));

    // A long press on a bill row starts selection mode.
    int row = -1;
    // Some rows may carry no bill, so the row number has to be looked up and the pointer checked
    // before its id is read.
    for (int r = 0; r < page->model()->rowCount(); ++r)
        if (const BillListRow* x = page->model()->rowAt(r); x && x->bill && x->bill->id == 3) row = r;
    ASSERT_GE(row, 0);
    // Calls the list's long-press handler directly, which spares the test from holding the mouse
    // down for real.
    page->list()->options().onItemLongPress(row);
    KitWindow::settle();
    EXPECT_TRUE(page->selectionMode());
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 1);
    EXPECT_FALSE(page->filterRow()->isVisible());

    // The batch delete asks twice, deletes on the server and here, and the list reloads.
    ASSERT_TRUE(page->batchPanel()->isVisible());
    auto* remove = page->batchPanel()->findChild<QAbstractButton*>("batchDelete");
    ASSERT_TRUE(remove);
    QTest::mouseClick(remove, Qt::LeftButton);
    KitWindow::settle();
    auto visibleButton = [&](const char* name) -> QPushButton* {
        // Looks only in the topmost content, so a button of the same name in a dialog below is not
        // found.
        QWidget* top = w.nav->topContent();
        auto* b = top ? top->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
        return b && b->isVisible() ? b : nullptr;
    };
    ASSERT_TRUE(testenv::waitUntil([&] { return visibleButton("dialogConfirm") != nullptr; }));
    // Kept only to be compared, so that the wait below can tell the second dialog from the first.
    QWidget* question = w.nav->topContent();
    QTest::mouseClick(visibleButton("dialogConfirm"), Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] {
        QWidget* top = w.nav->topContent();
        return top && top != question && top->findChild<QLineEdit*>("dialogField");
    })) << (w.nav->topContent() && w.nav->topContent()->findChild<QLabel*>("dialogMessage")
                ? w.nav->topContent()->findChild<QLabel*>("dialogMessage")->text().toStdString()
                : std::string("no dialog"));
    QWidget* codeDialog = w.nav->topContent();
    auto* message = codeDialog->findChild<QLabel*>("dialogMessage");
    ASSERT_TRUE(message);
    // The message ends with the code to be typed back, so its last four characters go into the
    // field.
    codeDialog->findChild<QLineEdit*>("dialogField")->setText(message->text().right(4));
    QTest::mouseClick(codeDialog->findChild<QPushButton*>("dialogConfirm"), Qt::LeftButton);
    // Given a longer limit, since the delete on the server and the reload both have to finish
    // first.
    ASSERT_TRUE(testenv::waitUntil([page] { return shown(page) == QList<qint64>{1}; }, 10000));
    EXPECT_FALSE(page->selectionMode());
    EXPECT_TRUE(page->filterRow()->isVisible());
    // Passes if the bill is gone from the local database or is still there marked as deleted.
    EXPECT_FALSE(BillDao().findById(3).has_value() && BillDao().findById(3)->status != Bill::Deleted);
    EXPECT_EQ(cells(page), (QStringList{"Expense=12.00", "Income=0.00", "Balance=-12.00"}));
}

} // namespace search_end_to_end_test
