#include "cycle_fixture.h"

#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "ui/cycle/installment/list/installment_list_presenter.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <qcoro/qcorotask.h>

namespace installment_list_test {

// Keeps each callback in order. A null list is kept apart from an empty one, because null reports
// a failed request and empty means there are no plans.
struct RecordingView : InstallmentListView {
    QList<std::optional<QList<Installment>>> calls;
    void onGetList(const std::optional<QList<Installment>>& list) override { calls.append(list); }
    // Gives an empty result for no call, for a null list and for an empty list alike, so a test
    // about failure must look at the calls themselves.
    QStringList lastNames() const {
        QStringList out;
        if (calls.isEmpty() || !calls.last()) return out;
        for (const Installment& p : *calls.last())
            out << p.name.value_or(QString());
        return out;
    }
};

} // namespace installment_list_test

using namespace installment_list_test;

class InstallmentListTest : public CycleTest {
protected:
    // A stored plan: name, created at, start, remaining principal, periods and done periods.
    void store(qint64 id, const char* name, qint64 created, qint64 start, double left, int total, int done) {
        Installment p = Installment::newInstance();
        p.id = id;
        p.userid = uid;
        p.name = QString::fromLatin1(name);
        p.createtime = created;
        p.starttime = start;
        p.money = left;
        p.totalmoney = 1000;
        p.totalcount = total;
        p.count = done;
        InstallmentData d;
        // The plan holds just the category's id. The category itself is attached on reading, if a
        // row with this id is stored.
        d.cateid = cateId;
        p.data = d;
        InstallmentDao().insertOrReplace(p);
    }
    // Newest first, the order is B, C, A. The periods left are total minus done: A 12 - 3 = 9, B 6
    // - 5 = 1, C 24 - 2 = 22. A second call puts the same ids back.
    void storeThree() {
        store(1, "A", 100, 3000, 50, 12, 3);
        store(2, "B", 300, 1000, 10, 6, 5);
        store(3, "C", 200, 2000, 90, 24, 2);
    }
};

TEST_F(InstallmentListTest, TheServerIsAskedOnlyWhenNothingIsStoredOrTheGateIsOpen) {
    {
        RecordingView view;
        InstallmentListPresenterImpl p(&view);
        run(p.loadList());
        EXPECT_EQ(arrived("installment/list"), 1); // empty table
        // The view is called once with the stored list, empty here, and once more with the
        // server's answer.
        EXPECT_EQ(view.calls.size(), 2);
    }
    storeThree();
    {
        RecordingView view;
        InstallmentListPresenterImpl p(&view);
        run(p.loadList()); // stored plans, young gate
        EXPECT_EQ(arrived("installment/list"), 1);
        EXPECT_EQ(view.lastNames(), (QStringList{"B", "C", "A"}));
        // The same presenter treats its second load differently: it asks the server although plans
        // are stored and the gate is still young.
        run(p.loadList()); // asked again once shown
        EXPECT_EQ(arrived("installment/list"), 2);
        run(p.loadFromAPI()); // the refresh button
        EXPECT_EQ(arrived("installment/list"), 3);
        // The server's list (empty) replaced the stored one.
        EXPECT_TRUE(view.lastNames().isEmpty());
    }
    // The refresh above emptied the table, so the plans are put back. With rows present, the
    // cleared gate is the one reason left for a new presenter to ask.
    storeThree();
    gateClear(gates::installments);
    RecordingView view;
    InstallmentListPresenterImpl p(&view);
    run(p.loadList()); // the gate is open
    EXPECT_EQ(arrived("installment/list"), 4);
}

TEST_F(InstallmentListTest, ARefusedListKeepsTheTableAndStillCallsBack) {
    storeThree();
    // Without this the stored plans would be enough and no request would be sent, so the failure
    // below would never be met.
    gateClear(gates::installments);
    standin.server().failNext({.path = "installment/list", .ec = 500, .em = "down"});
    RecordingView view;
    InstallmentListPresenterImpl p(&view);
    run(p.loadList());
    ASSERT_EQ(view.calls.size(), 2);
    EXPECT_FALSE(view.calls.last().has_value());
    EXPECT_EQ(InstallmentDao().listOfUser(uid, QStringLiteral("id"), true).size(), 3);
    // A failed request must not stamp the gate. It stays open, so a later load tries the server
    // again.
    EXPECT_TRUE(gateOpen(gates::installments));
}

TEST_F(InstallmentListTest, SortingOrdersByTheChosenColumnAndIsStored) {
    storeThree();
    RecordingView view;
    InstallmentListPresenterImpl p(&view);
    EXPECT_EQ(p.currentSort().column, 0);
    EXPECT_FALSE(p.currentSort().ascending);

    // "Start Date" keeps the direction, a second tap flips it.
    SortFilter s = installment_sort::next(p.currentSort(), 4);
    EXPECT_FALSE(s.ascending);
    p.sort(s.column, s.ascending);
    // Descending by start: 3000, 2000, 1000.
    EXPECT_EQ(view.lastNames(), (QStringList{"A", "C", "B"}));
    s = installment_sort::next(p.currentSort(), 4);
    p.sort(s.column, s.ascending);
    EXPECT_EQ(view.lastNames(), (QStringList{"B", "C", "A"}));
    // The sort is stored as the column number and then 1 for ascending.
    EXPECT_EQ(KV::getUserString(QStringLiteral("installment_sort")), QStringLiteral("4,1"));

    p.sort(5, true); // remaining periods: 1, 9, 22
    EXPECT_EQ(view.lastNames(), (QStringList{"B", "A", "C"}));
    // Descending by the money left: 90, 50, 10.
    p.sort(3, false); // remaining principal
    EXPECT_EQ(view.lastNames(), (QStringList{"C", "A", "B"}));

    // A new presenter takes its sort from the stored text, not from the earlier object.
    InstallmentListPresenterImpl again(&view);
    EXPECT_EQ(again.currentSort().column, 3);
}

TEST_F(InstallmentListTest, AStoredSortOutsideTheTableFallsBackToCreationDate) {
    storeThree();
    // The first text has a number outside the columns, the second starts with a word where a
    // number belongs, and the third has no comma. Each must give column 0, newest first.
    for (const char* text : {"9,1", "createtime; DROP TABLE user_installment,1", "x"}) {
        KV::saveUserString(QStringLiteral("installment_sort"), QString::fromLatin1(text));
        RecordingView view;
        InstallmentListPresenterImpl p(&view);
        EXPECT_EQ(p.currentSort().column, 0) << text;
        p.refreshLocal();
        EXPECT_EQ(view.lastNames(), (QStringList{"B", "C", "A"})) << text;
    }
    // The lookup falls back in the same way, so an unknown number still yields the name of a real
    // column.
    EXPECT_EQ(installment_sort::columnOf(42), QStringLiteral("createtime"));
}

TEST_F(InstallmentListTest, PlansCarryTheirStoredCategory) {
    Category c(QStringLiteral("Phones"), 0);
    // The id must equal the one that store() writes into the plans, or no category would be found
    // for them.
    c.id = cateId;
    c.userid = uid;
    CategoryDao().insertOrReplace(c);
    storeThree();
    RecordingView view;
    InstallmentListPresenterImpl p(&view);
    p.refreshLocal();
    ASSERT_TRUE(view.calls.last());
    for (const Installment& plan : *view.calls.last()) {
        // Both optionals are checked before the next line reads through them.
        ASSERT_TRUE(plan.data && plan.data->category);
        EXPECT_EQ(plan.data->category->name, QStringLiteral("Phones"));
    }
}
