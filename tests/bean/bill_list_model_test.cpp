/*
 * Checks that BillListModel, fed page by page or handed a new shared list, ends up with the same
 * rows as a RangeBillListDay refreshed once with all the bills. rowShape turns rows into text so
 * that two lists can be compared as a whole. Signal spies then show how the model got there: rows
 * inserted in one place, a small range changed, or a full reset. Days are cut by local time, so
 * each test sets a time zone before it makes any bills.
 */
#include "bean/billlist/bill_list_model.h"

#include "stat_fixture.h"
#include "utils/tz_fixture.h"

#include <QtTest/QSignalSpy>
#include <gtest/gtest.h>

using namespace statfx;

namespace bill_list_model_test {

// Rows as text: "G<title>|<totals>" for a header, else "<id>" with "!" for a group end, or
// "P<pack>:<records>:<money>" for a pack row.
QStringList rowShape(const AbsRangeBillList& list) {
    QStringList out;
    for (const BillListRow& r : list.rows()) {
        QString s;
        if (r.isGroup()) {
            // The sign after the bar tells whether the group's statistics hold anything other than
            // zeros, which the two totals alone would not reveal.
            s = QStringLiteral("G%1|%2").arg(r.group->getTitle(), nonZero(r.group->statSet).empty() ? "-" : "+");
            s += QString::number(r.group->statSet.totalSpend()) + "/" + QString::number(r.group->statSet.totalIncome());
        } else if (r.bill->type == Bill::BaoxiaoPack) {
            // packBills() can be null, which is written as 0 records.
            s = QStringLiteral("P%1:%2:%3")
                    .arg(r.bill->packId)
                    .arg(r.bill->packBills() ? r.bill->packBills()->size() : 0)
                    .arg(r.bill->money);
        } else {
            s = QString::number(r.bill->id);
        }
        if (r.isLastInGroup) s += "!";
        out << s;
    }
    return out;
}

// Bills newest first, as the bill table pages them: every fifth hour a bill, a reimbursement
// batch of three records now and then (one batch straddles the page boundary when pages are
// cut at multiples of 200).
QList<Bill> newestFirst(int count, qint64 start) {
    QList<Bill> out;
    for (int i = 0; i < count; ++i) {
        const qint64 t = start - qint64(i) * 5 * 3600;
        // Every seventh bill is income, so groups have both totals to keep up to date.
        const int type = i % 7 == 3 ? Bill::Income : Bill::Spend;
        Bill b = bill(type, 1 + i % 13, t, 100000 + i);
        // Indexes 198 to 201 all give (i + 2) / 200 = 1 and share pack 7001, two of them on each
        // side of the cut at 200. The list's first two bills form pack 7000.
        if (i % 200 >= 198 || i % 200 == 0 || i % 200 == 1) {
            b.type = Bill::BaoxiaoRecord;
            b.packId = 7000 + (i + 2) / 200;
            b.assetid = 3;
            // Moves a batch's records to the time of its bill at the multiple of 200, one second
            // apart by index. They stay between their neighbours, so the list remains newest
            // first.
            b.time = start - qint64((i + 2) / 200 * 200) * 5 * 3600 + 10 - i; // one day, one batch
        }
        out << b;
    }
    return out;
}

// The same bills twice: cut into pages for the model, and whole for the reference list. Appending
// the pages in order must give the same result as refreshing with all.
struct Pages {
    QList<QList<Bill>> pages;
    QList<Bill> all;
    Pages(int count, int size) {
        // The start is local time, so the time zone has to be set before this is built.
        all = newestFirst(count * size, QDateTime(QDate(2025, 6, 30), QTime(23, 0)).toSecsSinceEpoch());
        Bill::sortByTime(all, true);
        for (int p = 0; p < count; ++p)
            pages << all.mid(qsizetype(p) * size, size);
    }
};

class BillListModelZones : public ::testing::TestWithParam<const char*> {
protected:
    // A member, so the zone is in place before the test body makes its bills and is put back when
    // the fixture goes.
    ScopedTimeZone zone{GetParam()};
};

} // namespace bill_list_model_test

using bill_list_model_test::BillListModelZones;

TEST_P(BillListModelZones, FiftyPagesInsertOnlyTheirRowsAndGroupAsOneRefreshWould) {
    // 10000 bills five hours apart reach back more than five years, so in Berlin the list crosses
    // many clock changes. The page size of 200 cuts right through the reimbursement batches.
    bill_list_model_test::Pages p(50, 200);
    BillListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QList<QPersistentModelIndex> firstRows;

    for (int i = 0; i < p.pages.size(); ++i) {
        const int before = model.rowCount();
        // A copy of the rows as text, since the append below may alter the old rows as well as add
        // new ones.
        const QStringList old = bill_list_model_test::rowShape(model.list());
        inserted.clear();
        changed.clear();
        model.appendPage(p.pages.at(i));
        // One insertion per page, starting at the old row count and running to the new end, so a
        // view never has to rebuild what it shows.
        ASSERT_EQ(inserted.size(), 1) << "page " << i;
        EXPECT_EQ(inserted.at(0).at(1).toInt(), before);
        EXPECT_EQ(inserted.at(0).at(2).toInt(), model.rowCount() - 1);
        // Only the tail of the last group may change in place.
        const QStringList now = bill_list_model_test::rowShape(model.list());
        // Equal to before when no old row differs; the model must then report no change at all.
        int firstDiff = before;
        for (int r = 0; r < before; ++r)
            if (old.at(r) != now.at(r)) {
                firstDiff = r;
                break;
            }
        if (firstDiff < before) {
            ASSERT_EQ(changed.size(), 1) << "page " << i;
            // The reported range may begin earlier than the first visible difference, but it must
            // cover it and run to the last old row.
            EXPECT_LE(changed.at(0).at(0).toModelIndex().row(), firstDiff);
            EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), before - 1);
            // Never further back than the header of the last group.
            int lastHeader = before - 1;
            while (lastHeader > 0 && !model.list().item(lastHeader).isGroup())
                --lastHeader;
            EXPECT_GE(changed.at(0).at(0).toModelIndex().row(), lastHeader) << "page " << i;
        } else {
            EXPECT_TRUE(changed.isEmpty()) << "page " << i;
        }
        // Taken once, after the first page; the 49 later appends must leave these indexes on their
        // rows.
        if (i == 0)
            for (int r = 0; r < 20; ++r)
                firstRows << QPersistentModelIndex(model.index(r));
    }
    EXPECT_TRUE(resets.isEmpty());
    for (int r = 0; r < 20; ++r)
        EXPECT_EQ(firstRows.at(r).row(), r);

    RangeBillListDay whole;
    whole.refresh(p.all);
    EXPECT_EQ(bill_list_model_test::rowShape(model.list()), bill_list_model_test::rowShape(whole));
    // Rows alone do not show the list's own totals, type counts and group positions, so these are
    // compared too.
    EXPECT_EQ(model.list().statSet.totalSpend(), whole.statSet.totalSpend());
    EXPECT_EQ(model.list().typeCounts, whole.typeCounts);
    EXPECT_EQ(model.list().groupPositions, whole.groupPositions);
    EXPECT_EQ(model.rowCount(), whole.size());
}

// UTC has no clock changes and Berlin has two a year, which covers days of 23, 24 and 25 hours.
INSTANTIATE_TEST_SUITE_P(Zones, BillListModelZones, ::testing::Values("UTC", "Europe/Berlin"));

TEST(BillListModel, PageOutOfOrderOrANewFilterRegroupsAndResets) {
    ScopedTimeZone zone("Asia/Shanghai");
    bill_list_model_test::Pages p(3, 40);
    BillListModel model;
    model.appendPage(p.pages.at(0));
    // Leaves a gap on purpose. The last page is still older than the first, so it can be appended
    // in order.
    model.appendPage(p.pages.at(2));
    // The spies start here, so the counts leave out the first two appends.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The middle page belongs before the end: the list regroups and the views start again.
    model.appendPage(p.pages.at(1));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(inserted.isEmpty());
    RangeBillListDay whole;
    whole.refresh(p.all);
    EXPECT_EQ(bill_list_model_test::rowShape(model.list()), bill_list_model_test::rowShape(whole));

    model.refresh(p.pages.at(0));
    // The count carries on from the reset above: the second comes from refresh itself.
    EXPECT_EQ(resets.size(), 2);
    RangeBillListDay first;
    first.refresh(p.pages.at(0));
    EXPECT_EQ(model.rowCount(), first.size());

    // An oldest-first list regroups on append, newest first, as a refresh would.
    model.refresh(p.pages.at(0), {.sortByTimeDesc = false});
    model.appendPage(p.pages.at(1));
    // Two more: the third reset comes from the oldest-first refresh, the fourth from the append
    // that had to regroup.
    EXPECT_EQ(resets.size(), 4);
    RangeBillListDay two;
    two.refresh(p.pages.at(0) + p.pages.at(1));
    EXPECT_EQ(bill_list_model_test::rowShape(model.list()), bill_list_model_test::rowShape(two));
}

TEST(BillListModel, RowsReadAsHeadersAndBills) {
    ScopedTimeZone zone("UTC");
    const qint64 t = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toSecsSinceEpoch();
    Bill spend = bill(Bill::Spend, 12.5, t, 1);
    spend.remark = QStringLiteral("Lunch");
    // One hour older than the spending, so it comes second and closes the group.
    Bill income = bill(Bill::Income, 40, t - 3600, 2);
    BillListModel model;
    model.refresh({spend, income});
    // Both bills fall on one day: a header and two bills.
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0).data(BillListModel::KindRole).toInt(), BillListModel::GroupHeader);
    EXPECT_EQ(model.index(0).data().toString(), model.list().item(0).group->getTitle());
    EXPECT_EQ(model.index(1).data().toString(), "Lunch");
    // The stored amount has no sign; the one shown comes from the bill's type.
    EXPECT_EQ(model.index(1).data(BillListModel::AmountRole).toString(), "-12.50");
    EXPECT_EQ(model.index(2).data(BillListModel::AmountRole).toString(), "+40.00");
    EXPECT_FALSE(model.index(1).data(BillListModel::LastInGroupRole).toBool());
    EXPECT_TRUE(model.index(2).data(BillListModel::LastInGroupRole).toBool());
    EXPECT_EQ(model.index(2).data(BillListModel::BillIdRole).toLongLong(), 2);

    // Removing a bill regroups: the other becomes the group's end.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The income was row 2 and the group's end, so row 1 has to take over that mark.
    EXPECT_TRUE(model.removeBill(income));
    EXPECT_EQ(resets.size(), 1);
    EXPECT_TRUE(model.index(1).data(BillListModel::LastInGroupRole).toBool());
    // The bill has already gone, and removing it again must report false.
    EXPECT_FALSE(model.removeBill(income));
}

// A shared list handed again after a change: bills added in one place are inserted (a new day
// brings its header too), the rows around them keep their place and only those that show other
// totals report a change; rows that left or moved reset the model. The model then reads as the
// new list.
TEST(BillListModel, ASharedListAgainInsertsOnlyTheRowsAdded) {
    // In this zone the clocks go forward on 29 March 2026, so one of the listed days has only 23
    // hours.
    ScopedTimeZone zone("Europe/Berlin");
    const auto at = [](int day, int hour) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)).toSecsSinceEpoch(); };
    // Three days give seven rows: header, bill 1, header, bill 2, bill 3, header, bill 4. The
    // insertion rows in the cases count from this layout.
    const QList<Bill> base = {bill(Bill::Spend, 5, at(30, 9), 1), bill(Bill::Spend, 7, at(29, 12), 2),
                              bill(Bill::Income, 30, at(29, 8), 3), bill(Bill::Spend, 2, at(27, 10), 4)};
    struct Case {
        const char* what;
        QList<Bill> next;
        int firstInserted; // -1: no insertion
        int insertedRows;
        bool reset;
        int changedRows = 0; // kept rows that report a change (a group's totals)
    };
    // A bill at 10:00 on the 29th goes between the 12:00 and 8:00 ones at row 4 and alters that
    // day's header, hence one changed row. A bill on the 28th needs its own header, so two rows go
    // in at row 5, before the header of the 27th.
    const Case cases[] = {
        {"a bill in a listed day", base + QList<Bill>{bill(Bill::Spend, 1, at(29, 10), 5)}, 4, 1, false, 1},
        {"a bill on a new day", base + QList<Bill>{bill(Bill::Spend, 1, at(28, 10), 5)}, 5, 2, false},
        {"a bill newest of all", base + QList<Bill>{bill(Bill::Income, 9, at(31, 10), 5)}, 0, 2, false},
        {"the same bills read again", base, -1, 0, false},
        {"a bill left", base.mid(1), -1, 0, true},
        {"a bill moved to another day", QList<Bill>{bill(Bill::Spend, 5, at(27, 9), 1)} + base.mid(1), -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two separate lists, since the model has to compare what it shows with what it is handed.
        auto before = std::make_shared<RangeBillListDay>();
        before->refresh(base);
        auto after = std::make_shared<RangeBillListDay>();
        after->refresh(c.next);
        BillListModel model;
        // Shared before the spies exist, so that only the update is counted.
        model.share(before);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.shareUpdate(after);
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
        // Adds up the lengths of the reported ranges, as the model is free to report them in one
        // signal or several.
        int changedRows = 0;
        for (const QList<QVariant>& args : changed)
            changedRows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        EXPECT_EQ(changedRows, c.changedRows);
        if (c.firstInserted < 0) {
            EXPECT_TRUE(inserted.isEmpty());
        } else {
            ASSERT_EQ(inserted.size(), 1);
            EXPECT_EQ(inserted.at(0).at(1).toInt(), c.firstInserted);
            // The signal names the last row, not a count: two rows from row 5 end at 5 + 2 - 1 =
            // 6.
            EXPECT_EQ(inserted.at(0).at(2).toInt(), c.firstInserted + c.insertedRows - 1);
        }
        ASSERT_EQ(model.rowCount(), after->size());
        EXPECT_EQ(bill_list_model_test::rowShape(model.list()), bill_list_model_test::rowShape(*after));
    }
}
