#include "cycle_fixture.h"

#include "bean/repeat_task.h"
#include "database/bill_dao.h"
#include "database/repeat_task_dao.h"
#include "ui/base/base.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_presenter.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/clock.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <qcoro/qcorotask.h>

namespace repeat_task_list_test {

// Keeps every callback, because a refused refresh arrives as nullopt while an empty table arrives
// as a list with no rows, and the two must stay distinguishable.
struct TaskRecordingView : RepeatTaskListView {
    QList<std::optional<QList<RepeatTask>>> calls;
    void onGetList(const std::optional<QList<RepeatTask>>& list) override { calls.append(list); }
    // Empty in three different cases: no callback yet, a nullopt, or a list without rows. A test
    // that cares which one it was has to look at calls itself. A task without an id shows as -1.
    QList<qint64> lastIds() const {
        QList<qint64> out;
        if (calls.isEmpty() || !calls.last()) return out;
        for (const RepeatTask& t : *calls.last())
            out << t.id.value_or(-1);
        return out;
    }
};

class RepeatTaskListTest : public CycleTest {
protected:
    // The defaults give a monthly task on the 15th with no end set. Another kind needs its own
    // values, since the default is a day of the month.
    RepeatTask task(qint64 id, int status, qint64 created, int count, double money = 100, double fee = 0,
                    const char* kind = "month", QStringList values = {"15"}) {
        RepeatTask t;
        t.id = id;
        t.userid = uid;
        t.createtime = created;
        t.status = status;
        t.count = count;
        // Gives each id its own pack, so bills can be tied to one task: task 7 gets pack 5007.
        t.packid = 5000 + id;
        RepeatTaskData d;
        d.start = QStringLiteral("2026-05-01");
        d.repeat = RepeatConfig{QString::fromLatin1(kind), values};
        d.money = money;
        d.fee = fee;
        d.bookid = -1;
        d.cateid = cateId;
        Category c(cateName, 0);
        c.id = cateId;
        d.category = std::make_shared<const Category>(c);
        t.data = d;
        return t;
    }
    void store(const RepeatTask& t) { RepeatTaskDao().insertOrReplace(t); }
    // Stored here and on the server, as a task the user made holds in both.
    void storeBoth(const RepeatTask& t) {
        store(t);
        // Written straight into the server's store and not through a request, so the store's mutex
        // is held until the record is in.
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putRecord(s, "repeattask",
                           {std::to_string(*t.id), uid.toStdString(), -1, 0, standin::Json::parse(t.toJson().dump())});
    }
    void dropOnServer(qint64 id) {
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::deleteRecord(s, "repeattask", std::to_string(id));
    }
    // The values are mixed so that each order differs: by newest creation 2, 3, 4, 1; by rising
    // status 4, 2, 3, 1; by falling count 2, 4, 1, 3. The rows are local only, so the server still
    // answers with an empty list.
    void storeFour() {
        store(task(1, 1, 100, 3));
        store(task(2, -1, 400, 9));
        store(task(3, 0, 300, 1));
        store(task(4, -3, 200, 5));
    }
};

} // namespace repeat_task_list_test

using namespace repeat_task_list_test;

TEST_F(RepeatTaskListTest, TheServerIsAskedOnlyWhenNothingIsStoredOrTheGateIsOpen) {
    {
        TaskRecordingView view;
        RepeatTaskListPresenterImpl p(&view);
        run(p.startRefresh());
        EXPECT_EQ(arrived("repeat_task/list"), 1); // an empty table asks at once
        EXPECT_EQ(view.calls.size(), 2);
    }
    storeFour();
    {
        TaskRecordingView view;
        RepeatTaskListPresenterImpl p(&view);
        run(p.startRefresh()); // stored tasks and a young gate
        EXPECT_EQ(arrived("repeat_task/list"), 1);
        EXPECT_EQ(view.lastIds(), (QList<qint64>{2, 3, 4, 1})) << "newest created first";
        // The event: the table read again, the server only when the gate has expired.
        p.refreshLocal();
        run(p.startRefresh());
        EXPECT_EQ(arrived("repeat_task/list"), 1);
        gateClear(gates::repeatTasks);
        p.refreshLocal();
        run(p.startRefresh());
        EXPECT_EQ(arrived("repeat_task/list"), 2);
        // The server's list (empty) replaced the stored one.
        EXPECT_TRUE(view.lastIds().isEmpty());
    }
    // A refused list keeps the table and the stamp, and still calls back.
    storeFour();
    // Closes the gate beforehand, so the last check can tell that the failure did not reopen it.
    // loadFromAPI is called directly because startRefresh would not ask in this state.
    gateStamp(gates::repeatTasks);
    standin.server().failNext({.path = "repeat_task/list", .status = 500});
    TaskRecordingView view;
    RepeatTaskListPresenterImpl p(&view);
    run(p.loadFromAPI());
    ASSERT_EQ(view.calls.size(), 1);
    EXPECT_FALSE(view.calls.first());
    EXPECT_EQ(RepeatTaskDao().listAll().size(), 4);
    EXPECT_FALSE(gateOpen(gates::repeatTasks));
}

TEST_F(RepeatTaskListTest, SortingKeepsOrFlipsTheDirectionAndIsStored) {
    storeFour();
    TaskRecordingView view;
    RepeatTaskListPresenterImpl p(&view);
    p.sort(1, true);
    EXPECT_EQ(view.lastIds(), (QList<qint64>{4, 2, 3, 1})) << "errors, completed, suspended, in progress";
    p.sort(2, false);
    EXPECT_EQ(view.lastIds(), (QList<qint64>{2, 4, 1, 3}));
    p.sort(2, true);
    // Stored as the column, a comma and 1 for ascending; a new presenter reads its order back from
    // this text.
    EXPECT_EQ(KV::getUserString(QStringLiteral("repeattask_sort")), QStringLiteral("2,1"));
    EXPECT_EQ(RepeatTaskListPresenterImpl(&view).currentSort().column, 2);
    // A stored text the table does not know orders by creation, newest first.
    KV::saveUserString(QStringLiteral("repeattask_sort"), QStringLiteral("count; DROP TABLE user_bill,1"));
    RepeatTaskListPresenterImpl unknown(&view);
    EXPECT_EQ(unknown.currentSort().column, 0);
    EXPECT_FALSE(unknown.currentSort().ascending);
    EXPECT_EQ(unknown.localList().size(), 4);
}

TEST_F(RepeatTaskListTest, CardsShowTheAmountWithFeeOrCouponAndTheRunLineByStatus) {
    // Fixed so that the texts do not depend on the day of the test. 15 May is itself a run day of
    // the monthly rule, and the line names the following one, 15 June, a Monday.
    Clock::setFixedMs(QDateTime(QDate(2026, 5, 15), QTime(12, 0)).toMSecsSinceEpoch());
    struct Case {
        RepeatTask task;
        QString amount;
        std::optional<QString> runLine;
    };
    // The sign of the fee picks the wording, and its size is added either way: 100 with 2 gives
    // 102.00 and a fee, 100 with -5 gives 105.00 and a coupon. Status 0 has no run line at all,
    // while a running task of an unknown kind gets a text of its own.
    const Case cases[] = {
        {task(1, 1, 1, 0, 100, 0), "100.00", "Will execute again on 2026-06-15(Mon)"},
        {task(2, 1, 1, 0, 100, 2), "102.00(Fee2.00)", "Will execute again on 2026-06-15(Mon)"},
        {task(3, 1, 1, 0, 100, -5), "105.00(Coupon5.00)", "Will execute again on 2026-06-15(Mon)"},
        {task(4, 0, 1, 0), "100.00", std::nullopt},
        {task(5, -1, 1, 0), "100.00", "Do Not Run Anymore"},
        {task(6, 1, 1, 0, 100, 0, "hourly", {}), "100.00", "Not Supported"},
    };
    for (const Case& c : cases) {
        const repeat_task_texts::Amount a = repeat_task_texts::amountOf(c.task);
        EXPECT_EQ(a.total + a.part, c.amount) << *c.task.id;
        EXPECT_EQ(repeat_task_texts::nextRunLineOf(c.task), c.runLine) << *c.task.id;
    }
    EXPECT_EQ(repeat_task_texts::ruleLineOf(cases[0].task), QStringLiteral("Monthly(15) Never End"));
    EXPECT_EQ(repeat_task_texts::titleOf(cases[0].task), QStringLiteral("Expense-") + cateName);
    EXPECT_EQ(repeat_task_texts::badgeOf(0).text, QStringLiteral("Suspended"));
    // The clock stays fixed until it is reset, and the checks above are EXPECTs, so a failed case
    // still reaches this line.
    Clock::reset();
}

TEST_F(RepeatTaskListTest, TheRecurringPageShowsCardsTheSortButtonFromFourAndOpensTheBills) {
    // On the server too: the page of a fresh data folder also asks it, and its answer may land
    // at any point of what follows.
    storeBoth(task(1, 1, 100, 3));
    storeBoth(task(3, 0, 300, 1));
    storeBoth(task(4, -3, 200, 5));
    KitWindow w(390, 800);
    auto* tab = new RepeatTaskTabPage(1);
    gotoPage(w.root, tab);
    RepeatTaskListPage* page = tab->repeatTaskPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->cardCount() == 3; }));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(tab->pageSwitch()->selected(), 1);
    EXPECT_FALSE(page->sortButton()->isVisibleTo(page));
    storeBoth(task(2, -1, 400, 9));
    send(events::repeatTaskRefreshLoc);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->cardCount() == 4; }));
    EXPECT_TRUE(page->sortButton()->isVisibleTo(page));

    // The menu key on a card opens the task's bills.
    QAbstractItemView* view = page->list()->listView();
    view->setFocus();
    // Rows before headerCount are headers, so the row at that index is the first card, which is
    // model()->at(0) below. It has to be the current one, as the keyboard menu event carries just
    // an empty point.
    view->setCurrentIndex(view->indexAt(page->list()->rowRect(page->list()->options().headerCount).center()));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
    QApplication::sendEvent(view, &menuKey);
    ASSERT_TRUE(testenv::waitUntil([&] { return w.window->findChild<RepeatTaskDetailPage*>() != nullptr; }));
    EXPECT_EQ(w.window->findChild<RepeatTaskDetailPage*>()->task().id, page->model()->at(0)->id);
    w.nav->pop();
    KitWindow::settle();

    // The bar slides away while the list is scrolled on and comes back.
    page->slideBar(false);
    EXPECT_FALSE(page->bottomBar()->isVisible());
    page->slideBar(true);
    EXPECT_TRUE(page->bottomBar()->isVisible());

    // The refresh button asks the server and stops when the list came: the task deleted on
    // another device leaves. The page's own first ask may still be on its way and land too.
    dropOnServer(3);
    // Compared with the count taken here and not with a fixed number, as the page may have asked
    // on its own already. The arrival is awaited first: the button is also at rest before a
    // refresh starts, so its state alone proves nothing.
    const int before = arrived("repeat_task/list");
    tab->refreshShownPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return arrived("repeat_task/list") > before; }));
    EXPECT_TRUE(testenv::waitUntil([&] { return !tab->refreshButton()->refreshing(); }));
    ASSERT_TRUE(testenv::waitUntil([&] { return page->cardCount() == 3; }))
        << "the server's list replaced the stored one";
    for (int i = 0; i < page->cardCount(); ++i)
        EXPECT_NE(page->model()->at(i)->id, 3);

    // The switch goes back to the installments by the keyboard.
    tab->pageSwitch()->setFocus();
    QTest::keyClick(tab->pageSwitch(), Qt::Key_Left);
    QTest::keyClick(tab->pageSwitch(), Qt::Key_Space);
    EXPECT_EQ(tab->currentPage(), 0);
    QTest::keyClick(tab->pageSwitch(), Qt::Key_Right);
    QTest::keyClick(tab->pageSwitch(), Qt::Key_Return);
    EXPECT_EQ(tab->currentPage(), 1);
}

TEST_F(RepeatTaskListTest, TheDetailListsThePacksBillsNewestFirstAndFollowsBillChanges) {
    const RepeatTask t = task(7, 1, 1, 3);
    KitWindow w(1200, 700);
    auto* page = new RepeatTaskDetailPage(t);
    gotoPage(w.root, page);
    KitWindow::settle();
    EXPECT_EQ(page->billsView()->billCount(), 0);
    EXPECT_TRUE(w.window->findChild<QWidget*>(QStringLiteral("repeatTaskNoBills")));

    QList<Bill> bills;
    // Bills 700 to 703 fall on 1 to 4 May, one a day. 703 is the latest but has status 0, so three
    // count and 702 leads the list.
    for (int i = 0; i < 4; ++i) {
        Bill b;
        b.id = 700 + i;
        b.userid = uid;
        b.money = 10 + i;
        b.time = QDateTime(QDate(2026, 5, 1 + i), QTime(9, 0)).toSecsSinceEpoch();
        b.packId = *t.packid;
        b.platform = 120;
        b.status = i == 3 ? 0 : 1; // the last one deleted here, not yet pushed
        bills << b;
    }
    BillDao().saveAll(bills);
    // The event names one bill, yet three are expected: the view has to read the whole pack again
    // and not just add the bill it was given.
    send(events::billAdd, bills.first());
    ASSERT_EQ(page->billsView()->billCount(), 3);
    EXPECT_EQ(page->billsView()->bills().first().id, 702);
    ASSERT_TRUE(page->billsView()->groupHead());
    auto* head = qobject_cast<BillGroupHeaderWidget*>(page->billsView()->groupHead());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->content().title, QStringLiteral("Bill Records(3 txns)"));
    EXPECT_TRUE(head->content().total && !head->content().total->isEmpty());

    // Row first, event second, as the view counts again from the table; bills[2] is 702, the one
    // at the top.
    BillDao().remove(702);
    send(events::billDelete, std::optional<Bill>(bills[2]));
    EXPECT_EQ(page->billsView()->billCount(), 2);
}
