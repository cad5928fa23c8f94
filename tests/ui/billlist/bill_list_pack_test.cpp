/*
 * Tests the list of bills that share one import pack number, first through the loader and title
 * function alone, then through the page in a window. A test writes bills with BillDao, loads them
 * with pack::loadPack or by opening the page, and compares ids, group titles and the face of the
 * load view. The page tests change the database first and send an event afterwards, because the
 * event is what makes the page read again. Page loads finish later than the call that starts them,
 * so the checks after them wait with testenv::waitUntil.
 */
#include "billlist_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/billlist/bill_list_model.h"
#include "core/goto_handler.h"
#include "database/db_provider.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/bill/list/pack/bill_list_by_pack_page.h"
#include "ui/bill/list/pack/bill_list_by_pack_provider.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/abs_zv_button.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/search_widget_in_list.h"
#include "ui/widget/stat/bill_list_stat_summary_widget.h"
#include "ui/widget/state/async_view.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

#include <QtCore/QUrl>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace billlist_fixture;
namespace pack = bill_list_by_pack;

namespace bill_list_pack_test {

// Odd ids become spends and even ids incomes, so a run of ids gives a mixed pack. The default pack
// 77 is also the default of openPage, so a test that names neither number still sees its own
// bills.
Bill packBill(qint64 id, qint64 time, qint64 packId = 77, double money = 10) {
    Bill b = stored(id, id % 2 ? Bill::Spend : Bill::Income, money, time);
    b.packId = packId;
    return b;
}

// The bills of the list in display order, and the group titles.
QList<qint64> billIds(const AbsRangeBillList& list) {
    QList<qint64> ids;
    for (const BillListRow& r : list.rows())
        if (r.bill && !r.isGroup()) ids << r.bill->id;
    return ids;
}
// The titles come from buildBillGroup, so the comparison is made on finished title text and not on
// a date held by the group.
QStringList groupTitles(const AbsRangeBillList& list) {
    QStringList titles;
    for (const BillListRow& r : list.rows())
        if (r.isGroup()) titles << bill_item_logic::buildBillGroup(*r.group).title;
    return titles;
}

// Returns the page once its first load has ended, with data or with an error, and null if neither
// comes in time. Callers must check the pointer before using it.
BillListByImportPack* openPage(KitWindow& w, qint64 packId = 77) {
    auto* page = new BillListByImportPack(packId);
    gotoPage(w.root, page);
    KitWindow::settle();
    return testenv::waitUntil([&] { return page->value().hasData() || page->value().hasError(); }) ? page : nullptr;
}

// Reads the label's full text, since the painted text may be shortened in a narrow window. A title
// view of another class gives an empty string, which fails the comparison without a crash.
QString barTitle(BillListByImportPack* page) {
    auto* label = qobject_cast<ElidedLabel*>(page->appBar()->titleView());
    return label ? label->fullText() : QString();
}

} // namespace bill_list_pack_test

using namespace bill_list_pack_test;

class ImportPackList : public BillListTest {};

TEST_F(ImportPackList, TitleCountsFromSixBills) {
    struct Case {
        const char* name;
        int bills;
        QString title;
    };
    const QList<Case> cases = {
        {"none", 0, "Import Bill List"},
        {"five", 5, "Import Bill List"},
        {"six", 6, "Import Bill List(6)"},
    };
    for (const Case& c : cases) {
        // The number of bills doubles as the pack number, so the cases share one database without
        // mixing: five bills take ids 500 to 504 in pack 5, six take 600 to 605 in pack 6.
        QList<Bill> bills;
        for (int i = 0; i < c.bills; ++i)
            bills << packBill(100 * c.bills + i, at(2025, 3, 1 + i), c.bills);
        bills << packBill(999 + c.bills, at(2025, 3, 1), 5000); // another pack
        BillDao().saveAll(bills);
        const std::shared_ptr<RangeBillListDay> list = pack::loadPack({.packId = c.bills});
        EXPECT_EQ(pack::titleOf(AsyncValue<pack::PackList>::ofData(list)), c.title) << c.name;
        // While loading there is no count to show, so the plain title is expected even in the case
        // of six bills.
        EXPECT_EQ(pack::titleOf(AsyncValue<pack::PackList>::loading()), QString("Import Bill List")) << c.name;
    }
}

TEST_F(ImportPackList, DaysWithYearsAndTheSortDirection) {
    // Bills 4 and 5 share a day, so the five bills of pack 77 make three groups. Bill 6 has the
    // same time as bill 5 and differs in its pack, so the pack number has to keep it out.
    BillDao().saveAll({packBill(1, at(2024, 12, 31, 9)), packBill(2, at(2024, 12, 31, 18)),
                       packBill(3, at(2025, 1, 2, 10)), packBill(4, at(2025, 1, 5, 8)), packBill(5, at(2025, 1, 5, 20)),
                       packBill(6, at(2025, 1, 5, 20), 78)});
    // An installment plan and a repeat task of the same number: their bills are not the import's.
    Bill plan = packBill(7, at(2025, 1, 3, 9));
    // The days of these two bills, January 3 and 4, hold no other bill. If either were let in, it
    // would show up as an extra id and as a fourth group.
    plan.platform = 121;
    Bill task = packBill(8, at(2025, 1, 4, 9));
    task.platform = 120;
    BillDao().saveAll({plan, task});
    const auto newest = pack::loadPack({.packId = 77, .sortByTimeDesc = true});
    EXPECT_EQ(billIds(*newest), QList<qint64>({5, 4, 3, 2, 1}));
    const QStringList titles = groupTitles(*newest);
    // Has to stop the test on a wrong size, because the lines below index up to 2.
    ASSERT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles.at(0).contains(QStringLiteral("2025"))) << titles.at(0).toStdString();
    EXPECT_TRUE(titles.at(2).contains(QStringLiteral("2024"))) << titles.at(2).toStdString();

    const auto oldest = pack::loadPack({.packId = 77, .sortByTimeDesc = false});
    EXPECT_EQ(billIds(*oldest), QList<qint64>({1, 2, 3, 4, 5}));
    // The oldest-first titles must be the same three in reverse, so the direction turns the groups
    // round as well as the bills inside them.
    EXPECT_EQ(groupTitles(*oldest), QStringList({titles.at(2), titles.at(1), titles.at(0)}));
}

TEST_F(ImportPackList, PageSortsReloadsOnEventsAndShowsAFailure) {
    QList<Bill> bills;
    for (int i = 0; i < 6; ++i)
        bills << packBill(i + 1, at(2025, 3, 1 + i));
    BillDao().saveAll(bills);
    KitWindow w(390, 800);
    BillListByImportPack* page = openPage(w);
    ASSERT_TRUE(page);
    EXPECT_EQ(barTitle(page), QString("Import Bill List(6)"));
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Content);
    EXPECT_EQ(billIds(page->model().list()).first(), 6);
    EXPECT_FALSE(page->list()->rowWidget(1)->isVisible() && page->list()->rowWidget(1)->height() > 0);

    ASSERT_TRUE(page->summary() && page->summary()->shown());
    EXPECT_EQ(page->summary()->titleLabel()->text(), QString("Summary"));
    EXPECT_EQ(page->summary()->countLabel()->text(), QString("6 txns "));
    ASSERT_TRUE(page->summary()->sortButton());
    // The page starts newest first, with bill 6 on top. This click turns the key to oldest first,
    // and toggleSort() below turns it back.
    page->summary()->sortButton()->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->value().hasData(); }));
    EXPECT_FALSE(page->key().sortByTimeDesc);
    EXPECT_EQ(billIds(page->model().list()).first(), 1);
    page->toggleSort();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->value().hasData(); }));
    EXPECT_EQ(billIds(page->model().list()).first(), 6);

    // A bill deleted from its detail sheet: the page reads the pack again.
    BillDao().updateFields(3, {{"status", 0}});
    // Ids start at 1, so bills.at(2) is bill 3, whose status was just set to 0. Five bills remain,
    // which is below the six needed for a count in the title.
    send(events::billDelete, std::optional<Bill>(bills.at(2)));
    ASSERT_TRUE(
        testenv::waitUntil([&] { return page->value().hasData() && page->model().list().bills().size() == 5; }));
    EXPECT_EQ(barTitle(page), QString("Import Bill List"));
    BillDao().saveAll({packBill(40, at(2025, 4, 1))});
    // The event carries no bill, so the page can learn of bill 40 only by reading the database
    // again.
    send(events::billEdit, std::optional<Bill>());
    ASSERT_TRUE(
        testenv::waitUntil([&] { return page->value().hasData() && page->model().list().bills().size() == 6; }));

    // A read that fails shows the error with Retry; Retry reads again.
    DBProvider::db().database().exec(QStringLiteral("ALTER TABLE user_bill RENAME TO user_bill_gone"));
    send(events::billEdit, std::optional<Bill>());
    ASSERT_TRUE(testenv::waitUntil([&] { return page->value().hasError(); }));
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Error);
    // The table needs its name back before Retry is clicked, or the second read would fail like
    // the first.
    DBProvider::db().database().exec(QStringLiteral("ALTER TABLE user_bill_gone RENAME TO user_bill"));
    ASSERT_TRUE(page->loadView()->retryButton());
    page->loadView()->retryButton()->click();
    ASSERT_TRUE(testenv::waitUntil([&] { return page->value().hasData(); }));
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Content);
}

TEST_F(ImportPackList, LinkOpensThePackAndAnEmptyPackSaysSo) {
    BillListByImportPack::install();
    KitWindow w;
    // An id that is not a number is refused, while 55 is accepted although no bill belongs to that
    // pack.
    EXPECT_FALSE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://x/import_pack?id=abc")));
    EXPECT_TRUE(GotoHandler::instance().open(w.root, QStringLiteral("zvgoto://x/import_pack?id=55")));
    KitWindow::settle();
    auto* page = qobject_cast<BillListByImportPack*>(w.nav->topContent());
    // If the page is not the navigator's top content, it is looked for among the window's
    // children.
    if (!page) page = w.window->findChild<BillListByImportPack*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->key().packId, 55);
    ASSERT_TRUE(testenv::waitUntil([&] { return page->value().hasData(); }));
    // A pack without bills counts as loaded data with its own face, not as an error.
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Empty);
}

TEST_F(ImportPackList, Screenshots) {
    QList<Bill> bills;
    const QStringList remarks = {"Coffee", "Salary", "Taxi", "Groceries", "Book", "Refund", "Lunch", "Cinema"};
    for (int i = 0; i < 8; ++i) {
        // Dividing i by 3 spreads the eight bills over three days as 3, 3 and 2, and the amounts
        // run from 12.5 to 100.
        Bill b = packBill(i + 1, at(2025, 3, 1 + i / 3, 9 + i), 77, 12.5 * (i + 1));
        b.remark = remarks.at(i);
        bills << b;
    }
    BillDao().saveAll(bills);
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
        KitWindow win(z.w, z.h);
        ASSERT_TRUE(openPage(win));
        EXPECT_TRUE(screenshots::waitForQuiet());
        KitWindow::settle();
        const QString file =
            QString("%1/billlist_import_pack_%2_%3x%4.png").arg(screenshots::dir(), theme).arg(z.w).arg(z.h);
        EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "") << file.toStdString();
        win.nav->popToRoot();
        KitWindow::settle();
    });
}
