#include "cycle_fixture.h"
#include "cycle_keys_fixture.h"

#include "bean/user.h"
#include "core/account_manager.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/repeat_task_dao.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/cycle/pack_bills_view.h"
#include "ui/cycle/repeattask/detail/repeattask_detail_page.h"
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"
#include "ui/cycle/repeattask/list/repeat_task_list_page.h"
#include "ui/cycle/repeattask/submit/bill_money_input_dialog.h"
#include "ui/cycle/repeattask/submit/repeattask_submit_page.h"
#include "ui/cycle/repeattask/widget/repeat_picker.h"
#include "ui/cycle/repeattask_tab_page.h"
#include "ui/kit_fixture.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/parts/book/book_views.h"
#include "ui/parts/book/choose_book_sheet.h"
#include "ui/parts/category/choose_category_sheet.h"
#include "ui/services.h"
#include "ui/widget/date_picker_widget.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/sheet/listsheet/zelvo_list_sheet.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/zv_option_item.h"
#include "utils/clock.h"
#include "utils/date_utils.h"

#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace cycle_keys;

// The whole way by keyboard: the container's switch to "Recurring", "+ Add", start today, a daily
// rule, the book, Expense and a category, the bank account, 12 as the amount and Save. The card
// then shows tomorrow as its next run, and today's bill is on the task's page and stored here.
TEST_F(CycleTest, AddingADailyTaskByKeyboardShowsItsCardAndTodaysBill) {
    auto user = std::make_shared<User>();
    user->id = uid;
    AccountManager::instance().onPreLogin(user, token);
    {
        // The inner block releases the store's mutex before any page is opened; held longer, it
        // would block whatever else locks the store.
        auto& s = standin.server().store();
        std::lock_guard lock(s.mutex());
        standin::putAsset(s, uid.toStdString(),
                          {{"id", 73}, {"name", "Bank"}, {"money", 1000}, {"type", 1}, {"status", 0}});
    }
    // Bank has the same id, 73, here and on the server. With Cash next to it in the local table,
    // the fromid check at the end can tell which account was picked.
    for (auto [id, name] : {std::pair{71, "Cash"}, std::pair{73, "Bank"}}) {
        Asset a(uid);
        a.id = id;
        a.name = QString::fromLatin1(name);
        a.type = 1;
        AssetDao().insertOrReplace(a);
    }
    KitWindow w(1200, 700);
    // Qt gives keyboard focus only to widgets of the active window, so the Tab steps below depend
    // on this.
    QApplication::setActiveWindow(w.window.get());
    installScreenParts();
    auto* tab = new RepeatTaskTabPage(0);
    gotoPage(w.root, tab);
    KitWindow::settle();

    ASSERT_TRUE(tabToWidget(w, tab->pageSwitch()));
    // Right moves to the second segment and Space selects it; page 1 is the recurring list.
    key(w, Qt::Key_Right);
    key(w, Qt::Key_Space);
    ASSERT_EQ(tab->currentPage(), 1);
    RepeatTaskListPage* list = tab->repeatTaskPage();
    ASSERT_TRUE(testenv::waitUntil([&] { return list->presenter() != nullptr; }));
    ASSERT_TRUE(tabToWidget(w, list->addButton()));
    key(w, Qt::Key_Space);
    RepeatTaskSubmitPage* form = nullptr;
    // The condition also stores the page it finds, so form is set as soon as the wait succeeds.
    // The later waits for sheets work the same way.
    ASSERT_TRUE(testenv::waitUntil([&] { return (form = shown<RepeatTaskSubmitPage>(w)) != nullptr; }));

    // "How to End" says "Included" only while the task ends on a date.
    QLabel* included = form->row(QStringLiteral("end"))->subTitleLabel();
    ASSERT_TRUE(included);
    // The text is there even while the label is hidden, so the checks that follow look at
    // visibility and not at the text.
    EXPECT_EQ(included->text(), QStringLiteral("Included"));
    EXPECT_FALSE(included->isVisible()) << "never ending";
    for (const auto& [end, shownNow] :
         {std::pair(RepeatEnd{.date = QStringLiteral("2099-01-31")}, true), std::pair(RepeatEnd{.count = 5}, false)}) {
        // The end is written straight into the form, past the sheet that would set it, so the rows
        // must be repainted by hand. The same label pointer is read after each repaint.
        form->presenter().form.end = end;
        form->repaintRows();
        EXPECT_EQ(included->isVisible(), shownNow) << end.count;
    }
    // Back to never ending, so that the task saved below carries no end from these checks.
    form->presenter().form.end.reset();
    form->repaintRows();

    // Start: today, the picker's first day.
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("start"))));
    key(w, Qt::Key_Return);
    DatePickerWidget* dates = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (dates = shown<DatePickerWidget>(w)) != nullptr; }));
    ASSERT_TRUE(tabToWidget(w, dates->confirmButton())) << passed().join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Space);
    // Read once from the app's Clock and reused for the next run and for the bill's date.
    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date();
    EXPECT_EQ(form->valueOf(QStringLiteral("start")), today.toString(Qt::ISODate));

    // Recurring Cycle: Daily, Confirm.
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("repeat"))));
    key(w, Qt::Key_Return);
    RepeatTaskRepeatPicker* picker = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (picker = shown<RepeatTaskRepeatPicker>(w)) != nullptr; }));
    ASSERT_TRUE(tabToNamed(w, picker, QStringLiteral("Daily")));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(tabToNamed(w, picker, QStringLiteral("Confirm")));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<RepeatTaskRepeatPicker>(w); }));
    EXPECT_EQ(form->valueOf(QStringLiteral("repeat")), QStringLiteral("Daily"));

    // The book, then Expense and its category.
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("book"))));
    key(w, Qt::Key_Return);
    ChooseBookSheet* books = nullptr;
    // Tab can reach a book row only once the list has loaded and holds something.
    ASSERT_TRUE(testenv::waitUntil(
        [&] { return (books = shown<ChooseBookSheet>(w)) && !books->loading() && !books->items().isEmpty(); }));
    // The row is matched by its book id, -1, and not by its name. The cast gives null for other
    // widgets, so they are passed over.
    ASSERT_TRUE(tabTo(w, [](QWidget* f) {
        auto* row = qobject_cast<BookItemForChooseWidget*>(f);
        return row && row->book().bookid == -1;
    })) << passed().join(QLatin1Char(' ')).toStdString();
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<ChooseBookSheet>(w); }));
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("type"))));
    key(w, Qt::Key_Return);
    SimpleOptionListSheet* typeSheet = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (typeSheet = shown<SimpleOptionListSheet>(w)) != nullptr; }));
    // Both the row's name and its accessible text must match, and only inside this sheet, so that
    // an equal text elsewhere in the window is not taken.
    ASSERT_TRUE(tabTo(w, [typeSheet](QWidget* f) {
        return typeSheet->isAncestorOf(f) && f->objectName() == QStringLiteral("optionRow") &&
               f->accessibleName() == QStringLiteral("Expense");
    }));
    key(w, Qt::Key_Space);
    ChooseCategorySheetWidget* categories = nullptr;
    // The category sheet follows the choice of Expense without another form row being opened. Its
    // rows view is needed as well as its items, because arrowTo moves inside that view.
    ASSERT_TRUE(testenv::waitUntil([&] {
        return (categories = shown<ChooseCategorySheetWidget>(w)) && !categories->loading() &&
               !categories->items().isEmpty() && categories->rowsView();
    }));
    ASSERT_TRUE(arrowTo(categories->rowsView(), cateName));
    key(w, Qt::Key_Return);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<ChooseCategorySheetWidget>(w); }));

    // Debit Account: Bank.
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("source"))));
    key(w, Qt::Key_Return);
    ChooseAssetSheetWidget* accounts = nullptr;
    ASSERT_TRUE(
        testenv::waitUntil([&] { return (accounts = shown<ChooseAssetSheetWidget>(w)) && !accounts->loading(); }));
    if (!accounts->mode()) {
        // The picker's first opening asks how to show the accounts: as a list.
        ASSERT_TRUE(tabToNamed(w, accounts, S::of().choose_asset_mode_list()));
        key(w, Qt::Key_Space);
        // Picking a mode can start another load, so the account rows are looked for only after
        // both conditions hold.
        ASSERT_TRUE(testenv::waitUntil([&] { return accounts->mode() && !accounts->loading(); }));
    }
    ASSERT_TRUE(tabToNamed(w, accounts, QStringLiteral("Bank")));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<ChooseAssetSheetWidget>(w); }));

    // Amount 12.
    ASSERT_TRUE(tabToWidget(w, form->row(QStringLiteral("amount"))));
    key(w, Qt::Key_Return);
    BillMoneyInputDialog* money = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (money = shown<BillMoneyInputDialog>(w)) != nullptr; }));
    ASSERT_TRUE(tabToWidget(w, money->totalField()));
    QTest::keyClicks(money->totalField(), QStringLiteral("12"));
    ASSERT_TRUE(tabToWidget(w, money->confirmButton()));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<BillMoneyInputDialog>(w); }));
    // The typed "12" is shown with two decimals.
    EXPECT_EQ(form->valueOf(QStringLiteral("amount")), QStringLiteral("12.00"));

    ASSERT_TRUE(tabToWidget(w, form->saveButton()));
    key(w, Qt::Key_Space);
    ASSERT_TRUE(testenv::waitUntil([&] { return !shown<RepeatTaskSubmitPage>(w); }));

    // The card: tomorrow is its next run.
    ASSERT_TRUE(testenv::waitUntil([&] { return list->cardCount() == 1; }));
    // Today's run is already done on saving, so a daily rule comes next on today plus one; a start
    // on 31 January would give 1 February.
    const QString tomorrow = date_utils::format2Date(today.addDays(1).startOfDay());
    // A card is a row of the model and not a widget of its own, so its texts are read through the
    // accessible text role.
    const QString texts = list->model()->index(0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(texts.contains(tomorrow)) << texts.toStdString();
    const RepeatTask task = RepeatTaskDao().listAll().first();
    EXPECT_DOUBLE_EQ(task.data->money.value_or(0), 12);
    EXPECT_EQ(task.data->fromid, 73);

    // Today's bill: on the task's page (its menu button) and in the bills stored here.
    ASSERT_TRUE(tabToWidget(w, list->list()->listView()));
    // Header rows come before the cards, so the row numbered headerCount is the first card: with
    // one header that is row 1. It is made current because a menu opened by key has no mouse
    // position to tell which card is meant.
    list->list()->listView()->setCurrentIndex(
        list->list()->listView()->indexAt(list->list()->rowRect(list->list()->options().headerCount).center()));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint());
    QApplication::sendEvent(list->list()->listView(), &menuKey);
    RepeatTaskDetailPage* detail = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (detail = shown<RepeatTaskDetailPage>(w)) != nullptr; }));
    ASSERT_EQ(detail->billsView()->billCount(), 1);
    // Bill times are in seconds, unlike the Clock's milliseconds. Only the date is compared, so
    // the hour of the run does not matter.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(detail->billsView()->bills().first().time).date(), today);
    // The pack id ties bills to their task. Exactly one is expected, so a bill stored twice would
    // fail here as well as a missing one.
    const QList<Bill> stored = BillDao().listByPackId(uid, *task.packid);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_DOUBLE_EQ(stored.first().money, 12);
    // The account manager is one shared instance, so the login is cleared for the tests that run
    // after this one.
    AccountManager::instance().resetForTest();
}
