/*
 * Tests the filtered bill sheets at two levels: the rule functions of bill_list_filter over tables
 * of cases, and the sheets themselves, opened in a window over bills stored in the test database.
 * sheetOf supplies the title and the date, book and member filters, openLoaded shows the sheet and
 * waits for its first load, and the ids of its items are then compared in order. Each sheet
 * narrows those filters by a rule of its own, such as a flag bit, the sign of a fee, the refunded
 * sum or the bill type. Further tests send events to an open sheet, click its rows, and open one
 * through the budget_openers hook, which the fixture clears after each test.
 */
#include "billlist_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "bean/category.h"
#include "core/book_manager.h"
#include "database/category_dao.h"
#include "generated/s.h"
#include "logic/doors/budget_openers.h"
#include "support/screen_shots.h"
#include "support/screenshot_forms.h"
#include "ui/base/base.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_list_by_filter_sheet.h"
#include "ui/parts/bill/bill_list_filter_logic.h"
#include "ui/parts/bill/bill_preview_sheet.h"
#include "ui/parts/budget/budget_views.h"
#include "ui/search/search_fixture.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "utils/events.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QLabel>

#include <cmath>

using namespace billlist_fixture;
namespace bl = bill_list_filter;

namespace bill_list_sheets_test {

QList<qint64> idsOf(const QList<Bill>& bills) {
    QList<qint64> ids;
    for (const Bill& b : bills)
        ids << b.id;
    return ids;
}

// The title "Opener" works as a marker: a sheet that shows it has kept the title it was given
// instead of choosing its own. Null members mean that no member filter is set.
AbsBillListByFilterSheet sheetOf(std::shared_ptr<BookFilter> books, DateFilter date = december2025(),
                                 std::shared_ptr<BookMemberFilter> members = nullptr) {
    AbsBillListByFilterSheet s;
    s.sheet.title = QStringLiteral("Opener");
    s.filters = {.date = date, .books = std::move(books), .members = std::move(members)};
    return s;
}

// Opens the sheet the builder makes and waits for its first load.
template <class T>
T* openLoaded(KitWindow& w, std::function<T*()> build) {
    // The builder runs inside openSheet, so the new sheet is caught through this captured
    // variable. It stays null if no sheet was built by the time the window settles, and null is
    // also returned when the first load does not end in time. Callers therefore check the result
    // first.
    T* sheet = nullptr;
    openSheet(w.root, [&] { return sheet = build(); });
    KitWindow::settle();
    if (!sheet) return nullptr;
    const bool done = testenv::waitUntil([&] { return !sheet->loading(); });
    return done ? sheet : nullptr;
}

// Gives an empty string when the title view is not a plain title row, which is how the flag test
// recognises a sheet that shows segments in place of a title.
QString titleText(AbsListSheetBase* sheet) {
    auto* row = qobject_cast<SheetTitleWidget*>(sheet->titleView());
    return row && row->titleLabel() ? row->titleLabel()->text() : QString();
}

} // namespace bill_list_sheets_test

using namespace bill_list_sheets_test;

TEST(BillListFilterLogic, FlagSheetModeAndTitleFollowTheAmounts) {
    using T = bl::FlagTitle;
    // NaN is unequal to zero, so it is expected to count as an amount that is set, just like a
    // negative one.
    const double nan = std::nan("");
    struct Case {
        const char* name;
        double notBudget, notCount;
        int segment;
        int mode;
        T title;
    };
    // The segment matters when both amounts are set: with 20 and 30, segment 1 gives NotBudgetMode
    // and segment 0 gives NotCountMode. With a single amount, that amount decides, so 0 and 30
    // give NotCountMode even on segment 1. With neither, the mode falls back to NotCountMode and
    // the opener's title stays. The last case shows that segment 2 is treated like segment 1.
    const QList<Case> cases = {
        {"both, segment 1", 20, 30, 1, bl::NotBudgetMode, T::Segments},
        {"both, segment 0", 20, 30, 0, bl::NotCountMode, T::Segments},
        {"budget only", 20, 0, 0, bl::NotBudgetMode, T::NotBudget},
        {"not counted only, segment 1", 0, 30, 1, bl::NotCountMode, T::NotCount},
        {"neither", 0, 0, 1, bl::NotCountMode, T::Opener},
        {"NaN budget counts as set", nan, 0, 0, bl::NotBudgetMode, T::NotBudget},
        {"negative amounts are set", -5, -1, 2, bl::NotBudgetMode, T::Segments},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bl::flagModeOf(c.notBudget, c.notCount, c.segment), c.mode) << c.name;
        EXPECT_EQ(bl::flagTitleOf(c.notBudget, c.notCount), c.title) << c.name;
    }
    EXPECT_EQ(bl::flagTitleText(T::NotBudget), QString("Exclude from Budget's bills"));
    EXPECT_EQ(bl::flagTitleText(T::NotCount), QString("Exclude from Income & Expense's bills"));
    // Opener has no text of its own, so the result is empty and the caller's title remains in use.
    EXPECT_EQ(bl::flagTitleText(T::Opener), std::nullopt);
}

TEST(BillListFilterLogic, FullDateOnlyWhenThePeriodCrossesAYear) {
    struct Case {
        const char* name;
        DateFilter date;
        bool full;
    };
    // What counts is whether the two ends lie in different years, not how long the period is. Two
    // months from December to January need the full date, while ten months or the whole of 2025 do
    // not.
    const QList<Case> cases = {
        {"Dec 1 - Jan 31",
         DateFilter().setTimeRangeFilter(QDateTime(QDate(2025, 12, 1), QTime(0, 0)),
                                         QDateTime(QDate(2026, 1, 31), QTime(0, 0))),
         true},
        {"Feb 1 - Nov 30",
         DateFilter().setTimeRangeFilter(QDateTime(QDate(2025, 2, 1), QTime(0, 0)),
                                         QDateTime(QDate(2025, 11, 30), QTime(0, 0))),
         false},
        {"a month", december2025(), false},
        {"a year", DateFilter::newYearFilter(2025), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bl::isFullDate(c.date), c.full) << c.name;
}

TEST(BillListFilterLogic, RowTestsOfTheSheets) {
    const Bill plainTransfer = stored(1, Bill::Transfer, 10, 0);
    struct Case {
        const char* name;
        Bill bill;
        bool fee, coupon, notCount, notBudget;
    };
    // The sign of the fee sorts a transfer: -2 is a coupon, 3 is a fee, and 0 or a missing extra
    // is neither. The two flag bits are independent, so a bill with both passes the test of either
    // mode.
    const QList<Case> cases = {
        {"coupon -2", bill_fixture::withFee(plainTransfer, -2), false, true, false, false},
        {"fee 3", bill_fixture::withFee(plainTransfer, 3), true, false, false, false},
        {"fee 0", bill_fixture::withFee(plainTransfer, 0), false, false, false, false},
        {"no extra", plainTransfer, false, false, false, false},
        {"flag bit 1", flagged(plainTransfer, BillExtra::NotCount), false, false, true, false},
        {"flag bit 2", flagged(plainTransfer, BillExtra::NotBudget), false, false, false, true},
        {"both bits", flagged(plainTransfer, BillExtra::NotCount | BillExtra::NotBudget), false, false, true, true},
    };
    for (const Case& c : cases) {
        // The second argument picks the side, true for fees and false for coupons. Asking both
        // ways for each bill shows that no case lands on both sides.
        EXPECT_EQ(bl::keepTransfee(c.bill, true), c.fee) << c.name;
        EXPECT_EQ(bl::keepTransfee(c.bill, false), c.coupon) << c.name;
        EXPECT_EQ(bl::keepFlag(c.bill, bl::NotCountMode), c.notCount) << c.name;
        EXPECT_EQ(bl::keepFlag(c.bill, bl::NotBudgetMode), c.notBudget) << c.name;
    }
}

class BillListSheets : public BillListTest {
protected:
    void TearDown() override {
        // The hook lives outside the fixture, so one set by a test would still be there for the
        // next test if it were not cleared here.
        budget_openers::setOpenFlaggedBills({});
        BillListTest::TearDown();
    }
};

TEST_F(BillListSheets, FlagSheetListsTheBitOfItsModeAndSwitchesBySegment) {
    // The offsets added to t fall as the ids rise, so newest-first order equals id order and the
    // expected lists can be read as plain ascending ids.
    const qint64 t = at(2025, 12, 10);
    BillDao().saveAll(
        {flagged(stored(1, 0, 10, t + 4), BillExtra::NotCount), flagged(stored(2, 0, 20, t + 3), BillExtra::NotBudget),
         flagged(stored(3, 0, 30, t + 2), BillExtra::NotCount | BillExtra::NotBudget), stored(4, 0, 40, t + 1),
         flagged(stored(5, 0, 50, at(2025, 11, 10)), BillExtra::NotCount)}); // another month
    struct Case {
        const char* name;
        BillListByBillFlag::Options o;
        QList<qint64> ids;
        QString title; // empty: the segments
    };
    // Bill 3 carries both bits and so appears in either mode, bill 4 carries none, and bill 5 is
    // kept out by its November date alone. The amounts choose the mode and the title but do not
    // limit the bills: with notBudget at 20, bill 3 of 30 is still listed.
    const QList<Case> cases = {
        {"both amounts, segment 1", {.notBudget = 20, .notCount = 40, .initialSegment = 1}, {2, 3}, {}},
        {"not counted only, segment 1",
         {.notCount = 40, .initialSegment = 1},
         {1, 3},
         "Exclude from Income & Expense's bills"},
        {"budget only", {.notBudget = 20}, {2, 3}, "Exclude from Budget's bills"},
        {"neither", {}, {1, 3}, "Opener"},
    };
    for (const Case& c : cases) {
        // The checks below carry no case name of their own, so the trace adds it to any failure.
        SCOPED_TRACE(c.name);
        KitWindow w;
        auto* sheet =
            openLoaded<BillListByBillFlag>(w, [&] { return new BillListByBillFlag(sheetOf(booksOf(-1)), c.o); });
        ASSERT_TRUE(sheet);
        EXPECT_EQ(idsOf(sheet->items()), c.ids);
        // An empty title in the table stands for the segmented control, which takes the place of
        // the title text. Segment 1 must be selected there because the case asked for it as the
        // initial one.
        if (c.title.isEmpty()) {
            ASSERT_TRUE(sheet->segments());
            EXPECT_EQ(sheet->segments()->selected(), 1);
            EXPECT_EQ(titleText(sheet), QString());
        } else {
            EXPECT_FALSE(sheet->segments());
            EXPECT_EQ(titleText(sheet), c.title);
        }
    }

    // Segment 0 of the two-amount sheet lists bit 1, segment 1 bit 2 again.
    KitWindow w;
    auto* sheet = openLoaded<BillListByBillFlag>(w, [&] {
        return new BillListByBillFlag(sheetOf(booksOf(-1)), {.notBudget = 20, .notCount = 40, .initialSegment = 1});
    });
    ASSERT_TRUE(sheet && sheet->segments());
    const QRect first = sheet->segments()->segmentRect(0);
    // The first switch goes through a real click in the middle of segment 0, the second calls
    // chooseSegment directly, so both ways in are covered.
    QTest::mouseClick(sheet->segments(), Qt::LeftButton, {}, first.center());
    // The new rows may arrive after the click returns, so the test waits for the ids instead of
    // reading them at once.
    ASSERT_TRUE(testenv::waitUntil([&] { return idsOf(sheet->items()) == QList<qint64>({1, 3}); }));
    EXPECT_EQ(sheet->mode(), bl::NotCountMode);
    sheet->chooseSegment(1);
    ASSERT_TRUE(testenv::waitUntil([&] { return idsOf(sheet->items()) == QList<qint64>({2, 3}); }));
}

TEST_F(BillListSheets, FlagSheetOfACategoryTakesItsSubCategoriesOnly) {
    using search_fixture::category;
    // Category 2 is made under category 1 and category 3 stands apart. A sheet for category 1 must
    // therefore list bills 1 and 2 and leave out bill 3, although all three carry the same flag.
    CategoryDao().saveAll({category(1, "c1"), category(2, "c2", 1), category(3, "c3")});
    const qint64 t = at(2025, 12, 10);
    auto withCate = [](Bill b, qint64 cate) {
        b.cateid = cate;
        return flagged(b, BillExtra::NotCount);
    };
    BillDao().saveAll({withCate(stored(1, 0, 10, t + 3), 1), withCate(stored(2, 0, 10, t + 2), 2),
                       withCate(stored(3, 0, 10, t + 1), 3)});
    // Nothing here attaches category 2 to this object, so the match for bill 2 cannot come from
    // the object itself.
    auto one = std::make_shared<Category>(category(1, "c1"));
    KitWindow w;
    auto* sheet = openLoaded<BillListByBillFlag>(w, [&] {
        return new BillListByBillFlag(sheetOf(booksOf(-1)),
                                      {.notCount = 10, .category = CategoryFilter::newSingle(one)});
    });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(idsOf(sheet->items()), QList<qint64>({1, 2}));
}

TEST_F(BillListSheets, RefundDiffListsSpendsRefundedByMoreThanTheirAmount) {
    const qint64 t = at(2025, 12, 10);
    // Builds the other half of a refund: withRefunds notes id and amount on the refunded bill, and
    // refundsid points from the refund back to it. The stored data is thus linked in both
    // directions.
    auto refund = [t](qint64 id, double money, qint64 source) {
        Bill r = stored(id, Bill::Refund, money, t);
        r.ensureExtra().refundsid = source;
        return r;
    };
    // Refunds are added up before the comparison, so bill 1 with 60 + 60 = 120 against 100 is
    // listed. The comparison is strict, which leaves out bill 2 at exactly 100, and bill 5 falls
    // short with 49.99 against 50. Bill 3 is refunded by 150 but is an income, so its type
    // excludes it, while the reimbursable bill 4 counts as a spend.
    BillDao().saveAll({
        bill_fixture::withRefunds(stored(1, Bill::Spend, 100, t + 5), {{11, 60}, {12, 60}}), // 120 on 100
        bill_fixture::withRefunds(stored(2, Bill::Spend, 100, t + 4), {{13, 100}}),          // exactly 100
        bill_fixture::withRefunds(stored(3, Bill::Income, 100, t + 3), {{14, 150}}),         // income
        bill_fixture::withRefunds(stored(4, Bill::Baoxiao, 100, t + 2), {{15, 150}}),        // reimbursable
        bill_fixture::withRefunds(stored(5, Bill::InterestSpend, 50, t + 1), {{16, 49.99}}), // less
        refund(11, 60, 1),
        refund(12, 60, 1),
        refund(13, 100, 2),
        refund(14, 150, 3),
        refund(15, 150, 4),
        refund(16, 49.99, 5),
    });
    KitWindow w;
    auto* sheet = openLoaded<BillListByRefundDiff>(w, [] { return new BillListByRefundDiff(sheetOf(booksOf(-1))); });
    ASSERT_TRUE(sheet);
    EXPECT_EQ(idsOf(sheet->items()), QList<qint64>({1, 4}));
    EXPECT_EQ(titleText(sheet), QString("Opener"));
}

TEST_F(BillListSheets, TransfeeSheetListsCouponsOrFees) {
    const qint64 t = at(2025, 12, 10);
    // One transfer for each outcome: a negative fee, a zero fee, a positive fee and no fee at all.
    // Bills 2 and 4 must appear in neither sheet.
    BillDao().saveAll({bill_fixture::withFee(stored(1, Bill::Transfer, 10, t + 4), -2),
                       bill_fixture::withFee(stored(2, Bill::Transfer, 10, t + 3), 0),
                       bill_fixture::withFee(stored(3, Bill::Transfer, 10, t + 2), 3),
                       stored(4, Bill::Transfer, 10, t + 1)});
    for (const auto& [fee, ids] : {std::pair{false, QList<qint64>{1}}, std::pair{true, QList<qint64>{3}}}) {
        KitWindow w;
        // The lambda below captures this plain copy, because not every compiler accepts a
        // structured binding such as fee in a capture.
        const bool isFee = fee;
        auto* sheet = openLoaded<BillListByTransfeeSheet>(
            w, [&] { return new BillListByTransfeeSheet(sheetOf(booksOf(-1)), isFee); });
        ASSERT_TRUE(sheet);
        EXPECT_EQ(idsOf(sheet->items()), ids) << (fee ? "fees" : "coupons");
    }
}

TEST_F(BillListSheets, TypeSheetKeepsOnlyTheChosenMembersBillsInOrder) {
    const qint64 t = at(2025, 12, 10);
    // Each bill that must stay out differs from the listed ones in one respect: bill 2 in its
    // member, bill 4 in its type and bill 5 in its book.
    BillDao().saveAll({stored(1, Bill::Repayment, 10, t + 5, 7, "A"), stored(2, Bill::Repayment, 10, t + 4, 7, "C"),
                       stored(3, Bill::Repayment, 10, t + 3, 7, "B"), stored(4, Bill::Spend, 10, t + 2, 7, "A"),
                       stored(5, Bill::Repayment, 10, t + 1, 8, "A")}); // another book
    auto members = std::make_shared<BookMemberFilter>();
    members->addMember(BookMember(7, QStringLiteral("a"), QStringLiteral("A")));
    members->addMember(BookMember(7, QStringLiteral("b"), QStringLiteral("B")));
    struct Case {
        const char* name;
        std::shared_ptr<BookMemberFilter> members;
        QList<qint64> ids;
    };
    // An empty member filter behaves like a missing one and lets bills 1, 2 and 3 through. It does
    // not mean that nobody is selected.
    const QList<Case> cases = {
        {"members A and B", members, {1, 3}},
        {"no member filter", nullptr, {1, 2, 3}},
        {"an empty member filter", std::make_shared<BookMemberFilter>(), {1, 2, 3}},
    };
    for (const Case& c : cases) {
        KitWindow w;
        auto* sheet = openLoaded<BillListByTypeSheet>(w, [&] {
            return new BillListByTypeSheet(sheetOf(booksOf(7), december2025(), c.members), Bill::Repayment);
        });
        ASSERT_TRUE(sheet) << c.name;
        EXPECT_EQ(idsOf(sheet->items()), c.ids) << c.name;
    }
}

TEST_F(BillListSheets, ADeleteElsewhereTakesOutItsRowAndAnEditReloads) {
    const qint64 t = at(2025, 12, 10);
    BillDao().saveAll({stored(1, Bill::Transfer, 10, t + 3), stored(2, Bill::Transfer, 20, t + 2),
                       stored(3, Bill::Transfer, 30, t + 1)});
    KitWindow w;
    auto* sheet = openLoaded<BillListByTypeSheet>(
        w, [] { return new BillListByTypeSheet(sheetOf(booksOf(-1)), Bill::Transfer); });
    ASSERT_TRUE(sheet);
    ASSERT_EQ(idsOf(sheet->items()), QList<qint64>({1, 2, 3}));
    ASSERT_TRUE(sheet->rowsModel());
    // The model is checked beside items(), since the two have to stay in step when a row is taken
    // out.
    EXPECT_EQ(sheet->rowsModel()->rowCount(), 3);

    // A new bill written behind the sheet's back shows only after a reload.
    BillDao().saveAll({stored(4, Bill::Transfer, 40, t + 4)});
    // Bill 2 is announced as deleted but stays in the database. The result {1, 3} shows that the
    // sheet drops the row from what it already holds: a reload would have brought in bill 4 and
    // kept bill 2.
    send(events::billDelete, std::optional<Bill>(stored(2, Bill::Transfer, 20, t + 2)));
    KitWindow::settle();
    EXPECT_EQ(idsOf(sheet->items()), QList<qint64>({1, 3}));
    EXPECT_EQ(sheet->rowsModel()->rowCount(), 2);
    // A deletion without a bill or of a bill not listed changes nothing.
    send(events::billDelete, std::optional<Bill>());
    send(events::billDelete, std::optional<Bill>(stored(99, Bill::Transfer, 1, t)));
    KitWindow::settle();
    EXPECT_EQ(idsOf(sheet->items()), QList<qint64>({1, 3}));

    // An edit event without a bill forces a full read. Bill 4 now appears at the top as the
    // newest, and bill 2 returns because its row was never removed from the table.
    send(events::billEdit, std::optional<Bill>());
    ASSERT_TRUE(testenv::waitUntil([&] { return idsOf(sheet->items()) == QList<qint64>({4, 1, 2, 3}); }));
    EXPECT_EQ(sheet->rowsModel()->rowCount(), 4);
}

TEST_F(BillListSheets, RowsArePaintedWithTheFullDateAcrossAYearAndOpenTheBill) {
    BillDao().saveAll({stored(1, Bill::Transfer, 10, at(2026, 1, 5)), stored(2, Bill::Transfer, 20, at(2025, 12, 5))});
    const DateFilter winter = DateFilter().setTimeRangeFilter(QDateTime(QDate(2025, 12, 1), QTime(0, 0)),
                                                              QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    // Both ranges contain bill 2 of December 5, 2025, and it is the oldest, so it is the last item
    // either way. The same bill must show its year in the range that crosses into 2026 and omit it
    // in the single month.
    for (const auto& [date, year] : {std::pair{winter, true}, std::pair{december2025(), false}}) {
        KitWindow w;
        // This named reference is what the lambda captures, for the same reason as isFee in the
        // transfer fee test.
        const DateFilter& range = date;
        auto* sheet = openLoaded<BillListByTypeSheet>(
            w, [&] { return new BillListByTypeSheet(sheetOf(booksOf(-1), range), Bill::Transfer); });
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->fullDate(), year);
        auto* delegate = sheet->findChild<BillItemDelegate*>();
        ASSERT_TRUE(delegate);
        const Bill& last = sheet->items().constLast();
        const BillRowContent c = delegate->contentOf(BillListRow{.bill = &last});
        // The date is optional in the row content, so its presence is checked before it is read
        // below.
        ASSERT_TRUE(c.date);
        EXPECT_EQ(c.date->contains(QStringLiteral("2025")), year) << c.date->toStdString();
    }

    // A tap on a painted row opens the bill's detail sheet.
    KitWindow w;
    auto* sheet = openLoaded<BillListByTypeSheet>(
        w, [&] { return new BillListByTypeSheet(sheetOf(booksOf(-1), winter), Bill::Transfer); });
    ASSERT_TRUE(sheet && sheet->rowsView());
    QAbstractItemView* view = sheet->rowsView();
    // Without a row the index would be invalid and its rectangle empty, leaving the click with no
    // target.
    ASSERT_TRUE(testenv::waitUntil([&] { return view->model()->rowCount() > 0; }));
    // The list's first model row is the first bill (no header rows).
    const QRect r = view->visualRect(view->model()->index(0, 0));
    // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
    // view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_TRUE(testenv::waitUntil([&] { return w.window->findChild<BillPreviewSheet*>() != nullptr; }));
}

TEST_F(BillListSheets, BudgetCardOpensTheCurrentBooksNotInBudgetSheet) {
    // openFlaggedBills is given no book, so the sheet has to take the current one. The bills are
    // stored under that book's id, not under the default -1.
    const qint64 book = BookManager::instance().currentBook().bookid;
    const qint64 t = at(2025, 12, 10);
    BillDao().saveAll({flagged(stored(1, 0, 10, t + 2, book), BillExtra::NotBudget),
                       flagged(stored(2, 0, 10, t + 1, book), BillExtra::NotCount)});
    // Connects the budget side to the function that opens the real sheet; TearDown removes it
    // again.
    budget_openers::setOpenFlaggedBills(&bill_list_sheets::openFlagged);
    KitWindow w;
    EXPECT_TRUE(budget_openers::openFlaggedBills(w.root, december2025(), 10));
    BillListByBillFlag* sheet = nullptr;
    // The opener creates the sheet, so the test has no pointer to it and looks for it in the
    // window until it exists and has loaded.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<BillListByBillFlag*>();
        return sheet && !sheet->loading();
    }));
    // The amount of 10 passed above is the not-in-budget sum, which selects this mode. Bill 2
    // carries the other bit and must not be listed.
    EXPECT_EQ(sheet->mode(), bl::NotBudgetMode);
    EXPECT_EQ(titleText(sheet), QString("Exclude from Budget's bills"));
    EXPECT_EQ(idsOf(sheet->items()), QList<qint64>({1}));
}

TEST_F(BillListSheets, Screenshots) {
    const qint64 t = at(2025, 12, 10);
    Bill coupon = bill_fixture::withFee(stored(1, Bill::Transfer, 120, t + 9), -2);
    coupon.remark = QStringLiteral("Card to savings");
    Bill flag = flagged(stored(2, Bill::Spend, 35.5, t + 8), BillExtra::NotCount | BillExtra::NotBudget);
    flag.remark = QStringLiteral("Gift for a friend");
    // The refund of 130 exceeds the spend of 100, so this bill gives the refund sheet a row to
    // show.
    Bill spend = bill_fixture::withRefunds(stored(3, Bill::Spend, 100, t + 7), {{11, 130}});
    Bill refund = stored(11, Bill::Refund, 130, t + 6);
    refund.ensureExtra().refundsid = 3;
    BillDao().saveAll({coupon, flag, spend, refund, stored(4, Bill::Repayment, 800, t + 5)});
    struct Shot {
        QString name;
        // Returns the common base class, so one loop can open sheets of different classes. It is
        // called again for each form, which gives every window a sheet of its own.
        std::function<AbsListSheetBase*()> build;
    };
    // No stored bill has the type DebtLend, so the last entry shows the sheet without rows.
    const QList<Shot> shots = {
        {"flag", [] { return new BillListByBillFlag(sheetOf(booksOf(-1)), {.notBudget = 35.5, .notCount = 35.5}); }},
        {"refund", [] { return new BillListByRefundDiff(sheetOf(booksOf(-1))); }},
        {"coupon", [] { return new BillListByTransfeeSheet(sheetOf(booksOf(-1)), false); }},
        {"type", [] { return new BillListByTypeSheet(sheetOf(booksOf(-1)), Bill::Repayment); }},
        {"empty", [] { return new BillListByTypeSheet(sheetOf(booksOf(-1)), Bill::DebtLend); }},
    };
    for (const Shot& s : shots) {
        screenshots::forEachForm([&](const char* theme, const screenshots::Size& z) {
            KitWindow win(z.w, z.h);
            AbsListSheetBase* sheet = nullptr;
            openSheet(win.root, [&] { return sheet = s.build(); });
            // The pointer is tested first because the builder may not have run yet. A failed
            // ASSERT leaves just this lambda, so the remaining forms are still tried.
            ASSERT_TRUE(testenv::waitUntil([&] { return sheet && !sheet->loading(); })) << s.name.toStdString();
            EXPECT_TRUE(screenshots::waitForQuiet()) << s.name.toStdString();
            KitWindow::settle();
            // The first arg call fills %1 to %3 together, and the two number calls then take %4
            // and %5. Name, theme and size in the file name keep the pictures from overwriting
            // each other.
            const QString file =
                QString("%1/billlist_%2_%3_%4x%5.png").arg(screenshots::dir(), s.name, theme).arg(z.w).arg(z.h);
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), file)), "")
                << file.toStdString();
        });
    }
}
