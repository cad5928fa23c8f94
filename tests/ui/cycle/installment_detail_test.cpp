#include "cycle_fixture.h"

#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/cycle/installment/detail/installment_detail_page.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"
#include "ui/cycle/installment/list/installment_list_presenter.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/kit_fixture.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "utils/date_utils.h"
#include "utils/events.h"

#include <qcoro/qcorotask.h>

using namespace installment_texts;

class InstallmentDetailTest : public CycleTest {
protected:
    // A plan the server made, stored here with its bills, as the wizard leaves it.
    Installment madePlan(int monthsBack = 2) {
        const QDate today = QDate::currentDate();
        auto bean =
            submit(planFrom(QDateTime(today.addMonths(-monthsBack), QTime(10, 0)))).dataAs<InstallmentSubmitBean>();
        EXPECT_TRUE(bean && bean->install);
        InstallmentDao().insertOrReplace(*bean->install);
        BillDao().saveAll(*bean->bills);
        return *bean->install;
    }
};

TEST(InstallmentTexts, StatusAndProgressFollowThePlan) {
    Installment p = Installment::newInstance();
    p.totalcount = 12;
    p.count = 3;
    p.status = Installment::InProgress;
    EXPECT_EQ(progressText(p), QStringLiteral("3/12"));
    // The status line takes the periods done and the periods left: 12 - 3 = 9.
    EXPECT_EQ(statusLineOf(p).text, ComposedTexts::installmentProgress("3", "9"));
    EXPECT_TRUE(statusLineOf(p).withCount);

    p.status = Installment::Completed;
    EXPECT_EQ(statusLineOf(p).text, S::of().installment_status_finished());
    // The status stays Completed; the prepay time alone turns the finished text into the prepaid
    // one.
    InstallmentData d;
    d.prepay = 4'102'444'800; // 2100: past 32-bit seconds
    p.data = d;
    // The expected time goes through a date_utils helper instead of being written out, so the
    // check does not depend on the machine's time zone.
    const StatusLine prepaid = statusLineOf(p);
    // A blank on either side of the time.
    EXPECT_EQ(prepaid.text.trimmed(),
              QStringLiteral("Has been prepaid at ") + date_utils::time2DateTimeNoSecond(4'102'444'800));
    EXPECT_FALSE(prepaid.withCount);
    p.status = Installment::Error;
    EXPECT_TRUE(statusLineOf(p).error);

    struct Case {
        int status;
        QString text;
        quint32 argb;
    };
    // Status 7 is none of the known ones: it gets a text of its own but shares its colour with -3.
    const Case badges[] = {{1, S::of().status_ing(), 0xFF25B87A},
                           {-1, S::of().status_done(), 0xFF9E9E9E},
                           {-3, S::of().status_error(), 0xFFEB595E},
                           {7, S::of().status_none(), 0xFFEB595E}};
    for (const Case& c : badges) {
        EXPECT_EQ(badgeOf(c.status).text, c.text) << c.status;
        EXPECT_EQ(badgeOf(c.status).argb, c.argb) << c.status;
    }
}

TEST(InstallmentTexts, ALargePrepayTimeStillReadsThePlan) {
    auto plan = Installment::fromJson(nlohmann::ordered_json::parse(
        R"({"id":5,"userid":"u1","status":-1,"data":{"prepay":4102444800,"feetype":"ave"}})"));
    ASSERT_TRUE(plan && plan->data);
    // The value is above 2,147,483,647, the largest signed 32-bit number, so a narrower read would
    // change it or fail.
    EXPECT_EQ(plan->data->prepay, 4'102'444'800);
}

TEST(InstallmentTexts, TheCardNotesWhatTheDebtLeavesOut) {
    Installment p = Installment::newInstance();
    p.incount = 1;
    p.fee = 3;
    p.data = InstallmentData{};
    EXPECT_EQ(noteOf(p), Note::FeeNotInDebt);
    p.data->setIsFeeInCount(true);
    EXPECT_EQ(noteOf(p), Note::None);
    // The fee is still marked as counted here, yet the note changes, because a plan outside the
    // debt is noted whatever its fee does.
    p.incount = 0;
    EXPECT_EQ(noteOf(p), Note::NotInDebt);
    p.incount = 1;
    p.data->setIsFeeInCount(false);
    // With a fee of 0 there is nothing left out, so the same switches that gave FeeNotInDebt at
    // the start now give no note.
    p.fee = 0;
    EXPECT_EQ(noteOf(p), Note::None);
}

TEST_F(InstallmentDetailTest, SettingsSendTheSwitchesAndStoreThem) {
    InstallmentDetailPresenter p(madePlan());
    EXPECT_EQ(p.loadBills().size(), 3);
    // "Included in Debt" off: incount 0, the interest switch sent as it stands.
    ASSERT_TRUE(run(p.saveConfig(false, true)));
    auto sent = standin.server().lastRequest("installment/config");
    ASSERT_TRUE(sent && sent->field("v"));
    // The field holds JSON as text, so it is parsed before the switches can be read.
    const auto v = nlohmann::ordered_json::parse(*sent->field("v"));
    EXPECT_EQ(v["incount"], 0);
    EXPECT_EQ(v["feeincount"], 1);
    // Reads the plan from the database again, so the check covers what was stored and not just
    // what the presenter holds.
    const auto stored = InstallmentDao().findById(*p.plan().id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->incount, 0);
    EXPECT_TRUE(stored->isFeeInCount());
}

TEST_F(InstallmentDetailTest, AnAcceptedDeleteDropsThePlanAndKeepsItsBills) {
    const Installment plan = madePlan();
    struct ListView : InstallmentListView {
        // Starts at -1 so that a later 0 proves an empty list was delivered. An absent list leaves
        // the last count as it was.
        int plans = -1;
        void onGetList(const std::optional<QList<Installment>>& l) override {
            if (l) plans = l->size();
        }
    } list;
    InstallmentListPresenterImpl listPresenter(&list);
    InstallmentDetailPresenter p(plan);

    // Refused (the server has no such plan of this user): nothing changes here.
    Installment unknown = plan;
    // Only the id differs from the real plan, so the refusal comes from the server not knowing it.
    unknown.id = 424242;
    EXPECT_FALSE(run(InstallmentDetailPresenter(unknown).deletePlan()));
    // The count is read right after this call, so the test relies on the list being delivered
    // before refreshLocal returns.
    listPresenter.refreshLocal();
    EXPECT_EQ(list.plans, 1);

    EXPECT_TRUE(run(p.deletePlan()));
    listPresenter.refreshLocal();
    EXPECT_EQ(list.plans, 0);
    // The bills are looked up by the pack id from the copy of the plan taken before the delete.
    EXPECT_EQ(BillDao().listByPackId(uid, *plan.packid).size(), 3);
}

TEST_F(InstallmentDetailTest, PrepaymentOpensOnlyForAPlanInProgress) {
    Installment plan = Installment::newInstance();
    const std::pair<int, InstallmentDetailPresenter::PrepayAction> cases[] = {
        {1, InstallmentDetailPresenter::PrepayAction::Open},
        {-1, InstallmentDetailPresenter::PrepayAction::ToastFinished},
        {-3, InstallmentDetailPresenter::PrepayAction::ToastOther}};
    for (const auto& [status, action] : cases) {
        // Nothing but the status changes between the cases, so the action is shown to follow from
        // it.
        plan.status = status;
        EXPECT_EQ(InstallmentDetailPresenter(plan).prepayAction(), action) << status;
    }
}

TEST_F(InstallmentDetailTest, ThePageListsThePlansBillsAsPaintedRowsAndFollowsBillChanges) {
    const Installment plan = madePlan(2);
    KitWindow w(1200, 700);
    auto* page = new InstallmentDetailPage(plan);
    gotoPage(w.root, page);
    KitWindow::settle();
    const int made = int(BillDao().listByPackId(uid, *plan.packid).size());
    ASSERT_GT(made, 0);
    EXPECT_EQ(page->billCount(), made);
    EXPECT_TRUE(page->billsView()->list()->listView()) << "rows of a list view, not a widget each";
    // The cast gives null when the head is another kind of widget, which the next line catches.
    auto* head = qobject_cast<BillGroupHeaderWidget*>(page->billsView()->groupHead());
    ASSERT_TRUE(head);
    // For three bills the title is the record text followed by "(3", the counting word and ")".
    EXPECT_EQ(head->content().title, S::of().installment_bill_record() + QStringLiteral("(%1").arg(made) +
                                         S::of().common_tiao() + QLatin1Char(')'));

    // Another period synced here: the rows follow.
    Bill next = BillDao().listByPackId(uid, *plan.packid).first();
    // A new id makes this an added bill instead of a replacement for the one it was copied from.
    next.id += 1'000;
    // One day later is enough to make it the newest only because the list's first bill is already
    // the latest; the others lie about a month apart.
    next.time += 86'400;
    BillDao().saveAll({next});
    // The bill is saved before the event is sent, since the page has to find it when it reloads.
    // The count is checked straight after, with no wait in between.
    send(events::billOnSyncSuccess, QList<int>{1, 0});
    EXPECT_EQ(page->billCount(), made + 1);
    EXPECT_EQ(page->billsView()->bills().first().id, next.id) << "newest first";
}
