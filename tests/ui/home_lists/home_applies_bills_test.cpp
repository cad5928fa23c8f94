#include "bean/bill.h"
#include "bean/billlist/bill_list_model.h"
#include "bean/billlist/home_page_data_list.h"
#include "bean/category.h"
#include "bean/stat/budget_set_v2.h"
#include "bean/user_budget.h"
#include "core/network/api/budget_api.h"
#include "database/bill_dao.h"
#include "database/category_dao.h"
#include "database/db_provider.h"
#include "database/tag_dao.h"
#include "logic/budget/home_budget_loader_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "logic/state/home_data_loader_logic.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "ui/home_page/budget/budget_entry_for_mobile.h"
#include "ui/home_page/dashboard/main_dashboard_page.h"
#include "ui/home_page/main_header_widget.h"
#include "ui/home_page/mainbilllist/calendar_dashboard_daily.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_mobile.h"
#include "ui/home_page/mainbilllist/main_bill_list_for_pc.h"
#include "ui/home_page/pc/home_page_for_pc.h"
#include "ui/home_page/weeklyentry/weekly_entry_widget.h"
#include "ui/home_shell/home_shell_fixture.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"
#include "utils/time_gates.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>

namespace home_applies_bills_test_impl {

qint64 appliedNoon(const QDate& d, int minutes = 0) {
    return d.startOfDay().addSecs(12 * 3600 + minutes * 60).toSecsSinceEpoch();
}

// What one form of the home shows of the month: the list's bills, its totals and its cards.
struct AppliedShown {
    std::function<const Bill*(qint64 id)> row; // the bill row of that id in the list's model
    std::function<double()> spend;             // the list's spend total
    std::function<QString()> header;           // a total as the form's header or tiles show it
    std::function<double()> card;              // the form's own card: weekly total, calendar day
    std::function<double()> budgetUsed = [] {  // the budget cards' use of the total budget
        const auto& set = homeBudgetDataProvider().value();
        return set && set->getFullBudget() ? set->getFullBudget()->getHasUsed() : -1.0;
    };
};

// The child of that type shown now (one let go may wait for its deletion).
template <class T>
T* shownChild(QWidget* root) {
    for (T* w : root->findChildren<T*>())
        if (w->isVisible()) return w;
    return nullptr;
}

} // namespace home_applies_bills_test_impl

using namespace home_applies_bills_test_impl;

// The home showing the present month, two spends stored, a total budget of 500 at the stand-in.
// A bill saved, edited and deleted as the writers announce it reaches the list, the totals and
// the cards, and the database is asked for none of the month's bills meanwhile.
class HomeAppliesBillsTest : public HomeShellTest {
protected:
    void SetUp() override {
        HomeShellTest::SetUp();
        signIn();
        user = QString::fromStdString(uid);
        today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
        period = DateFilter::create(today.year(), {.month = today.month()});
        home_providers::homeTimeProvider().set(period);
        book = BookManager::instance().getCurrentBookId();
        Category food(QStringLiteral("Food"), 0);
        food.id = 7;
        food.parentId = -1;
        food.level = 1;
        food.bookId = book;
        food.userid = user;
        food.icon = QStringLiteral("cateic_other.png");
        CategoryDao().saveAll({food});
        BillDao().saveAll({spend(1, 30, appliedNoon(today, -60)), spend(2, 20, appliedNoon(today, -30))});
        UserBudget total(book, UserBudget::Total, UserBudget::Month, UserBudget::buildTypeInfo(period), {}, 500);
        ASSERT_TRUE(QCoro::waitFor(BudgetAPI().submit(user, book, period, std::nullopt, {total})).isSuccess());
        recomputeHomeBudgetEnable();
    }
    void TearDown() override {
        DBProvider::db().database().setTrace({});
        HomeShellTest::TearDown();
    }
    Bill spend(qint64 id, double money, qint64 time) const {
        Bill b;
        b.id = id;
        b.userid = user;
        b.bookId = book;
        b.type = Bill::Spend;
        b.money = money;
        b.cateid = 7;
        b.time = time;
        b.status = Bill::Synced;
        return b;
    }
    // The first load, its sync and the budget's fetch are over.
    void settle(const AppliedShown& s) {
        ASSERT_TRUE(testenv::waitUntil([&] { return s.budgetUsed() == 50 && s.spend() == 50; }))
            << s.budgetUsed() << " " << s.spend();
        ASSERT_TRUE(testenv::waitUntil([&] {
            return !dataSyncerV2().syncing() &&
                   !HomeBudgetLoader::refreshDue(BookManager::instance().currentBook(), period);
        }));
        KitWindow::settle();
    }
    // Every statement over user_bill that reads, from now on.
    void countReads() {
        DBProvider::db().database().setTrace([this](const QString& sql) {
            if (sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
                sql.contains(QLatin1String("user_bill")))
                reads << sql;
        });
    }
    // Saves, edits and deletes one bill of today as the writers do (stored, then announced).
    void saveEditDelete(const AppliedShown& s) {
        const double cardBefore = s.card();
        const QString headerBefore = s.header();
        countReads();

        // The writer's value names the category by id alone: the row still shows it.
        Bill lunch = spend(500, 40, appliedNoon(today, 10));
        lunch.status = Bill::Changed;
        BillDao().saveAll({lunch});
        reads.clear();
        send(events::billAdd, lunch);
        KitWindow::settle();
        const Bill* row = s.row(500);
        ASSERT_TRUE(row) << "the saved bill is listed";
        ASSERT_TRUE(row->category);
        EXPECT_EQ(row->category->name, QStringLiteral("Food"));
        EXPECT_DOUBLE_EQ(s.spend(), 90);
        EXPECT_NE(s.header(), headerBefore);
        EXPECT_TRUE(testenv::waitUntil([&] { return s.budgetUsed() == 90; })) << s.budgetUsed();
        EXPECT_DOUBLE_EQ(s.card(), cardBefore + 40);
        EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();

        Bill smaller = lunch;
        smaller.money = 25;
        BillDao().saveAll({smaller});
        reads.clear();
        send(events::billEdit, std::optional<Bill>(smaller));
        KitWindow::settle();
        ASSERT_TRUE(s.row(500));
        EXPECT_DOUBLE_EQ(s.row(500)->money, 25);
        EXPECT_DOUBLE_EQ(s.spend(), 75);
        EXPECT_TRUE(testenv::waitUntil([&] { return s.budgetUsed() == 75; })) << s.budgetUsed();
        EXPECT_DOUBLE_EQ(s.card(), cardBefore + 25);
        EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();

        BillDao().deleteByKey(500);
        reads.clear();
        send(events::billDelete, std::optional<Bill>(smaller));
        KitWindow::settle();
        EXPECT_FALSE(s.row(500));
        EXPECT_DOUBLE_EQ(s.spend(), 50);
        EXPECT_EQ(s.header(), headerBefore);
        EXPECT_TRUE(testenv::waitUntil([&] { return s.budgetUsed() == 50; })) << s.budgetUsed();
        EXPECT_DOUBLE_EQ(s.card(), cardBefore);
        EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();
    }
    static const Bill* rowIn(const BillListModel* model, qint64 id) {
        for (int r = 0; model && r < model->rowCount(); ++r)
            if (const BillListRow* row = model->rowAt(r); row && row->bill && row->bill->id == id) return row->bill;
        return nullptr;
    }

    QString user;
    QDate today;
    DateFilter period;
    qint64 book = -1;
    QStringList reads;
};

TEST_F(HomeAppliesBillsTest, ThePhoneListItsHeaderAndItsCardsTakeTheBillFromTheNotice) {
    BudgetEntryForMobile::install();
    WeeklyEntryWidget::install();
    KitWindow phone(390, 800);
    auto* list = new MainBillListForMobile;
    phone.nav->setRootPage(list);
    const auto weekly = [&] { return phone.window->findChild<WeeklyEntryWidget*>(); };
    ASSERT_TRUE(testenv::waitUntil([&] { return weekly() && phone.window->findChild<BudgetEntryForMobile*>(); }));
    const AppliedShown s{
        .row = [list](qint64 id) { return rowIn(list->model(), id); },
        .spend = [list] { return list->notifier().monthData()->totalSpend(); },
        .header =
            [&phone] {
                auto* h = shownChild<MainHeaderWidget>(phone.window.get());
                return h ? h->lineText() : QString();
            },
        .card =
            [] {
                const auto& v = weeklyEntryDataProvider().value();
                return v.hasData() && *v.data ? (*v.data)->dayList->statSet.totalSpend() : -1.0;
            },
    };
    settle(s);
    ASSERT_DOUBLE_EQ(s.card(), 50) << "the weekly card holds this week's bills";
    saveEditDelete(s);
}

TEST_F(HomeAppliesBillsTest, TheDesktopListDashboardAndCalendarTakeTheBillFromTheNotice) {
    main_bill_list_pc::registerSlot();
    main_dashboard::registerSlot();
    KitWindow w(1200, 700);
    HomePage* shell = openHome(w);
    // The parts are looked up on every use: a rebuild of the home (the first sync's account
    // refresh) replaces them.
    const auto list = [shell] { return shownChild<MainBillListForPC>(shell); };
    const auto dashboard = [shell] { return shownChild<MainDashBoardPage>(shell); };
    ASSERT_TRUE(testenv::waitUntil([&] { return list() && dashboard() && !gateOpen(gates::clientConfigs); }));
    const AppliedShown s{
        .row = [list](qint64 id) { return list() ? rowIn(list()->model(), id) : nullptr; },
        .spend =
            [] {
                const auto data = home_providers::homeDataProvider().get()->value();
                return data ? data->totalSpend() : -1.0;
            },
        .header = [dashboard] { return dashboard() ? dashboard()->summary()->tiles()[0]->amountText() : QString(); },
        .card =
            [list, this] {
                return list() && list()->dailyCard() ? list()->dailyCard()->days().value(today.day()).spend : -1;
            },
    };
    settle(s);
    ASSERT_DOUBLE_EQ(s.card(), 50) << "the calendar card holds today's bills";
    saveEditDelete(s);
}

TEST_F(HomeAppliesBillsTest, WhatANoticeLacksComesFromTheHeldBillsOrTheCategoryAndTagTables) {
    Category lunch(QStringLiteral("Lunch"), 0);
    lunch.id = 8;
    lunch.parentId = 7;
    lunch.level = 2;
    lunch.bookId = book;
    lunch.userid = user;
    CategoryDao().saveAll({lunch});
    Tag work;
    work.id = QStringLiteral("t1");
    work.name = QStringLiteral("work");
    work.userid = user;
    TagDao().saveAll({work});
    QObject owner;
    auto holder = home_providers::homeDataProvider().watch(&owner);
    home_data_loader::loadData(period);
    ASSERT_TRUE(holder->value()->contains(1));
    countReads();

    // A sub-category and a tag named by id alone: the row gets both categories and the tag.
    Bill b = spend(600, 10, appliedNoon(today, 5));
    b.cateid = 8;
    b.ensureExtra().tagIDs = QStringList{QStringLiteral("t1")};
    send(events::billAdd, b);
    std::optional<Bill> listed = holder->value()->find(600);
    ASSERT_TRUE(listed);
    ASSERT_TRUE(listed->category && listed->parentCategory());
    EXPECT_EQ(listed->category->name, QStringLiteral("Lunch"));
    EXPECT_EQ(listed->parentCategory()->name, QStringLiteral("Food"));
    ASSERT_TRUE(listed->tagList());
    EXPECT_EQ(listed->tagList()->value(0).name, QStringLiteral("work"));

    // An edit back to the first-level category with the tag dropped, its value still carrying the
    // old side values: they follow the new ones.
    Bill moved = *listed;
    moved.cateid = 7;
    moved.category.reset();
    moved.ensureExtra().tagIDs.reset();
    send(events::billEdit, std::optional<Bill>(moved));
    listed = holder->value()->find(600);
    ASSERT_TRUE(listed && listed->category);
    EXPECT_EQ(listed->category->name, QStringLiteral("Food"));
    EXPECT_FALSE(listed->parentCategory());
    EXPECT_FALSE(listed->tagList());
    EXPECT_TRUE(reads.isEmpty()) << reads.join('\n').toStdString();

    // A refund changes the bill it refunds: the month is read again.
    Bill refund = spend(601, 5, appliedNoon(today, 6));
    refund.type = Bill::Refund;
    BillDao().saveAll({refund});
    send(events::billAdd, refund);
    EXPECT_FALSE(reads.isEmpty());
    EXPECT_TRUE(holder->value()->contains(601));
}
