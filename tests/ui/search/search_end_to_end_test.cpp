#include "search_fixture.h"

#include "bean/billlist/bill_list_model.h"
#include "core/book_manager.h"
#include "standin_server.h"
#include "support/standin_session.h"
#include "support/test_env.h"
#include "ui/base/base.h"
#include "ui/bill/batch/bill_batch_provider.h"
#include "ui/kit_fixture.h"
#include "ui/search/date_filter_panel.h"
#include "ui/search/more_filter_panel.h"
#include "ui/search/search_page.h"
#include "ui/search/widget/bill_list_stat_summary_widget.h"
#include "ui/search/widget/filter_date_period_button.h"
#include "ui/search/widget/search_filter_button.h"
#include "ui/statistics/widget/stat_top_items_cell_widget.h"
#include "ui/widget/search_widget_in_list.h"
#include "widgets/refresh_list_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace search_end_to_end_test {

using namespace search_fixture;

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)); }

class SearchEndToEnd : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        signOut();
        const std::string id = session.server().addUser("search@example.com", "secret12", "Sam");
        const std::string token = session.signInOnThisDevice(id);
        uid = QString::fromStdString(id);
        auto user = std::make_shared<User>();
        user->id = uid;
        AccountManager::instance().onPreLogin(user, QString::fromStdString(token));
        Session::setUserIdForTest(uid);
        BookManager::instance().resetForTest();
        store({
            {.id = 1, .at = day(2025, 12, 10), .money = 12, .remark = "team lunch", .user = uid},
            {.id = 2, .at = day(2025, 12, 11), .type = Bill::Income, .money = 40, .remark = "lunch back", .user = uid},
            {.id = 3, .at = day(2025, 12, 20), .money = 30, .remark = "Lunch", .user = uid},
            {.id = 4, .at = day(2026, 1, 5), .money = 7, .remark = "lunch", .user = uid},
            {.id = 5, .at = day(2025, 11, 3), .money = 9, .remark = "lunch", .user = uid},
            {.id = 6, .at = day(2025, 12, 12), .money = 50, .remark = "dinner", .user = uid},
        });
    }
    void TearDown() override {
        billBatchProvider()->exitSelectionMode();
        BookManager::instance().resetForTest();
        SearchTest::TearDown();
    }
    static QList<qint64> shown(SearchPage* page) {
        QList<qint64> out;
        for (const Bill& b : page->model()->list().sortedBills())
            out << b.id;
        return out;
    }
    static QStringList cells(SearchPage* page) {
        QStringList out;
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
    ASSERT_TRUE(testenv::waitUntil([page] { return !page->isLoading() && page->runs().latest() > 0; }));
    ASSERT_EQ(shown(page).size(), 6);

    QTest::keyClicks(page->searchField()->field(), QStringLiteral("lunch"));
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
    EXPECT_EQ(cells(page), (QStringList{"Expense=42.00", "Income=0.00", "Balance=-42.00"}));

    // A long press on a bill row starts selection mode.
    int row = -1;
    for (int r = 0; r < page->model()->rowCount(); ++r)
        if (const BillListRow* x = page->model()->rowAt(r); x && x->bill && x->bill->id == 3) row = r;
    ASSERT_GE(row, 0);
    page->list()->options().onItemLongPress(row);
    KitWindow::settle();
    EXPECT_TRUE(page->selectionMode());
    EXPECT_EQ(billBatchProvider()->state().selectedCount(), 1);
    EXPECT_FALSE(page->filterRow()->isVisible());
}

} // namespace search_end_to_end_test
