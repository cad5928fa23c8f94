/*
 * Checks the painted cards of the installment and repeat-task lists, first as lines of text
 * against stored row files, then by driving them with keys and clicks. Each test writes its plans
 * or tasks to the local database before it opens the tab page, and waits until the page holds the
 * expected number of cards. The text lines come from running the card layout functions on the
 * model's entries, not from reading pixels. The key tests go through the real view and wait for
 * the page or dialog that should appear. The clock is frozen for all of them.
 */
#include "cycle_fixture.h"
#include "cycle_keys_fixture.h"

#include "database/installment_dao.h"
#include "database/repeat_task_dao.h"
#include "support/row_fixture.h"
#include "ui/base/accessibility.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"
#include "ui/cycle/installment/list/installment_item_widget.h"
#include "ui/cycle/installment/list/installment_list_page.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_presenter.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/clock.h"
#include "utils/time_gates.h"

#include <QtCore/QFile>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QApplication>
#include <algorithm>

// The rows of the cycle lists against a fixture taken from the cards as they were shown by widget
// rows: the same texts in reading order, the same rows in the same order, the same actions.
namespace cycle_list_rows_test {

// A painted card as a line: its texts in reading order, then its actions.
QString paintedLine(const QList<installment_card::Text>& texts, const QStringList& actions) {
    // The argument is const, so the sort works on a copy.
    QList<installment_card::Text> parts = texts;
    // Sorts by top edge, then by left edge. Texts at (left 200, top 10), (left 16, top 10) and
    // (left 16, top 40) come out as second, first, third. Tops must be equal to count as one line:
    // a single pixel of difference starts another. Texts at the same spot keep the layout's order.
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList out;
    for (const auto& p : parts)
        if (!p.text.isEmpty()) out << p.text;
    // Empty texts were skipped, so they leave no doubled separator: "A", "" and "B" with the
    // action open give "A | B || open".
    return out.join(QStringLiteral(" | ")) + QStringLiteral(" || ") + actions.join(QLatin1Char(','));
}

QStringList installmentRows(InstallmentListPage* page) {
    QStringList rows;
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        // The fixed width of 350 keeps the lines independent of the window's size, and the time
        // comes from Clock, which SetUp has frozen.
        const installment_card::Layout l = installment_card::layoutOf(*page->model()->at(r), 350, Clock::nowMs());
        // An empty note rectangle means the card has no note row, so "note" is listed only for
        // cards that have one to open.
        rows << paintedLine(l.texts, l.note.isEmpty() ? QStringList{"open"} : QStringList{"open", "note"});
    }
    return rows;
}

int installmentRowCount(InstallmentListPage* page) { return page->cardCount(); }

QStringList repeatTaskRows(RepeatTaskListPage* page) {
    QStringList rows;
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        const repeat_task_card::Layout l = repeat_task_card::layoutOf(*page->model()->at(r), 350);
        // The amount's two parts (both in colours of their own) read as one, as its widget did.
        QList<installment_card::Text> texts;
        // Starts as false, so the first text never reaches texts.last() on an empty list.
        bool lastColoured = false;
        for (const repeat_task_card::Text& t : l.texts) {
            // A coloured text joins the one before it when that was coloured too and has the same
            // top. Parts such as "12" and ".50" become "12.50" instead of "12 | .50". The flag
            // stays true after a join, so a third coloured part on that line would be added as
            // well.
            if (lastColoured && t.color && texts.last().rect.top() == t.rect.top()) {
                texts.last().text += t.text;
                continue;
            }
            // The colour is dropped here because paintedLine does not need it. A joined text keeps
            // the rectangle of its first part, and that decides its place in the reading order.
            texts.append({t.rect, t.text, t.format});
            lastColoured = t.color.has_value();
        }
        rows << paintedLine(texts, {"open", "bills"});
    }
    return rows;
}

int repeatTaskRowCount(RepeatTaskListPage* page) { return page->cardCount(); }

} // namespace cycle_list_rows_test

using namespace cycle_list_rows_test;

class CycleListRows : public CycleTest {
protected:
    void SetUp() override {
        CycleTest::SetUp();
        // The installment card's layout takes the current time, so a fixed noon gives the same
        // texts on any day. The Sofa plan starts on this same date at 10:00, two hours earlier.
        Clock::setFixed(QDateTime(QDate(2026, 2, 15), QTime(12, 0)));
    }

    // Plans in every state: with and without a category, name, account text and note.
    void storePlans() {
        struct P {
            qint64 id;
            const char* name;
            int status;
            QDate start;
            int total, done;
            double money, fee;
            int incount;
            bool feeInCount;
            bool category;
            const char* asset;
        };
        // The tests pick plans by position, so the order matters as well as the values. Row 1 is
        // left out of the debt, row 2 has a fee of 12.5 that is not counted, and row 3 is counted
        // with no fee, so it has no note. Adding or removing a plan also changes the count of 5
        // that the tests wait for.
        const P plans[] = {
            {11, "Laptop", Installment::InProgress, {2025, 10, 31}, 12, 4, 800, 24, 1, true, true, "Card"},
            {12, "Phone", Installment::Completed, {2024, 3, 5}, 6, 6, 0, 0, 0, true, false, nullptr},
            {13, "", Installment::Error, {2025, 12, 1}, 24, 2, 1100, 12.5, 1, false, true, "Card"},
            {14, "Bike", 0, {2026, 1, 20}, 3, 0, 300, 0, 1, true, false, "Cash"},
            {15, "Sofa", Installment::InProgress, {2026, 2, 15}, 10, 0, 1999.99, 0, 1, false, false, nullptr},
        };
        qint64 created = 1000;
        for (const P& p : plans) {
            Installment i = Installment::newInstance();
            i.id = p.id;
            i.userid = uid;
            i.name = QString::fromUtf8(p.name);
            i.status = p.status;
            // Each plan gets a value one lower than the plan before it: 1000, 999, 998 and so on.
            // No two plans tie, so the list's order is fixed.
            i.createtime = created--;
            i.starttime = QDateTime(p.start, QTime(10, 0)).toSecsSinceEpoch();
            i.totalcount = p.total;
            i.count = p.done;
            i.totalmoney = 2400;
            i.money = p.money;
            i.fee = p.fee;
            i.incount = p.incount;
            InstallmentData d;
            // Without a category or an account the field keeps its default, which is how the cards
            // with missing parts are covered.
            if (p.category) d.cateid = cateId;
            if (p.asset) d.asset = QString::fromUtf8(p.asset);
            d.setIsFeeInCount(p.feeInCount);
            i.data = d;
            InstallmentDao().insertOrReplace(i);
        }
        gateStamp(gates::installments);
    }

    // Tasks in every state and bill type, with fee, coupon, remark and rules of each kind.
    void storeTasks() {
        struct T {
            qint64 id;
            int status, type, count;
            double money, fee;
            const char* kind;
            QStringList values;
            const char* remark;
            bool category;
        };
        // Covers the statuses 1, 0, -1, -3 and 7, the types 0 to 3, a positive and a negative fee,
        // and the four rule kinds. The day rule has no values. The tests wait for six cards, so
        // that number must change along with this table.
        const T tasks[] = {
            {1, 1, 0, 3, 100, 0, "month", {"15"}, "Rent", true},
            {2, 1, 0, 9, 100, 2, "week", {"1", "5"}, nullptr, true},
            {3, 0, 1, 1, 100, -5, "day", {}, "Salary", true},
            {4, -1, 2, 12, 250, 0, "year", {"03-01"}, nullptr, false},
            {5, -3, 3, 0, 80.5, 0, "month", {"31"}, "Card", false},
            {6, 7, 0, 2, 10, 0, "month", {"1"}, nullptr, true},
        };
        qint64 created = 1000;
        for (const T& t : tasks) {
            RepeatTask r;
            r.id = t.id;
            r.userid = uid;
            r.createtime = created--;
            r.status = t.status;
            r.type = t.type;
            r.count = t.count;
            // Gives each task a pack of its own, 5001 to 5006, so no two tasks share bills.
            r.packid = 5000 + t.id;
            RepeatTaskData d;
            d.start = QStringLiteral("2026-01-31");
            d.repeat = RepeatConfig{QString::fromLatin1(t.kind), t.values};
            d.money = t.money;
            d.fee = t.fee;
            d.bookid = -1;
            if (t.remark) d.remark = QString::fromUtf8(t.remark);
            // A task without a category keeps the default cateid and has no category object.
            // Otherwise both are set and carry the same id.
            if (t.category) {
                d.cateid = cateId;
                Category c(cateName, 0);
                c.id = cateId;
                d.category = std::make_shared<const Category>(c);
            }
            r.data = d;
            RepeatTaskDao().insertOrReplace(r);
        }
        gateStamp(gates::repeatTasks);
    }
};

TEST_F(CycleListRows, TheInstallmentListShowsTheRowsOfTheFixture) {
    storePlans();
    KitWindow w(390, 800);
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    InstallmentListPage* page = tab->installmentPage();
    // The presenter is checked first, then the count, so the rows are compared only once all five
    // plans are in the list. If they never arrive, the test stops here.
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter() && installmentRowCount(page) == 5; }));
    KitWindow::settle();
    testsupport::compareWithRowFixture(installmentRows(page), "installment_rows.txt");
}

TEST_F(CycleListRows, TheRepeatTaskListShowsTheRowsOfTheFixture) {
    storeTasks();
    KitWindow w(390, 800);
    auto* tab = new RepeatTaskTabPage(1);
    gotoPage(w.root, tab);
    RepeatTaskListPage* page = tab->repeatTaskPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter() && repeatTaskRowCount(page) == 6; }));
    KitWindow::settle();
    testsupport::compareWithRowFixture(repeatTaskRows(page), "repeat_task_rows.txt");
}

// The item row `row` of a painted list, in its view's model.
QModelIndex viewIndexOf(RefreshListView* list, int row) {
    QAbstractItemView* v = list->listView();
    // Header rows come before the items in the list, so they are added to the row: with one
    // header, item 0 is list row 1. The index is then found by position, and is invalid when no
    // item lies under that point.
    return v->indexAt(list->rowRect(list->options().headerCount + row).center());
}

TEST_F(CycleListRows, AnInstallmentCardOpensByKeyboardAndClickItsNoteByTheMenuKeyOrAClick) {
    using namespace cycle_keys;
    storePlans();
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    InstallmentListPage* page = tab->installmentPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter() && installmentRowCount(page) == 5; }));
    QAbstractItemView* view = page->list()->listView();

    // Every row reads as its card shows it.
    for (int r = 0; r < page->model()->rowCount(); ++r) {
        const QString spoken = kit::rowSpokenText(view, viewIndexOf(page->list(), r));
        EXPECT_TRUE(spoken.startsWith(installment_texts::titleOf(*page->model()->at(r)))) << spoken.toStdString();
        EXPECT_TRUE(spoken.contains(installment_texts::progressText(*page->model()->at(r)))) << spoken.toStdString();
    }

    // Enter, Space and a click each open the current card's plan.
    const QString title = installment_texts::titleOf(*page->model()->at(3));
    // The value -1 stands for a mouse click, the others are key codes.
    for (int k : {int(Qt::Key_Return), int(Qt::Key_Space), -1}) {
        // arrowTo only steps down, so the wanted row must not lie above the current one. It also
        // gives the focus back to the view on each pass.
        ASSERT_TRUE(arrowTo(view, title));
        if (k < 0)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
        else
            QTest::keyClick(view, Qt::Key(k));
        InstallmentDetailPage* detail = nullptr;
        // The lambda keeps the page it finds in detail, so the next check can read its plan.
        ASSERT_TRUE(testenv::waitUntil([&] { return (detail = shown<InstallmentDetailPage>(w)) != nullptr; })) << k;
        EXPECT_EQ(detail->plan().id, page->model()->at(3)->id) << k;
        w.nav->pop();
        // The old page must be gone before the next pass, or shown would find it again and the
        // next key would seem to work without doing anything.
        ASSERT_TRUE(testenv::waitUntil([&] { return !shown<InstallmentDetailPage>(w); }));
    }

    // The plan of row 1 is not counted in the card's debt: the menu key opens its note.
    view->setCurrentIndex(viewIndexOf(page->list(), 1));
    // A keyboard context menu event carries no useful position here, so the row has to come from
    // the view's current index, set just above.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
    QApplication::sendEvent(view, &menuKey);
    ASSERT_TRUE(testenv::waitUntil([&] { return shown<ZVDialogReact>(w) != nullptr; }));
    EXPECT_FALSE(shown<InstallmentDetailPage>(w));
    w.nav->popToRoot();
    // The tab, page and view pointers are all taken again, since the old ones belong to the page
    // just left.
    gotoPage(w.root, tab = new RepeatTaskTabPage(0));
    page = tab->installmentPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter() && installmentRowCount(page) == 5; }));
    view = page->list()->listView();
    KitWindow::settle();

    // A click on the note row opens the note, not the plan; a row without a note opens nothing.
    const QRect card = view->visualRect(viewIndexOf(page->list(), 2))
                           .marginsRemoved(QMargins(metrics::space::l, 0, metrics::space::l, metrics::space::m));
    // This uses the card's real width instead of 350, so that the note's rectangle matches what is
    // on screen. The rectangle is relative to the card, which is why the click adds the card's top
    // left corner.
    const installment_card::Layout l = installment_card::layoutOf(*page->model()->at(2), card.width(), Clock::nowMs());
    ASSERT_FALSE(l.note.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, card.topLeft() + l.note.center());
    ASSERT_TRUE(testenv::waitUntil([&] { return shown<ZVDialogReact>(w) != nullptr; }));
    EXPECT_FALSE(shown<InstallmentDetailPage>(w));
}

// Enter, Space and a click open the current task's form with that task; the menu key its bills.
TEST_F(CycleListRows, ARepeatTaskCardOpensItsFormByEnterSpaceAndClickAndItsBillsByTheMenuKey) {
    using namespace cycle_keys;
    storeTasks();
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    auto* tab = new RepeatTaskTabPage(1);
    gotoPage(w.root, tab);
    RepeatTaskListPage* page = tab->repeatTaskPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->presenter() && repeatTaskRowCount(page) == 6; }));
    KitWindow::settle();
    QAbstractItemView* view = page->list()->listView();
    const RepeatTask& chosen = *page->model()->at(2);
    // Taken from the display role because arrowTo compares that text. Another row above with the
    // same text would stop it too early.
    const QString title = page->model()->index(2, 0).data(Qt::DisplayRole).toString();
    for (int k : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Space), -1}) {
        ASSERT_TRUE(arrowTo(view, title)) << k;
        if (k < 0)
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
        else
            QTest::keyClick(view, Qt::Key(k));
        RepeatTaskSubmitPage* form = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] { return (form = shown<RepeatTaskSubmitPage>(w)) != nullptr; })) << k;
        // The form's task is optional, so it is checked before its id is read.
        ASSERT_TRUE(form->presenter().task().has_value()) << k;
        EXPECT_EQ(form->presenter().task()->id, chosen.id) << k;
        w.nav->pop();
        ASSERT_TRUE(testenv::waitUntil([&] { return !shown<RepeatTaskSubmitPage>(w); }));
    }

    ASSERT_TRUE(arrowTo(view, title));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
    QApplication::sendEvent(view, &menuKey);
    RepeatTaskDetailPage* bills = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (bills = shown<RepeatTaskDetailPage>(w)) != nullptr; }));
    EXPECT_EQ(bills->task().id, chosen.id);
    // The menu key must open the bills alone, without the form that Enter, Space and a click open.
    EXPECT_FALSE(shown<RepeatTaskSubmitPage>(w));
}
