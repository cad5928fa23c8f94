// The account editor on screen: its rows, the keyboard path from "Add Asset" to a new row, the
// balance-difference page, and their pictures.
#include "asset_list_fixture.h"

#include "../cycle/cycle_keys_fixture.h"

#include "core/api_configs.h"
#include "database/category_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/state/home_state_provider.h"
#include "standin_routes.h"
#include "support/screen_shots.h"
#include "ui/asset/asset_screens.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/asset/diff/asset_diff_page.h"
#include "ui/asset/diff/asset_diff_presenter.h"
#include "ui/asset/preview/asset_list_page.h"
#include "ui/asset/submit/set_credit_sheets.h"
#include "ui/asset/submit/submit_asset_page.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/home_page/home_page.h"
#include "ui/home_page/home_startup_logic.h"
#include "ui/home_page/tabbar/home_page_for_mobile.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_process_button.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/zv_money_formatter.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

namespace submit_asset_screens_test_impl {

// A hand-made account type, passed straight to the editor so that tests of the editor alone need
// not go through the type picker.
AssetType screenCashType() {
    AssetType t;
    t.name = QStringLiteral("Cash");
    t.icon = QStringLiteral("asset_cash.png");
    t.type = Asset::Cash;
    t.stype = 11;
    return t;
}

// Presses Tab until the target has focus, at most limit times, and starts from whatever has focus
// now; start is used only when nothing has. On failure it reports the first 12 widgets passed, by
// class and object name, which shows where the walk went astray.
bool tabTo(QWidget* target, QWidget* start, int limit = 60) {
    if (!QApplication::focusWidget()) start->setFocus(Qt::TabFocusReason);
    QStringList seen;
    for (int i = 0; i < limit && QApplication::focusWidget() != target; ++i) {
        // Read again on each turn because every Tab moves the focus; a key sent to the old widget
        // would not continue the walk.
        QWidget* f = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        seen << QString::fromLatin1(f->metaObject()->className()) + "#" + f->objectName();
        QTest::keyClick(f, Qt::Key_Tab);
    }
    if (QApplication::focusWidget() != target) ADD_FAILURE() << seen.mid(0, 12).join(", ").toStdString();
    return QApplication::focusWidget() == target;
}

} // namespace submit_asset_screens_test_impl

using namespace submit_asset_screens_test_impl;

class SubmitAssetScreens : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        // The doors are one table shared by the whole process. They are copied before the changes
        // and put back in TearDown, so a test may replace any of them, as the currency test does
        // with settings, without touching the next one.
        saved = assetDoors();
        assetDoors().addAsset = &asset_screens::openAddAsset;
        asset_screens::install();
    }
    void TearDown() override {
        assetDoors() = saved;
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
    // Stores two credit cards and one instalment plan, and returns the second card. Card 1 holds
    // the limit of 20000; card 2 borrows it through shareid, owes 200 and has the plan. The ids
    // are fixed, so tests can look up card 1 or card 2 directly after calling this.
    Asset card() {
        Asset holder(uid);
        holder.id = 1;
        holder.name = "Main card";
        holder.type = Asset::Credit;
        holder.stype = 21;
        holder.creditInfo = CreditInfo();
        holder.creditInfo->limit = 20000;
        AssetDao().insertOrReplace(holder);
        Asset a(uid);
        a.id = 2;
        a.name = "Second card";
        a.type = Asset::Credit;
        a.stype = 21;
        a.money = -200;
        CreditInfo c;
        c.shareid = 1;
        c.statedate = 5;
        c.paydate2 = "20d";
        a.creditInfo = c;
        AssetDao().insertOrReplace(a);
        // One open plan on card 2 with 1000 of principal and a fee of 50. Both incount and
        // feeincount are 1, and the editor's figures below include the principal as well as the
        // fee: 1050 in all.
        Installment p = Installment::newInstance();
        p.id = 1;
        p.userid = uid;
        p.assetid = 2;
        p.money = 1000;
        p.fee = 50;
        p.incount = 1;
        p.status = Installment::InProgress;
        InstallmentData d;
        d.feeincount = 1;
        p.data = d;
        InstallmentDao().replaceAllOfUser(uid, {p});
        return a;
    }
    AssetDoors saved;
};

TEST_F(SubmitAssetScreens, ANewCashAccountShowsOnlyItsRows) {
    const S& s = S::of();
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    auto* page = new SubmitAssetCommonWidget({.assetType = screenCashType()});
    gotoPage(w.root, page);
    KitWindow::settle();
    // The comparison is of the whole list in order, so a credit-only row that slips into a cash
    // account fails here, as does a row that moves.
    EXPECT_EQ(page->rowTitles(), (QStringList{s.account_type(), s.asset_submit_name(), s.remark_not_must(),
                                              s.account_money(), s.asset_currency(), s.account_in_count()}));
    EXPECT_EQ(page->rowValue(s.asset_currency()), UserApiConfigs::getBaseCurrency());
    EXPECT_TRUE(page->nameItem()->field()->hasFocus()) << "the editor takes focus in the name";
    // Typed key by key, since the length limit has to hold against real input: 31 letters go in
    // and 30 remain.
    QTest::keyClicks(page->nameItem()->lineEdit(), QString(31, 'n'));
    EXPECT_EQ(page->nameItem()->lineEdit()->text().size(), 30) << "no 31st character";

    // An edited card: its whole debt, the plans, the shared limit and its days.
    auto* edit = new SubmitAssetCommonWidget({.editAsset = card()});
    gotoPage(w.root, edit);
    // The plan row is the sign that the stored plans have been read; the balance checked next
    // depends on them.
    ASSERT_TRUE(testenv::waitUntil([&] { return edit->rowTitled(s.asset_submit_exist_installment()) != nullptr; }));
    // The balance shown is the card's own -200 plus the plan's -1050. The plan row shows the -1050
    // alone.
    EXPECT_EQ(edit->balanceItem()->lineEdit()->text(), "-1250");
    EXPECT_EQ(edit->rowValue(s.asset_submit_exist_installment()),
              date_utils::formatMoney(-1050, {.withThousands = true}));
    EXPECT_TRUE(edit->rowTitled(s.credit_limit_share()));
    EXPECT_TRUE(edit->rowValue(s.credit_limit_share()).startsWith("Main card"));
    // The statement day 5 is shown with two digits, while the due day "20d" goes through the
    // shared display text for days after the statement.
    EXPECT_EQ(edit->rowValue(s.account_state_date()),
              s.account_pay_date_fix_prefix() + "05" + s.account_pay_date_fix_suffix());
    EXPECT_EQ(edit->rowValue(s.account_pay_date()), CreditInfo::getPayDateDisplay("20d"));
}

// On the phone a long value is shortened; the row's title stays whole.
TEST_F(SubmitAssetScreens, OnThePhoneACardsRowsKeepTheirTitlesWhole) {
    const S& s = S::of();
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    auto* edit = new SubmitAssetCommonWidget({.editAsset = card()});
    gotoPage(w.root, edit);
    ASSERT_TRUE(testenv::waitUntil([&] { return edit->rowTitled(s.account_pay_date()) != nullptr; }));
    KitWindow::settle();
    // These three rows carry the long values on a card, so at a width of 390 they are the ones
    // where a title could be squeezed.
    for (const QString& title : {s.account_pay_date(), s.account_state_date(), s.credit_limit_share()}) {
        QWidget* row = edit->rowTitled(title);
        ASSERT_TRUE(row) << title.toStdString();
        // Title and value are found by object name; renaming either label in the page means
        // changing it here too. A missing title fails the test, a missing value is skipped.
        auto* t = row->findChild<ElidedLabel*>(QStringLiteral("optionTitle"));
        ASSERT_TRUE(t);
        EXPECT_FALSE(t->isElided()) << title.toStdString() << " reads " << t->text().toStdString();
        // A value of its own, where the row has one, is shortened to the page.
        if (auto* v = row->findChild<ElidedLabel*>(QStringLiteral("rowValue")))
            EXPECT_LE(v->mapTo(edit, QPoint(v->width(), 0)).x(), edit->width()) << "the value stays on the page";
    }
}

TEST_F(SubmitAssetScreens, ACardsDebtRowSaysHowToEnterADebtAndItsLimitTakesNoSignNorAThirdDecimal) {
    KitWindow w(390, 800);
    QApplication::setActiveWindow(w.window.get());
    auto* cash = new SubmitAssetCommonWidget({.assetType = screenCashType()});
    gotoPage(w.root, cash);
    KitWindow::settle();
    // The hint label exists in the cash editor as well, only hidden, so the check is on visibility
    // and not on whether the label is there.
    EXPECT_FALSE(cash->balanceItem()->subTitleLabel()->isVisible());

    auto* edit = new SubmitAssetCommonWidget({.editAsset = card()});
    gotoPage(w.root, edit);
    KitWindow::settle();
    QLabel* hint = edit->balanceItem()->subTitleLabel();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("If have debt, enter a negative number"));

    edit->inputLimit();
    QLineEdit* field = nullptr;
    // The dialog is looked up again on each poll and must also be visible, because keys typed into
    // a field that is not shown yet would prove nothing.
    ASSERT_TRUE(testenv::waitUntil([&] {
        field = w.window->findChild<QLineEdit*>(QStringLiteral("dialogField"));
        return field && field->isVisible();
    }));
    QTest::keyClicks(field, QStringLiteral("-5000.999"));
    EXPECT_EQ(field->text(), QStringLiteral("5000.99")) << "the minus and the third decimal have no effect";
    QTest::keyClick(field, Qt::Key_Return);
    // Return hands the typed text to the presenter, and the limit stays empty until that has
    // happened.
    ASSERT_TRUE(testenv::waitUntil([&] { return edit->presenter()->state().limit.has_value(); }));
    EXPECT_DOUBLE_EQ(*edit->presenter()->state().limit, 5000.99);
    // card() gives this card a limit shared from card 1. Entering a limit of its own must end the
    // sharing, otherwise the card would carry both.
    EXPECT_FALSE(edit->presenter()->state().sharedCard);
}

TEST_F(SubmitAssetScreens, TheEditorIsWalkedByTabBothWaysAndItsControlsWorkByKeys) {
    const S& s = S::of();
    // The same walk runs at a phone size and a desktop size, as the layout and with it the tab
    // order may differ; the trace names the width on a failure.
    for (const auto& [w, h] : {std::pair(390, 800), std::pair(1200, 700)}) {
        SCOPED_TRACE(w);
        KitWindow win(w, h);
        QApplication::setActiveWindow(win.window.get());
        SubmitAssetCommonWidget::show(win.root, {.assetType = screenCashType()});
        SubmitAssetCommonWidget* page = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            page = win.window->findChild<SubmitAssetCommonWidget*>();
            return page && page->isVisible() && page->rowTitled(s.account_in_count());
        }));
        KitWindow::settle();
        EXPECT_EQ(cycle_keys::current(win), page->nameItem()->field()) << "typing goes to the name";
        const QList<QWidget*> stops = cycle_keys::tabStops(page);
        // A control counts as reachable if it is a tab stop itself or contains one, since some
        // rows take the focus in an inner widget.
        for (QWidget* c : {page->rowTitled(s.account_type()), page->nameItem()->field(), page->remarkItem()->field(),
                           page->balanceItem()->field(), page->rowTitled(s.asset_currency()),
                           page->rowTitled(s.account_in_count()), static_cast<QWidget*>(page->saveButton())}) {
            ASSERT_TRUE(c);
            EXPECT_TRUE(stops.contains(c) || !cycle_keys::tabStops(c).isEmpty()) << c->objectName().toStdString();
        }
        // Each round starts from the name field and must pass every stop, forwards and then
        // backwards. An empty string from missed means that none was left out, and otherwise it
        // names those that were.
        for (bool forward : {true, false}) {
            page->nameItem()->field()->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(cycle_keys::missed(stops, cycle_keys::tabRound(win, forward)), "")
                << (forward ? "Tab" : "Shift+Tab");
        }

        // Space on the count row switches it, Enter on Save with no name is refused with its message.
        QWidget* count = page->rowTitled(s.account_in_count());
        // The starting value is remembered instead of assumed. Space flips it and Return flips it
        // back, so the row ends as it began and the Save checks below start from an unchanged
        // editor.
        const bool counted = page->presenter()->state().inCount;
        ASSERT_TRUE(cycle_keys::tabToWidget(win, count));
        QTest::keyClick(count, Qt::Key_Space);
        EXPECT_NE(page->presenter()->state().inCount, counted);
        QTest::keyClick(count, Qt::Key_Return);
        EXPECT_EQ(page->presenter()->state().inCount, counted);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            // Both keys give the same message, so the text alone could not tell a second toast
            // from the first; the count taken beforehand can.
            const int shown = Toast::shownCount();
            ASSERT_TRUE(cycle_keys::tabToWidget(win, page->saveButton()));
            QTest::keyClick(page->saveButton(), key);
            EXPECT_TRUE(testenv::waitUntil([&] { return Toast::shownCount() > shown; }));
            EXPECT_EQ(Toast::last().text, s.alert_no_name());
            // The refusal moves the focus away from Save, which is why the loop tabs to Save again
            // for the second key.
            EXPECT_EQ(cycle_keys::current(win), page->nameItem()->field()) << "back to the missing name";
        }
    }
}

TEST_F(SubmitAssetScreens, FromAddAssetToANewRowByKeyboardOnly) {
    KitWindow w(1200, 700);
    auto* list = new AssetListPage;
    gotoPage(w.root, list);
    QWidget* add = nullptr;
    // The add button is part of the app bar and may come after the page, so the predicate both
    // finds it and keeps it for the steps below.
    ASSERT_TRUE(testenv::waitUntil([&] { return (add = list->appBar()->findChild<QWidget*>("assetAdd")) != nullptr; }));
    QApplication::setActiveWindow(w.window.get());
    ASSERT_TRUE(tabTo(add, list));
    QTest::keyClick(add, Qt::Key_Return);
    ChooseAssetTypeSheetWidget* types = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        types = w.window->findChild<ChooseAssetTypeSheetWidget*>();
        if (!types || types->loading()) return false;
        // Every cell the arrows visit is shown (cells added to a shown sheet show a turn later).
        for (const char* cell : {"Cash", "Debit Card", "Credit Card"})
            if (!types->typeCell(cell) || !types->typeCell(cell)->isVisible()) return false;
        return true;
    }));
    EXPECT_TRUE(QApplication::focusWidget() == types) << "the picker takes focus";
    // Arrows walk the cells: into the grid, along a row, down to the next group and back.
    const std::pair<Qt::Key, const char*> steps[] = {{Qt::Key_Down, "Cash"},
                                                     {Qt::Key_Right, "Debit Card"},
                                                     {Qt::Key_Left, "Cash"},
                                                     {Qt::Key_Down, "Credit Card"},
                                                     {Qt::Key_Up, "Cash"}};
    for (const auto& [key, name] : steps) {
        // Lets the layout finish before the arrow is pressed, because a neighbour is only
        // meaningful once the cells have their places.
        KitWindow::settle();
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_EQ(QApplication::focusWidget(), types->typeCell(name)) << name;
    }
    QTest::keyClick(types->typeCell("Cash"), Qt::Key_Return);
    SubmitAssetCommonWidget* editor = nullptr;
    // Waits for the focus and not just for the editor, since the keys that follow go to whichever
    // widget has the focus.
    ASSERT_TRUE(testenv::waitUntil([&] {
        editor = w.window->findChild<SubmitAssetCommonWidget*>();
        return editor && editor->nameItem()->field()->hasFocus();
    }));
    QTest::keyClicks(QApplication::focusWidget(), "Wallet");
    ASSERT_TRUE(tabTo(editor->balanceItem()->field(), editor));
    QTest::keyClicks(QApplication::focusWidget(), "100");
    ASSERT_TRUE(tabTo(editor->saveButton(), editor));
    QTest::keyClick(editor->saveButton(), Qt::Key_Return);
    const AssetListItem* row = nullptr;
    // The new account reaching the list shows that saving also refreshed the page beneath the
    // editor, with no reload by the test.
    ASSERT_TRUE(testenv::waitUntil([&] { return (row = accountItem(list, "Wallet")) != nullptr; }));
    EXPECT_EQ(row->amount, CurrencyHelper::getAssetMoneyFormat(100, std::nullopt));
    // A closed editor may already be deleted or only hidden while its deletion is pending; either
    // counts as closed.
    auto* left = w.window->findChild<SubmitAssetCommonWidget*>();
    EXPECT_TRUE(!left || !left->isVisible()) << "the editor closed";
}

TEST_F(SubmitAssetScreens, TheDifferencePageShowsTheChangeAndItsDefaultRemark) {
    const S& s = S::of();
    // Stored flags must be there before the page opens, so that a spend can pick them up and an
    // income can be seen to ignore them.
    KV::saveUserInt(QString::fromLatin1(AssetDiffPresenter::kFlagKey), 3);
    KitWindow w(390, 800);
    std::optional<AssetDiffAnswer> answer;
    // The page takes the new balance first and the old one second, so 80, 100 is a fall of 20 and
    // therefore a spend. AssetDiffPresenter takes them the other way round, old then new.
    AssetDiffPage::show(
        w.root, [&](const AssetDiffAnswer& a) { answer = a; }, 80, 100);
    AssetDiffPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = w.window->findChild<AssetDiffPage*>()) != nullptr; }));
    KitWindow::settle();
    EXPECT_EQ(page->rowValue(s.asset_money_diff_bill_value()), date_utils::formatMoney(-20));
    EXPECT_EQ(page->rowValue(s.str_type()), s.spend());
    EXPECT_EQ(page->presenter().flags(), 3) << "a spend keeps the stored flags";
    // The remark may be edited in a multi-line box or a single line, depending on the row, so the
    // text is read from whichever is there. It gives the old balance before the new one.
    EXPECT_EQ(page->remarkItem()->textBox() ? page->remarkItem()->textBox()->toPlainText()
                                            : page->remarkItem()->lineEdit()->text(),
              s.asset_money_diff_short() + "(" + date_utils::formatMoney(100) + " ~ " + date_utils::formatMoney(80) +
                  ")");
    // An income starts without the budget flag.
    AssetDiffPresenter income(100, 130);
    // From 100 to 130 is a rise, so the type is income, and the flags start at 0 although 3 is
    // stored.
    EXPECT_EQ(income.billType(), 1);
    EXPECT_EQ(income.flags(), 0);
    page->confirmResult(true);
    // Read without waiting: confirming calls the callback at once.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->answered);
    ASSERT_TRUE(answer->params);
    EXPECT_EQ(answer->params->billFlag, 3);

    // Left without an answer: the editor hears nothing to save.
    answer.reset();
    AssetDiffPage::show(
        w.root, [&](const AssetDiffAnswer& a) { answer = a; }, 80, 100);
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = w.window->findChild<AssetDiffPage*>()) != nullptr; }));
    w.nav->popToRoot();
    // Pages removed from the navigator can be waiting for deletion, and the poll carries out those
    // pending deletions itself until the callback has been heard.
    ASSERT_TRUE(testenv::waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return answer.has_value();
    }));
    EXPECT_FALSE(answer->answered);
    // Without a remark the key is left out.
    EXPECT_FALSE((AssetDiffParams{.cateId = 4, .billFlag = 1}.toJson().contains("remark")));
}

TEST_F(SubmitAssetScreens, Pictures) {
    // The cards and the plan are stored before any window opens, and the lambda keeps its own copy
    // of the card for when the picture is taken.
    const Asset edited = card();
    screenshots::shootAll(
        "asset_editor",
        {
            {"new_cash", [](KitWindow& w) { SubmitAssetCommonWidget::show(w.root, {.assetType = screenCashType()}); },
             [](KitWindow& w) { return w.window->findChild<SubmitAssetCommonWidget*>() != nullptr; }},
            {"card", [edited](KitWindow& w) { SubmitAssetCommonWidget::show(w.root, {.editAsset = edited}); },
             [](KitWindow& w) {
                 // Waits for the plan row and not only the page, or the picture could be taken
                 // before the plans have loaded.
                 auto* p = w.window->findChild<SubmitAssetCommonWidget*>();
                 return p && p->rowTitled(S::of().asset_submit_exist_installment());
             }},
            {"pay_date", [](KitWindow& w) { SetCreditPayDateSheet::open(w.root, QStringLiteral("5d"), {}); },
             [](KitWindow& w) { return w.window->findChild<SetCreditPayDateSheet*>() != nullptr; }},
            {"difference", [](KitWindow& w) { AssetDiffPage::show(w.root, {}, 80, 100); },
             [](KitWindow& w) { return w.window->findChild<AssetDiffPage*>() != nullptr; }},
        },
        true);
}

TEST_F(SubmitAssetScreens, AnAccountMadeFromEitherAddActionThenEditedWithADifferenceBill) {
    KV::saveSysBool(HomeStartupLogic::upgradeLogKey(), true);
    // The default book's spend categories as the server keeps them, stored here as a sync would.
    {
        std::lock_guard lock(store().mutex());
        const std::optional<std::string> tree = standin::categoryTreeFor(store(), suid(), -1, false);
        const nlohmann::ordered_json list = standin::categoryList(store(), *tree, 0);
        QList<Category> cats;
        for (const auto& c : list)
            if (std::optional<Category> parsed = Category::fromJson(c)) {
                // The rows are tied to this user and to the default book, -1, here; without that
                // they would not be found as the user's own categories.
                parsed->userid = uid;
                parsed->bookId = -1;
                cats << *parsed;
            }
        // Stops here when nothing could be read, instead of much later, where the difference page
        // would have no category to offer.
        ASSERT_FALSE(cats.isEmpty());
        CategoryDao().saveNewList(uid, cats, 0, true);
    }
    // One way in: the window size, the object name of its add button and a name for the account.
    // The names differ so that the second pass cannot mistake the first pass's account for its
    // own.
    struct Form {
        int w, h;
        const char* action;
        QString name;
    };
    for (const Form& f : {Form{1200, 700, "assetAdd", "Desk wallet"}, Form{390, 800, "homeAssetAdd", "Phone wallet"}}) {
        SCOPED_TRACE(f.action);
        KitWindow w(f.w, f.h);
        QWidget* list = nullptr;
        // The bound only has to tell the two forms apart: 1200 uses the list page by itself, 390
        // goes through the whole home page.
        if (f.w >= 1100) {
            auto* page = new AssetListPage;
            gotoPage(w.root, page);
            list = page;
        } else {
            // The phone frame's own add action on its asset tab.
            auto* home = new HomePage;
            w.nav->setRootPage(home);
            HomePageForMobile* phone = nullptr;
            // The phone frame is built after the home page is set, so the tab can only be chosen
            // once it exists.
            ASSERT_TRUE(testenv::waitUntil([&] { return (phone = home->findChild<HomePageForMobile*>()) != nullptr; }));
            phone->_setCurrentPage(2);
            list = home;
        }
        QWidget* add = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            // Being found is not enough, as a mouse click needs a button that is shown.
            add = w.window->findChild<QWidget*>(f.action);
            return add && add->isVisible();
        }));
        QTest::mouseClick(add, Qt::LeftButton);
        ChooseAssetTypeSheetWidget* types = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            types = w.window->findChild<ChooseAssetTypeSheetWidget*>();
            return clickableTypeCell(types, "Cash") != nullptr;
        }));
        QTest::mouseClick(types->typeCell("Cash"), Qt::LeftButton);
        SubmitAssetCommonWidget* editor = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            editor = w.window->findChild<SubmitAssetCommonWidget*>();
            return editor && editor->isVisible();
        }));
        // The text is set directly here because typing is covered by the keyboard test; this one
        // is about what is stored and sent.
        editor->nameItem()->lineEdit()->setText(f.name);
        editor->balanceItem()->lineEdit()->setText("100");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        const AssetListItem* row = nullptr;
        const bool listed = testenv::waitUntil([&] {
            return (row = listedAccount(list, [&](const AssetListItem& r) { return r.name == f.name; })) != nullptr;
        });
        if (!listed) {
            QStringList rows;
            // The callback notes every name and returns false, so the search never stops early and
            // the failure message can list all the rows shown.
            listedAccount(list, [&](const AssetListItem& r) {
                rows << r.name;
                return false;
            });
            ADD_FAILURE() << "stored " << AssetDao().listAllAssets(uid, -1).size() << " rows "
                          << rows.join(",").toStdString() << " editor " << editor->isVisible();
            // Leaves the test, because row is null here and the next lines read through it.
            return;
        }
        EXPECT_EQ(row->amount, CurrencyHelper::getAssetMoneyFormat(100, std::nullopt));
        // Both are copied out of the row before the edit, as the list is refreshed afterwards and
        // the row pointer should not be relied on beyond that.
        const qint64 id = row->asset->id;
        const Asset asset = *row->asset;

        // Edited to 80 with "Generate": a spend of 20 booked by the server, both balances at 80.
        ASSERT_TRUE(testenv::waitUntil([&] {
            auto* left = w.window->findChild<SubmitAssetCommonWidget*>();
            return !left || !left->isVisible();
        }));
        // Clears away the first editor, so that the search below by type finds the one opened for
        // editing. The check of editMode guards the same point.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        assetDoors().edit(list, asset);
        ASSERT_TRUE(testenv::waitUntil([&] {
            editor = w.window->findChild<SubmitAssetCommonWidget*>();
            return editor && editor->isVisible() && editor->presenter()->state().editMode();
        }));
        // The account was stored with 100, so 80 leaves a difference of -20 and Save leads to the
        // difference page instead of closing straight away.
        editor->balanceItem()->lineEdit()->setText("80");
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        AssetDiffPage* diff = nullptr;
        ASSERT_TRUE(testenv::waitUntil([&] {
            diff = w.window->findChild<AssetDiffPage*>();
            return diff && diff->isVisible();
        }));
        KitWindow::settle();
        auto* generate = diff->findChild<QPushButton*>("assetDiffYes");
        ASSERT_TRUE(generate);
        EXPECT_EQ(generate->text(), S::of().asset_money_diff_yes());
        ASSERT_TRUE(diff->presenter().category()) << "a category to book the difference in";
        QTest::mouseClick(generate, Qt::LeftButton);
        // The server's balance is waited for first, since it changes only after the request has
        // gone through. The message gathers both balances, the state of the pages and the number
        // of submits, to show at which step it stopped.
        EXPECT_TRUE(testenv::waitUntil([&] { return serverMoney(id) == 80; }))
            << localMoney(id) << " " << serverMoney(id) << " editor " << editor->isVisible() << " "
            << editor->presenter()->state().balanceText.toStdString() << " diff "
            << (w.window->findChild<AssetDiffPage*>() ? w.window->findChild<AssetDiffPage*>()->isVisible() : false)
            << " requests " << session->server().arrivedCount("asset/submit");
        // Matches on the id as well as the amount, so that the other pass's account cannot satisfy
        // it.
        ASSERT_TRUE(testenv::waitUntil([&] {
            return listedAccount(list, [&](const AssetListItem& r) {
                return r.asset->id == id && r.amount == CurrencyHelper::getAssetMoneyFormat(80, std::nullopt);
            });
        }));
        EXPECT_DOUBLE_EQ(localMoney(id), 80);
        EXPECT_DOUBLE_EQ(serverMoney(id), 80);
        // Exactly one spend of 20 must exist: none would mean the bill never came back to the
        // device, two that it was booked twice. A balance of 80 alone would not show the
        // difference.
        int spends = 0;
        for (const Bill& b : BillDao().listByAsset(uid, id))
            if (b.type == Bill::Spend && b.money == 20) ++spends;
        EXPECT_EQ(spends, 1);
        w.nav->popToRoot();
        KitWindow::settle();
    }
}

TEST_F(SubmitAssetScreens, TheDifferencePageFallsBackToTheDefaultBookAndLeavesOutSwitchedOffFlags) {
    const S& s = S::of();
    // Builds a top-level category of type 0 for a given book. The user is always the current one,
    // so only the book decides whether a category can be used.
    auto category = [&](qint64 id, const QString& name, qint64 book) {
        Category c(name, 0);
        c.id = id;
        c.userid = uid;
        c.bookId = book;
        c.editable = 0;
        return c;
    };
    CategoryDao().saveNewList(uid, {category(501, "Food", -1)}, 0, true);
    CategoryDao().saveNewList(uid, {category(777, "Gone", 77)}, 0, false);
    // The last category belongs to a book this user no longer has.
    KV::saveUserInt(AssetDiffPresenter::lastCategoryKey(0), 777);
    // Old balance first, so this is a spend, and the last category is looked up under the key for
    // type 0. It points to 777 in book 77, which cannot be opened, so the presenter must settle on
    // 501 in book -1 and not keep a category without its book.
    AssetDiffPresenter p(100, 80);
    p.loadInitData();
    ASSERT_TRUE(p.category());
    EXPECT_EQ(p.category()->id, 501);
    EXPECT_EQ(p.book().bookid, -1);

    KitWindow w(390, 800);
    AssetDiffPage::show(w.root, {}, 80, 100);
    AssetDiffPage* page = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (page = w.window->findChild<AssetDiffPage*>()) != nullptr; }));
    KitWindow::settle();
    // First seen with the marks on, so that the missing row further down is due to the switch and
    // not to a row that never shows.
    EXPECT_TRUE(page->hasRow(s.bill_flag_title()));
    w.nav->popToRoot();
    KitWindow::settle();
    // The page is closed before the switch changes, and a new one is opened to read it.
    UserApiConfigs::updateUserSwitch("billflag", 0);
    std::optional<AssetDiffAnswer> answer;
    AssetDiffPage::show(
        w.root, [&](const AssetDiffAnswer& a) { answer = a; }, 80, 100);
    // The first page may still be a child of the window while it waits for deletion, so all are
    // searched and only a visible one is taken. The pointer is cleared on each poll so that no
    // earlier find is carried over.
    ASSERT_TRUE(testenv::waitUntil([&] {
        page = nullptr;
        for (AssetDiffPage* p : w.window->findChildren<AssetDiffPage*>())
            if (p->isVisible()) page = p;
        return page != nullptr;
    }));
    KitWindow::settle();
    EXPECT_FALSE(page->hasRow(s.bill_flag_title())) << "no Bill Mark row with the marks off";

    // "Do not generate" asks first; confirming answers without a bill.
    QTest::mouseClick(page->findChild<QPushButton*>("assetDiffNo"), Qt::LeftButton);
    QPushButton* confirm = nullptr;
    // The confirmation button has no object name to go by and is recognised by its text.
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (QPushButton* b : w.window->findChildren<QPushButton*>())
            if (b->text() == s.asset_money_diff_not_confirm_button() && b->isVisible()) confirm = b;
        return confirm != nullptr;
    }));
    EXPECT_FALSE(answer) << "nothing decided before the confirmation";
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(testenv::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->answered);
    // Answered, but with no params: the new balance is to be kept without a bill, unlike leaving
    // the page, where answered is false.
    EXPECT_FALSE(answer->params);
}

TEST_F(SubmitAssetScreens, ACardWhoseLimitOthersShareOnlyHearsGotIt) {
    // Must run before the editor is made, as it stores card 1, which is then read back by id. Card
    // 1 lends its limit to card 2, so it may not borrow one itself.
    const Asset second = card();
    KitWindow w(1200, 700);
    auto* edit = new SubmitAssetCommonWidget({.editAsset = *AssetDao().findById(1)});
    gotoPage(w.root, edit);
    // Whether others use the limit is found out after the page opens; asking for a shared card
    // before that would take the ordinary path.
    ASSERT_TRUE(testenv::waitUntil([&] { return edit->presenter()->state().limitSharedByOthers; }));
    edit->chooseSharedCard();
    QPushButton* gotIt = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        for (QPushButton* b : w.window->findChildren<QPushButton*>())
            if (b->text() == S::of().common_i_see() && b->isVisible()) gotIt = b;
        return gotIt != nullptr;
    }));
    KitWindow::settle();
    EXPECT_FALSE(w.window->findChild<ChooseAssetSheetWidget*>()) << "no card picker";
    QTest::mouseClick(gotIt, Qt::LeftButton);
    KitWindow::settle();
    EXPECT_FALSE(w.window->findChild<ChooseAssetSheetWidget*>());
    EXPECT_EQ(second.creditInfo->shareid, 1);
}

TEST_F(SubmitAssetScreens, TheCurrencyTipsOfferTheSettingsPageOnlyWhenThereIsOne) {
    const S& s = S::of();
    // Emptied by hand, so the tips are seen without a settings page whatever install() has set up.
    assetDoors().settings = {};
    KitWindow w(390, 800);
    auto* edit = new SubmitAssetCommonWidget({.assetType = screenCashType()});
    gotoPage(w.root, edit);
    // Collects the texts of the visible buttons that carry a tipsRole property, which leaves out
    // the editor's own buttons such as Save.
    auto tipsButtons = [&] {
        QStringList texts;
        for (QPushButton* b : w.window->findChildren<QPushButton*>())
            if (b->isVisible() && b->property("tipsRole").isValid()) texts << b->text();
        return texts;
    };
    edit->chooseCurrency();
    ASSERT_TRUE(testenv::waitUntil([&] { return !tipsButtons().isEmpty(); }));
    EXPECT_EQ(tipsButtons(), QStringList{s.common_cancel()}) << "no settings page yet";
    // The first editor and its tips have to be gone before the second round, or their Cancel
    // button could be counted again.
    w.nav->popToRoot();
    KitWindow::settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    int opened = 0;
    // Counts in place of opening a page. It refers to a local of this test, and TearDown puts the
    // former doors back.
    assetDoors().settings = [&](QWidget*) { ++opened; };
    edit = new SubmitAssetCommonWidget({.assetType = screenCashType()});
    gotoPage(w.root, edit);
    edit->chooseCurrency();
    ASSERT_TRUE(testenv::waitUntil([&] { return tipsButtons().size() == 2; }));
    EXPECT_TRUE(tipsButtons().contains(s.asset_currency_open_confirm()));
    EXPECT_TRUE(tipsButtons().contains(s.common_cancel()));
    for (QPushButton* b : w.window->findChildren<QPushButton*>())
        if (b->isVisible() && b->property("tipsRole") == "confirm") QTest::mouseClick(b, Qt::LeftButton);
    // Exactly one call: the confirm button opens the settings once, and the tips must then close
    // by themselves.
    EXPECT_EQ(opened, 1);
    KitWindow::settle();
    EXPECT_TRUE(tipsButtons().isEmpty()) << "the tips closed";
}
