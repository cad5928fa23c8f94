#include "cycle_fixture.h"

#include "bean/repeat_task.h"
#include "core/network/api/repeat_task_api.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/repeat_task_dao.h"
#include "support/screen_shots.h"
#include "ui/base/base.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"
#include "ui/cycle/repeattask/widget/repeat_picker.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/time_gates.h"

namespace repeat_task_screens_test {

template <class T>
T* taskShownIn(KitWindow& w) {
    // Null until a T exists somewhere below the window, which makes it usable as a ready check by
    // itself.
    return w.window->findChild<T*>();
}

bool tasksShown(KitWindow& w, int cards) {
    auto* page = taskShownIn<RepeatTaskListPage>(w);
    // The page can turn up before its cards do, so a picture also waits for the presenter and the
    // exact number of cards.
    return page && page->presenter() && page->cardCount() == cards;
}

} // namespace repeat_task_screens_test

using namespace repeat_task_screens_test;

class RepeatTaskScreens : public CycleTest {
protected:
    // Tasks made by the stand-in, in every state, with a fee and a coupon among them; their bills
    // stored here.
    void storeTasks() {
        // The tasks pay from 71 and the transfer form goes to 72; both are put in the local table
        // so that a form can show their names.
        for (auto [id, name, type] : {std::tuple{71, "Cash", 1}, std::tuple{72, "Card", 2}}) {
            Asset a(uid);
            a.id = id;
            a.name = QString::fromLatin1(name);
            a.type = type;
            AssetDao().insertOrReplace(a);
        }
        // Two months back, so that the first task already has past runs; the detail shot waits for
        // at least one bill.
        const QDate start = QDate::currentDate().addMonths(-2);
        const struct {
            const char* kind;
            QStringList values;
            double fee;
            int status;
            const char* remark;
        } rows[] = {
            {"month", {"1", "15", "32"}, 0, 1, "Rent"},
            {"week", {"1", "3"}, 2, 0, "Gym"},
            {"bystep", {"15"}, -5, -1, ""},
            {"year", {"3-15", "12-1"}, 0, -3, "Insurance"},
        };
        for (const auto& r : rows) {
            standin::Json v = standin::Json::array();
            for (const QString& x : r.values)
                v.push_back(x.toStdString());
            // Only the row with status -1 gets an end, after 5 runs; null in the others means no
            // end.
            standin::Json task = {{"type", 0},
                                  {"data",
                                   {{"start", start.toString(Qt::ISODate).toStdString()},
                                    {"end", r.status == -1 ? standin::Json{{"date", nullptr}, {"count", 5}} : nullptr},
                                    {"repeat", {{"type", r.kind}, {"value", v}}},
                                    {"cateid", cateId},
                                    {"category", {{"id", cateId}, {"name", cateName.toStdString()}, {"type", 0}}},
                                    {"fromid", 71},
                                    {"targetid", -1},
                                    {"remark", r.remark},
                                    {"bookid", -1},
                                    {"money", 100},
                                    {"fee", r.fee},
                                    {"time", "9:0"},
                                    {"billflag", 0}}}};
            const APIResult a = run(RepeatTaskAPI().submit(uid, *RepeatTask::fromJson(task)));
            auto bean = a.dataAs<RepeatTaskSubmitBean>();
            ASSERT_TRUE(bean && bean->task);
            RepeatTask t = *bean->task;
            // Set after the submit and on the local copy alone: the server keeps its own status
            // for the task.
            t.status = r.status;
            RepeatTaskDao().insertOrReplace(t);
            if (bean->bills) BillDao().saveAll(*bean->bills);
            tasks.append(t);
        }
        // With tasks stored and the gate closed, the list does not ask the server, whose answer
        // would replace the statuses set above.
        gateStamp(gates::repeatTasks);
    }
    // In the order of the rows, so first() is the monthly rent with a running status.
    QList<RepeatTask> tasks;
};

TEST_F(RepeatTaskScreens, ListDetailPickerFormAndMoneyPictures) {
    storeTasks();
    const RepeatTask withBills = tasks.first();
    RepeatTask withoutBills = tasks.first();
    // Same task, but with a pack other than the stored ones, which leads to the empty state of the
    // detail page.
    withoutBills.packid = 123456789;
    QList<screenshots::Shot> shots = {
        {QStringLiteral("list"), [](KitWindow& w) { gotoPage(w.root, new RepeatTaskTabPage(1)); },
         [](KitWindow& w) { return tasksShown(w, 4); }},
        {QStringLiteral("detail"), [withBills](KitWindow& w) { gotoPage(w.root, new RepeatTaskDetailPage(withBills)); },
         [](KitWindow& w) {
             auto* p = taskShownIn<RepeatTaskDetailPage>(w);
             return p && p->billsView()->billCount() > 0;
         }},
        {QStringLiteral("detail_empty"),
         [withoutBills](KitWindow& w) { gotoPage(w.root, new RepeatTaskDetailPage(withoutBills)); },
         [](KitWindow& w) { return taskShownIn<RepeatTaskDetailPage>(w) != nullptr; }},
    };
    const std::pair<const char*, RepeatConfig> pickers[] = {
        {"picker_day", {"day", {}}},
        {"picker_week", {"week", {"1", "3"}}},
        {"picker_month", {"month", {"1", "15", "32"}}},
        {"picker_year", {"year", {"3-15", "12-1", "2-29"}}},
        {"picker_bystep", {"bystep", {"7"}}},
    };
    // A copy, so withBills stays a spending. 98 is the amount and 2 the fee, 100 in sum, the same
    // figures as in the money_transfer shot.
    RepeatTask transfer = tasks.first();
    transfer.type = 2;
    transfer.data->fromid = 71;
    transfer.data->targetid = 72;
    transfer.data->money = 98;
    transfer.data->fee = 2;
    shots.append({QStringLiteral("form_new"), [](KitWindow& w) { gotoPage(w.root, new RepeatTaskSubmitPage); },
                  [](KitWindow& w) { return taskShownIn<RepeatTaskSubmitPage>(w) != nullptr; }});
    shots.append({QStringLiteral("form_edit"),
                  [withBills](KitWindow& w) { gotoPage(w.root, new RepeatTaskSubmitPage(withBills)); },
                  [](KitWindow& w) {
                      // The page alone is not enough here: the type row has to hold a text with a
                      // dash, which shows that the task was filled in.
                      auto* p = taskShownIn<RepeatTaskSubmitPage>(w);
                      return p && p->valueOf(QStringLiteral("type")).contains(QLatin1Char('-'));
                  }});
    shots.append({QStringLiteral("form_transfer"),
                  [transfer](KitWindow& w) { gotoPage(w.root, new RepeatTaskSubmitPage(transfer)); },
                  [](KitWindow& w) {
                      auto* p = taskShownIn<RepeatTaskSubmitPage>(w);
                      return p && p->moneyHintLabel()->isVisible() &&
                             p->valueOf(QStringLiteral("target")) != QStringLiteral("Please select");
                  }});
    shots.append(
        {QStringLiteral("money_transfer"),
         [](KitWindow& w) { BillMoneyInputDialog::show(w.root, {.billType = 2, .total = 100, .signedFee = 2}); },
         [](KitWindow& w) { return taskShownIn<BillMoneyInputDialog>(w) != nullptr; }});
    // The sign carries the kind, as in a task's fee: 2 above is a fee, -5 here a coupon.
    shots.append(
        {QStringLiteral("money_spend"),
         [](KitWindow& w) { BillMoneyInputDialog::show(w.root, {.billType = 0, .total = 50, .signedFee = -5}); },
         [](KitWindow& w) { return taskShownIn<BillMoneyInputDialog>(w) != nullptr; }});
    shots.append({QStringLiteral("money_tips"),
                  [](KitWindow& w) { BillMoneyInputDialog::show(w.root, {.billType = 3})->openTips(); },
                  [](KitWindow& w) { return taskShownIn<TileTipsListSheet>(w) != nullptr; }});
    for (const auto& [name, rule] : pickers) {
        // Copied for the lambda, which runs in shootAll when this loop is long over.
        const RepeatConfig r = rule;
        shots.append({QString::fromLatin1(name), [r](KitWindow& w) { RepeatTaskRepeatPicker::open(w.root, r, {}); },
                      [](KitWindow& w) { return taskShownIn<RepeatTaskRepeatPicker>(w) != nullptr; }});
    }
    screenshots::shootAll(QStringLiteral("repeattask"), shots);
}

TEST_F(RepeatTaskScreens, AnEmptyListShowsTheNotesAndAdd) {
    screenshots::shootAll(
        QStringLiteral("repeattask"),
        {{QStringLiteral("list_empty"), [](KitWindow& w) { gotoPage(w.root, new RepeatTaskTabPage(1)); },
          [](KitWindow& w) {
              // Nothing is stored in this test, so there is no card to wait for; the presenter
              // being there is the sign that the page is set up.
              auto* page = taskShownIn<RepeatTaskListPage>(w);
              return page && page->presenter();
          }}});
}
