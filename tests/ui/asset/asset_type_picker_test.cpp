// The type and bank pickers of a new account: the catalogue's groups, when the server is asked,
// bank and coin types, and the bank search.
#include "asset_list_fixture.h"

#include "database/asset_type_dao.h"
#include "database/bank_dao.h"
#include "generated/s.h"
#include "support/screen_shots.h"
#include "ui/asset/assettype/choose_asset_type_sheet.h"
#include "ui/kit_fixture.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/time_gates.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

namespace asset_type_picker_test_impl {

// Checks the rules that turn a flat catalogue into groups, then drives the type and bank sheets in
// a real window. The rule test needs no window and works on wrappers built by hand. The sheet
// tests set the stored rows and the time gates before opening, because these decide whether the
// server is asked, and then count the requests that arrived. Sheets load asynchronously, so a test
// waits for the rows it needs before it sends keys, and a choice comes back through the callback
// given to show.
AssetTypeWrapper heading(const QString& name) {
    AssetTypeWrapper w;
    w.name = name;
    return w;
}

// The wrapper's type is what tells an entry from a heading; the name can't, as the catalogue below
// has both a heading and an entry called Cash.
AssetTypeWrapper entry(const QString& name, int type, int stype) {
    AssetType t;
    t.name = name;
    t.type = type;
    t.stype = stype;
    AssetTypeWrapper w;
    w.name = name;
    w.type = t;
    return w;
}

// Counts the rows instead of looking for one, so that a second feedback row left over from a
// rebuild would show.
int feedbackRows(AbsListSheetBase* sheet) {
    int n = 0;
    for (QWidget* w : sheet->rowWidgets())
        if (w->objectName() == "bankFeedbackRow") ++n;
    return n;
}

// Keeps the order on screen and skips the feedback row, so a result can be compared with an exact
// list.
QStringList bankNames(AbsListSheetBase* sheet) {
    QStringList out;
    for (QWidget* w : sheet->rowWidgets())
        if (w->objectName() == "bankRow") out << w->accessibleName();
    return out;
}

} // namespace asset_type_picker_test_impl

using namespace asset_type_picker_test_impl;

TEST(AssetTypePickerRules, GroupsColumnsAndBankTypes) {
    const QList<asset_type_picker::Group> rows = asset_type_picker::rowsOf(
        {entry("Orphan", 1, 11), heading("Cash"), entry("Cash", 1, 11), heading("Credit"), entry("Card", 2, 21)});
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].name.isEmpty() && rows[0].types.isEmpty()) << "the leading installment row";
    EXPECT_EQ(rows[1].name, "Cash");
    ASSERT_EQ(rows[1].types.size(), 1) << "a type before the first heading is not shown";
    EXPECT_EQ(rows[1].types[0].name, "Cash");

    // An empty catalogue needs the server whatever the second argument says; with groups present,
    // that argument alone decides, as the next two checks show.
    EXPECT_TRUE(asset_type_picker::needsServer(asset_type_picker::rowsOf({}), false)) << "no group stored";
    EXPECT_FALSE(asset_type_picker::needsServer(rows, false));
    EXPECT_TRUE(asset_type_picker::needsServer(rows, true));
    EXPECT_EQ(asset_type_picker::columns(true), 5);
    EXPECT_EQ(asset_type_picker::columns(false), 4);
    for (int stype : {12, 21, 46})
        EXPECT_TRUE(asset_type_picker::needsBankOrCoin(stype)) << stype;
    EXPECT_FALSE(asset_type_picker::needsBankOrCoin(11));
    // The kind returned is the value the bank sheet takes as its kind option: "coin" lists coins
    // and the empty string lists banks.
    EXPECT_EQ(asset_type_picker::bankKindOf(46), "coin");
    EXPECT_EQ(asset_type_picker::bankKindOf(12), "");
}

class AssetTypePicker : public AssetListTest {};

TEST_F(AssetTypePicker, AnEmptyCatalogueAsksTheServerAndABankTypeAsksForTheBank) {
    // The gate was stamped a moment ago, yet an empty table still asks.
    gateStamp(gates::assetTypes);
    KitWindow w(390, 800);
    std::optional<AssetType> picked;
    std::optional<Bank> pickedBank;
    // Counts the calls, since the optionals alone would not reveal a callback that ran twice.
    int picks = 0;
    ChooseAssetTypeSheetWidget::show(w.root, [&](const AssetType& t, const std::optional<Bank>& b) {
        ++picks;
        picked = t;
        pickedBank = b;
    });
    ChooseAssetTypeSheetWidget* sheet = nullptr;
    // The sheet is looked up again on each turn because it may not exist yet, and the null test
    // has to come before the calls on it.
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<ChooseAssetTypeSheetWidget*>();
        return sheet && !sheet->loading() && sheet->typeCell("Debit Card");
    }));
    EXPECT_EQ(session->server().arrivedCount("asset/typelist"), 1);
    EXPECT_GT(AssetTypeDao().listAll().size(), 2) << "the catalogue is stored";
    EXPECT_FALSE(sheet->installmentRow()) << "not asked for";

    // A bank card: the bank picker, then both close with the type and the bank.
    QPointer<ChooseAssetTypeSheetWidget> alive(sheet);
    QWidget* debit = sheet->typeCell("Debit Card");
    debit->setFocus();
    QTest::keyClick(debit, Qt::Key_Return);
    ChooseBankSheetWidget* banks = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] {
        banks = w.window->findChild<ChooseBankSheetWidget*>();
        return banks && !banks->loading() && bankNames(banks).contains("HSBC");
    }));
    EXPECT_FALSE(bankNames(banks).contains("Bitcoin")) << "coins are another kind";
    EXPECT_EQ(feedbackRows(banks), 1);
    QWidget* hsbc = nullptr;
    for (QWidget* r : banks->rowWidgets())
        if (r->accessibleName() == "HSBC") hsbc = r;
    // The wait above has already seen an HSBC row, so the loop has found one and the key goes to a
    // real widget.
    QTest::keyClick(hsbc, Qt::Key_Space);
    EXPECT_TRUE(testenv::waitUntil([&] {
        auto* bank = w.window->findChild<ChooseBankSheetWidget*>();
        return (!alive || !alive->isVisible()) && (!bank || !bank->isVisible());
    }));
    ASSERT_EQ(picks, 1);
    EXPECT_EQ(picked->stype, 12);
    ASSERT_TRUE(pickedBank);
    EXPECT_EQ(pickedBank->name, "HSBC");

    // Cash needs no bank: one tap closes the picker with it.
    ChooseAssetTypeSheetWidget::show(w.root, [&](const AssetType& t, const std::optional<Bank>& b) {
        ++picks;
        picked = t;
        pickedBank = b;
    });
    ASSERT_TRUE(testenv::waitUntil([&] {
        sheet = w.window->findChild<ChooseAssetTypeSheetWidget*>();
        return sheet && !sheet->loading() && sheet->typeCell("Cash");
    }));
    EXPECT_EQ(session->server().arrivedCount("asset/typelist"), 1) << "stored and within its gate";
    sheet->typeCell("Cash")->setFocus();
    QTest::keyClick(sheet->typeCell("Cash"), Qt::Key_Space);
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(picked->stype, 11);
    // The callback overwrites pickedBank even when there is no bank, so HSBC from the first choice
    // is gone.
    EXPECT_FALSE(pickedBank);
}

TEST_F(AssetTypePicker, TheBankSearchRunsOnceForQuickTypingAndKeepsOneFeedbackRow) {
    // Two banks and one coin: an empty type marks a bank. The word "as" occurs only in "Bank of
    // Asia", and not at its start, so finding it needs a match inside the name.
    BankDao().saveAll({*Bank::fromJson({{"name", "HSBC"}, {"name2", "Hongkong"}, {"type", ""}}),
                       *Bank::fromJson({{"name", "Bank of Asia"}, {"type", ""}}),
                       *Bank::fromJson({{"name", "Bitcoin"}, {"name2", "BTC"}, {"type", "coin"}})});
    gateStamp(gates::banks);
    KitWindow w(390, 800);
    auto* coins = new ChooseBankSheetWidget({.title = "Coins", .kind = "coin"});
    // The sheet is made before it is opened, so the test holds its pointer and has no need to
    // search the window.
    openSheet(w.root, [coins] { return coins; });
    ASSERT_TRUE(testenv::waitUntil([&] { return !coins->loading() && bankNames(coins) == QStringList{"Bitcoin"}; }));
    EXPECT_EQ(session->server().arrivedCount("asset/banklist"), 0) << "within its gate";
    QLineEdit* edit = coins->searchField()->edit();
    edit->setFocus();
    QTest::keyClicks(edit, "as");
    ASSERT_TRUE(testenv::waitUntil([&] { return coins->searchesRun() >= 1; }));
    // A second search started by the other letter would arrive late. Settling gives it time to be
    // counted before the check for exactly one.
    KitWindow::settle();
    EXPECT_EQ(coins->searchesRun(), 1) << "typed quickly, searched once";
    EXPECT_EQ(bankNames(coins), QStringList{"Bank of Asia"}) << "the search covers banks too";
    EXPECT_EQ(feedbackRows(coins), 1);

    // Emptied again and again: the whole list and still one feedback row.
    for (int i = 0; i < 3; ++i) {
        // The count keeps growing, so it is read afresh on each turn. Waiting between clearing and
        // typing keeps the two changes from merging into one search; each turn therefore adds at
        // least two.
        const int before = coins->searchesRun();
        edit->clear();
        ASSERT_TRUE(testenv::waitUntil([&] { return coins->searchesRun() > before; }));
        QTest::keyClicks(edit, "b");
        ASSERT_TRUE(testenv::waitUntil([&] { return coins->searchesRun() > before + 1; }));
    }
    edit->clear();
    ASSERT_TRUE(testenv::waitUntil([&] { return bankNames(coins) == QStringList{"Bitcoin"}; }));
    EXPECT_EQ(feedbackRows(coins), 1);

    // Blanks around the text start no search.
    const int before = coins->searchesRun();
    QTest::keyClicks(edit, "bit ");
    ASSERT_TRUE(testenv::waitUntil([&] { return coins->searchesRun() > before; }));
    KitWindow::settle();
    EXPECT_EQ(bankNames(coins), QStringList{"Bitcoin"}) << "the search for \"bit\" ran, not for \"bit \"";
}

TEST_F(AssetTypePicker, Pictures) {
    // Each picture has a step that opens the sheet and a test that tells when it is ready. Without
    // the second, the shot could be taken while the sheet is still loading.
    screenshots::shootAll(
        "asset_type_picker",
        {
            {"types", [](KitWindow& w) { ChooseAssetTypeSheetWidget::show(w.root, {}); },
             [](KitWindow& w) {
                 auto* s = w.window->findChild<ChooseAssetTypeSheetWidget*>();
                 return s && !s->loading() && s->typeCell("Cash");
             }},
            {"banks",
             [](KitWindow& w) {
                 openSheet(
                     w.root,
                     [] { return new ChooseBankSheetWidget({.title = S::of().title_choose_asset_icon(), .kind = ""}); },
                     {.isFullHeight = true});
             },
             [](KitWindow& w) {
                 auto* s = w.window->findChild<ChooseBankSheetWidget*>();
                 // Asks for more than three banks, so the picture isn't taken of an empty or
                 // nearly empty list.
                 return s && !s->loading() && bankNames(s).size() > 3;
             }},
        });
}
