// The account picker: its order with groups, the grid and its sections, the display mode asked
// once and kept, multi-select, "Add", and its pictures.
#include "asset_list_fixture.h"

#include "database/asset_group_dao.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "support/screen_shots.h"
#include "ui/asset/asset_screens.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/asset/submit/submit_asset_page.h"
#include "ui/kit_fixture.h"
#include "ui/parts/asset/asset_grid_widget.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/parts/asset/choose_asset_sheet_widget.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_process_button.h"
#include "utils/kv.h"
#include "utils/time_gates.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace choose_asset_sheet_test_impl {

// Tests the account picker on two levels: ChooseAssetSheetLogic on plain lists, and the sheet
// itself in a window with accounts stored on the device. The logic turns accounts, a filter and
// groups into rows with filterList, and gridSections then cuts those rows into the sections of the
// grid. The sheet tests store accounts and often a display mode first, because the sheet reads the
// mode as it opens and asks for one if none is kept. Balance, sort value and stype are derived
// from an account's id and type, so id 2 as a card has 20, sort 2 and stype 21.
Asset pickerAccount(const QString& uid, qint64 id, const QString& name, int type, std::optional<QString> group = {},
                    int status = Asset::Shown) {
    Asset a(uid);
    a.id = id;
    a.name = name;
    a.type = type;
    a.stype = type * 10 + 1;
    a.money = double(id) * 10;
    a.sort = int(id);
    a.groupId = std::move(group);
    a.status = status;
    if (type == Asset::Credit) a.creditInfo = CreditInfo();
    return a;
}

// The tests on plain lists leave the user empty; groups that are stored pass the fixture's uid so
// that they belong to the same user as the accounts.
AssetGroup pickerGroup(const QString& id, const QString& name, int sort, const QString& uid = {}) {
    AssetGroup g;
    g.userid = uid;
    g.id = id;
    g.name = name;
    g.sort = sort;
    return g;
}

// Rows that stand for no account are written in angle brackets, so they can't be mistaken for an
// account's name, and asset is read only for the other rows.
QStringList namesOf(const QList<ChooseAssetItem>& rows) {
    QStringList out;
    for (const ChooseAssetItem& r : rows)
        out << (r.kind == ChooseAssetItem::Empty  ? QStringLiteral("<empty>")
                : r.kind == ChooseAssetItem::None ? QStringLiteral("<none>")
                                                  : r.asset->name);
    return out;
}

// A custom group is written with its title and a colon, a run of one type with its names alone:
// "Family:Home card,Kids" against "Visa". The expected lists can so tell the two kinds of section
// apart.
QStringList sectionsOf(const QList<ChooseAssetGridSection>& sections) {
    QStringList out;
    for (const ChooseAssetGridSection& s : sections) {
        if (s.kind != ChooseAssetItem::Account) {
            out << (s.kind == ChooseAssetItem::Empty ? QStringLiteral("<empty>") : QStringLiteral("<none>"));
            continue;
        }
        QStringList names;
        for (const Asset& a : s.assets)
            names << a.name;
        out << (s.isCustomGroup ? s.title + ":" : QString()) + names.join(",");
    }
    return out;
}

} // namespace choose_asset_sheet_test_impl

using namespace choose_asset_sheet_test_impl;

TEST(AccountPickerRows, GroupsComeFirstThenTypesAndTheFiltersApply) {
    const QString u = QStringLiteral("u1");
    // The ids run against the sort values, g2 before g1, so an order taken from the ids would
    // fail. No account belongs to g3, and it must leave no trace in the rows or the grid.
    const QList<AssetGroup> groups = {pickerGroup("g2", "Family", 1), pickerGroup("g1", "Travel", 2),
                                      pickerGroup("g3", "Empty", 3)};
    const QList<Asset> accounts = {
        pickerAccount(u, 1, "Wallet", Asset::Cash),
        pickerAccount(u, 2, "Visa", Asset::Credit),
        pickerAccount(u, 3, "Passport money", Asset::Cash, QStringLiteral("g1")),
        pickerAccount(u, 4, "Home card", Asset::Credit, QStringLiteral("g2")),
        pickerAccount(u, 5, "Stocks", Asset::Invest),
        pickerAccount(u, 6, "Old", Asset::Cash, std::nullopt, Asset::Hidden),
        pickerAccount(u, 7, "Loan", Asset::DebtLoan),
        pickerAccount(u, 8, "Lost group", Asset::Recharge, QStringLiteral("gone")),
        pickerAccount(u, 9, "Kids", Asset::Cash, QStringLiteral("g2")),
    };
    const QList<ChooseAssetItem> shown = ChooseAssetSheetLogic::filterList(accounts, {.canChooseNull = true}, groups);
    EXPECT_EQ(namesOf(shown),
              (QStringList{"<none>", "Home card", "Kids", "Passport money", "Visa", "Wallet", "Lost group", "Stocks"}))
        << "groups in their order, then cards first and the rest by type; an unknown group by its type";
    // Without the "No Account" row the three grouped accounts take indexes 0 to 2, so mid(3, 4)
    // holds the ungrouped shown ones.
    EXPECT_EQ(namesOf(ChooseAssetSheetLogic::filterList(accounts, {.assetStatus = -1}, groups)).mid(3, 4),
              (QStringList{"Visa", "Wallet", "Lost group", "Stocks"}))
        << "shown accounts before the others";
    EXPECT_TRUE(namesOf(ChooseAssetSheetLogic::filterList(accounts, {.assetStatus = -1}, groups)).contains("Old"));

    // The grid: the marker, each group holding a listed account, then runs of one type.
    EXPECT_EQ(sectionsOf(ChooseAssetSheetLogic::gridSections(shown, groups)),
              (QStringList{"<none>", "Family:Home card,Kids", "Travel:Passport money", "Visa", "Wallet", "Lost group",
                           "Stocks"}));
    // A group whose accounts are all filtered out has no section.
    const QList<ChooseAssetItem> cards =
        ChooseAssetSheetLogic::filterList(accounts, {.assetType = Asset::Credit, .excludeIds = {4}}, groups);
    EXPECT_EQ(namesOf(cards), QStringList{"Visa"});
    EXPECT_EQ(sectionsOf(ChooseAssetSheetLogic::gridSections(cards, groups)), QStringList{"Visa"});

    // No account at all: only the empty row, even with "No Account" asked for.
    const QList<ChooseAssetItem> none = ChooseAssetSheetLogic::filterList({}, {.canChooseNull = true}, groups);
    EXPECT_EQ(namesOf(none), QStringList{"<empty>"});
    EXPECT_EQ(sectionsOf(ChooseAssetSheetLogic::gridSections(none, groups)), QStringList{"<empty>"});
}

TEST(AccountPickerRows, GridColumnsAndTheModeToggle) {
    // The widths sit on both sides of each step: four columns up to 375, five from 376, eight from
    // 500. At 1100 the number falls back to five, so it doesn't simply grow with the width.
    const std::pair<int, int> widths[] = {{320, 4}, {375, 4}, {376, 5}, {499, 5}, {500, 8}, {1099, 8}, {1100, 5}};
    for (const auto& [width, columns] : widths)
        EXPECT_EQ(ChooseAssetSheetLogic::gridColumns(width), columns) << width;
    EXPECT_EQ(ChooseAssetSheetLogic::switchedMode(ChooseAssetSheetLogic::kGrid), ChooseAssetSheetLogic::kList);
    EXPECT_EQ(ChooseAssetSheetLogic::switchedMode(ChooseAssetSheetLogic::kList), ChooseAssetSheetLogic::kGrid);
    // A value that is neither mode switches to the grid, so a stray stored number still leads to a
    // valid mode.
    EXPECT_EQ(ChooseAssetSheetLogic::switchedMode(7), ChooseAssetSheetLogic::kGrid);
}

// Keeps a copy of the asset doors for the length of a test. They are shared by the whole process,
// so a door that a test changes would otherwise still be changed in the next one.
class AccountPicker : public AssetListTest {
protected:
    void SetUp() override {
        AssetListTest::SetUp();
        saved = assetDoors();
    }
    void TearDown() override {
        // The doors go back before the base class tears down, the reverse of the order in SetUp.
        assetDoors() = saved;
        AssetListTest::TearDown();
    }
    // Accounts in two groups and two ungrouped ones, all stored on this device.
    void storeAccounts() {
        AssetGroupDao().saveGroups(uid, {pickerGroup("g1", "Family", 1, uid), pickerGroup("g2", "Travel", 2, uid)});
        for (const Asset& a :
             {pickerAccount(uid, 1, "Wallet", Asset::Cash), pickerAccount(uid, 2, "Visa", Asset::Credit),
              pickerAccount(uid, 3, "Home card", Asset::Credit, QStringLiteral("g1")),
              pickerAccount(uid, 4, "Kids", Asset::Cash, QStringLiteral("g1")),
              pickerAccount(uid, 5, "Tickets", Asset::Recharge, QStringLiteral("g2"))})
            AssetDao().insertOrReplace(a);
        // Marks the accounts as just fetched, so the sheet can show the stored ones without asking
        // the server.
        gateStamp(gates::assets);
    }
    // Opens a picker and returns it once it is usable. The waits use EXPECT because an ASSERT
    // can't be used in a function that returns a value; the result may therefore be null, and
    // callers check it.
    ChooseAssetSheetWidget* open(KitWindow& w, ChooseAssetSheetWidget::Options o) {
        // Deletes the widgets that an earlier closing has only scheduled for deletion, so the
        // search below doesn't come upon an old sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        openSheet(w.root, [o] { return new ChooseAssetSheetWidget(o); });
        ChooseAssetSheetWidget* sheet = nullptr;
        EXPECT_TRUE(testenv::waitUntil([&] {
            // Cleared on each turn, or a pointer found in an earlier turn would be kept after its
            // sheet is hidden or gone.
            sheet = nullptr;
            for (ChooseAssetSheetWidget* s : w.window->findChildren<ChooseAssetSheetWidget*>())
                if (s->isVisible()) sheet = s;
            // A sheet without a mode is still asking for one and counts as ready; one with a mode
            // has to finish loading first.
            return sheet && (!sheet->mode() || !sheet->loading());
        }));
        KitWindow::settle();
        return sheet;
    }
    // The rows without the sheet's bottom spacer.
    static QList<QWidget*> rows(ChooseAssetSheetWidget* sheet) {
        // Leaving the spacer out lets tests count rows exactly, such as one row for an empty list.
        QList<QWidget*> out;
        for (QWidget* r : sheet->rowWidgets())
            if (r->objectName() != "safeAreaSpacer") out << r;
        return out;
    }
    static QStringList rowNames(ChooseAssetSheetWidget* sheet) {
        QStringList out;
        for (QWidget* r : rows(sheet))
            out << r->accessibleName();
        return out;
    }
    AssetDoors saved;
};

TEST_F(AccountPicker, TheFirstOpeningAsksForTheModeAndLaterOnesKeepIt) {
    storeAccounts();
    KitWindow w(390, 800);
    std::optional<Asset> picked;
    // The callback stores the choice in picked by reference, and the same options serve both
    // openings.
    auto options = ChooseAssetSheetWidget::Options{.onChoose = [&](const std::optional<Asset>& a) { picked = a; }};
    ChooseAssetSheetWidget* sheet = open(w, options);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->mode());
    ASSERT_TRUE(sheet->modeChoice());
    EXPECT_TRUE(sheet->modeChoice()->isVisible());
    EXPECT_FALSE(sheet->loadingView()->isVisible()) << "no spinner while asking";
    EXPECT_FALSE(sheet->emptyView()->isVisible()) << "no empty hint while asking";
    EXPECT_TRUE(sheet->titleActions().isEmpty()) << "no toggle and no Add yet";

    // By keyboard: an arrow from the sheet reaches the first option, Enter takes it.
    QWidget* gridOption = sheet->findChild<QWidget*>("chooseAssetModeGrid");
    ASSERT_TRUE(gridOption);
    QTest::keyClick(sheet, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), gridOption);
    QTest::keyClick(gridOption, Qt::Key_Return);
    // The mode is stored as soon as the option is taken, before the grid has loaded.
    EXPECT_EQ(KV::getUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey)), 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return sheet->grid() && sheet->grid()->isVisible() && !sheet->loading(); }));
    // Only custom groups have titles. Visa and Wallet are in no group, so their sections add none.
    EXPECT_EQ(sheet->grid()->sectionTitles(), (QStringList{"Family", "Travel"}));
    EXPECT_EQ(sheet->titleActions().size(), 2) << "the toggle and Add";
    AssetGridItemWidget* visa = nullptr;
    for (AssetGridItemWidget* c : sheet->grid()->cells())
        if (c->accessibleName() == "Visa") visa = c;
    ASSERT_TRUE(visa);
    // Visa has id 2, and the builder sets the balance to ten times the id, hence 20.
    EXPECT_EQ(visa->amountText(), CurrencyHelper::getAssetMoneyFormat(20, std::nullopt));
    QTest::mouseClick(visa, Qt::LeftButton);
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, 2);
    closeSheetOf(sheet);
    KitWindow::settle();

    // Opened again: the grid at once; the toggle turns it into the list and keeps that.
    sheet = open(w, options);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->mode(), 1);
    ASSERT_TRUE(testenv::waitUntil([&] { return sheet->grid() && sheet->grid()->isVisible(); }));
    sheet->switchShowMode();
    // The switch doesn't finish at once: the grid has to go and all five accounts have to appear
    // as rows before the names are read.
    ASSERT_TRUE(testenv::waitUntil([&] { return !sheet->grid() && rowNames(sheet).size() == 5; }));
    // The groups' accounts in the order read, then the rest, cards first.
    const QStringList names = rowNames(sheet);
    // Compared as a set because the order of the two accounts inside Family is not fixed here;
    // only their place before the others is.
    EXPECT_EQ(QSet<QString>(names.begin(), names.begin() + 2), (QSet<QString>{"Home card", "Kids"}));
    EXPECT_EQ(names.mid(2), (QStringList{"Tickets", "Visa", "Wallet"}));
    EXPECT_EQ(KV::getUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey)), 2);
    // value(0) gives a null pointer for an empty list, so a missing row makes this check fail
    // instead of crashing the test.
    EXPECT_TRUE(qobject_cast<AssetRowWidget*>(rows(sheet).value(0))) << "the asset list's own rows";
}

TEST_F(AccountPicker, MultiSelectIsAlwaysAListAndTapsOnlyToggle) {
    storeAccounts();
    // The grid is stored on purpose: the list seen below can then only come from multi-select,
    // which overrides the kept mode.
    KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), ChooseAssetSheetLogic::kGrid);
    KitWindow w(1200, 700);
    int choices = 0;
    QList<Asset> selected;
    ChooseAssetSheetWidget* sheet = open(w, {.onChoose = [&](const std::optional<Asset>&) { ++choices; },
                                             .filter = {.assetStatus = -1},
                                             .multiple = true,
                                             .multipleSelects = {1},
                                             .onMultipleSelected = [&](const QList<Asset>& l) { selected = l; }});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->mode(), 2);
    EXPECT_FALSE(sheet->grid());
    EXPECT_FALSE(sheet->modeChoice());
    EXPECT_TRUE(sheet->titleActions().isEmpty());
    QWidget* visa = nullptr;
    for (QWidget* r : rows(sheet))
        if (r->accessibleName() == "Visa") visa = r;
    ASSERT_TRUE(visa);
    QTest::mouseClick(visa, Qt::LeftButton);
    EXPECT_EQ(choices, 0);
    // Wallet was selected from the start through its id 1, and the tap adds Visa to it. The
    // callback gets the whole selection, not just the account tapped.
    ASSERT_EQ(selected.size(), 2);
    // The check marks are searched for anew on each turn, since the rows may be redrawn after the
    // tap.
    EXPECT_TRUE(testenv::waitUntil([&] { return sheet->findChildren<QWidget*>("assetChecked").size() == 2; }));
}

TEST_F(AccountPicker, EmptyListsShowTheEmptyRowOrTheGivenHint) {
    // With a mode already stored, the sheet goes straight to its list and doesn't ask first.
    KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), ChooseAssetSheetLogic::kList);
    KitWindow w(390, 800);
    // No account here nor on the server: the empty row alone, no "No Account".
    ChooseAssetSheetWidget* sheet = open(w, {.filter = {.canChooseNull = true}});
    ASSERT_TRUE(sheet);
    ASSERT_EQ(rows(sheet).size(), 1);
    EXPECT_EQ(rows(sheet)[0]->objectName(), "chooseAssetEmpty");
    EXPECT_TRUE(rows(sheet)[0]->findChild<AssetPictureView*>());
    closeSheetOf(sheet);
    KitWindow::settle();

    // Cards asked for and none there: the caller's hint.
    storeAccounts();
    // Ids 2 and 3 are the only cards. The other three accounts stay, so it is the filter that
    // leaves the list empty.
    AssetDao().deleteByIds({2, 3});
    const QString hint = S::of().no_credit_asset_hint();
    sheet = open(w, {.title = S::of().choose_asset_for_credit(), .filter = {.assetType = 2}, .emptyHint = hint});
    ASSERT_TRUE(sheet);
    // With a hint given, the hint view takes the place of the empty row, so no row is left at all.
    EXPECT_TRUE(rows(sheet).isEmpty());
    EXPECT_TRUE(sheet->emptyView()->isVisible());
    auto* hintLabel = sheet->emptyView()->findChild<QLabel*>("emptyHint");
    ASSERT_TRUE(hintLabel);
    EXPECT_EQ(hintLabel->text(), hint);
    // The grid form shows the same.
    sheet->switchShowMode();
    KitWindow::settle();
    // Without accounts no grid is built, even in grid mode, and the hint stays where it was.
    EXPECT_FALSE(sheet->grid());
    EXPECT_TRUE(sheet->emptyView()->isVisible());
}

TEST_F(AccountPicker, AnAccountMadeThroughAddIsListedAtOnce) {
    KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), ChooseAssetSheetLogic::kList);
    KitWindow w(1200, 700);
    ChooseAssetSheetWidget* sheet = open(w, {});
    ASSERT_TRUE(sheet);
    ASSERT_EQ(rows(sheet).size(), 1) << "the empty row";
    // Its tap is "Add": the type picker, then the editor of a cash account.
    QTest::mouseClick(rows(sheet)[0], Qt::LeftButton);
    ChooseAssetTypeSheetWidget* types = nullptr;
    // The type sheet opens and fills after the tap, so the test waits until the Cash cell can be
    // clicked, not just until the sheet exists.
    ASSERT_TRUE(testenv::waitUntil([&] {
        types = w.window->findChild<ChooseAssetTypeSheetWidget*>();
        return clickableTypeCell(types, "Cash") != nullptr;
    }));
    EXPECT_FALSE(types->installmentRow()) << "no installment entry from the picker";
    QTest::mouseClick(types->typeCell("Cash"), Qt::LeftButton);
    SubmitAssetCommonWidget* editor = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        editor = w.window->findChild<SubmitAssetCommonWidget*>();
        return editor && editor->isVisible();
    }));
    editor->nameItem()->lineEdit()->setText("Pocket");
    editor->balanceItem()->lineEdit()->setText("12");
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // The picker has stayed open under the editor, so the pointer from the start is still good and
    // its rows must change without a new opening.
    ASSERT_TRUE(testenv::waitUntil([&] { return rowNames(sheet).contains("Pocket"); }));
    // The exact comparison also proves that the empty row has gone now that there is an account.
    EXPECT_EQ(rowNames(sheet), QStringList{"Pocket"});
}

TEST_F(AccountPicker, Pictures) {
    AssetGroupDao().saveGroups(uid, {pickerGroup("g1", "Family", 1, uid)});
    // Not the accounts of storeAccounts: one name is long, to show how a cell and a row deal with
    // it, and Tickets is left without a group.
    for (const Asset& a :
         {pickerAccount(uid, 1, "Wallet", Asset::Cash), pickerAccount(uid, 2, "Visa", Asset::Credit),
          pickerAccount(uid, 3, "Home card with a long name", Asset::Credit, QStringLiteral("g1")),
          pickerAccount(uid, 4, "Kids", Asset::Cash, QStringLiteral("g1")),
          pickerAccount(uid, 5, "Tickets", Asset::Recharge), pickerAccount(uid, 6, "Stocks", Asset::Invest)})
        AssetDao().insertOrReplace(a);
    gateStamp(gates::assets);
    auto shown = [](KitWindow& w) {
        auto* s = w.window->findChild<ChooseAssetSheetWidget*>();
        return s && s->isVisible() && !s->loading();
    };
    screenshots::shootAll(
        "account_picker",
        {
            {"mode_choice",
             [](KitWindow& w) {
                 // The kept mode is removed, since the sheet asks for one only when none is
                 // stored.
                 KV::removeUser(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey));
                 openSheet(w.root, [] { return new ChooseAssetSheetWidget({}); });
             },
             [](KitWindow& w) {
                 auto* s = w.window->findChild<ChooseAssetSheetWidget*>();
                 return s && s->modeChoice() && s->modeChoice()->isVisible();
             }},
            {"grid",
             [](KitWindow& w) {
                 // The mode has to be stored before the sheet is made. Each picture sets its own,
                 // so none depends on what the one before it left.
                 KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), ChooseAssetSheetLogic::kGrid);
                 openSheet(w.root, [] { return new ChooseAssetSheetWidget({.filter = {.canChooseNull = true}}); });
             },
             [shown](KitWindow& w) {
                 auto* s = w.window->findChild<ChooseAssetSheetWidget*>();
                 // shown comes first because it includes the null test; when it holds, the lookup
                 // has found a sheet and s can be used.
                 return shown(w) && s->grid();
             }},
            {"list",
             [](KitWindow& w) {
                 KV::saveUserInt(QString::fromLatin1(ChooseAssetSheetLogic::kModeKey), ChooseAssetSheetLogic::kList);
                 openSheet(w.root, [] { return new ChooseAssetSheetWidget({}); });
             },
             shown},
        },
        true);
}
