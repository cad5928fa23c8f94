// The sheets around an account: the cards on one shared limit, an account's details, and the
// grace periods of the cards, with their pictures.
#include "asset_list_fixture.h"

#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "support/screen_shots.h"
#include "ui/asset/credit/grace_period_widgets.h"
#include "ui/asset/detail/asset_info_sheet.h"
#include "ui/asset/detail/shared_limit_asset_list_sheet.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/theme/metrics.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

namespace asset_sheets_test_impl {

// Opens the sheets around an account over three stored credit cards: Holder with a limit of 5000,
// Sharing, which has no limit and points to Holder, and Alone. The sheets are opened in a test
// window and, where they load their rows, read only after loading has ended. The clock stands at
// June 10, 2026, between the cards' statement day 5 and due day 25, so texts that depend on the
// date stay the same. Tests may overwrite the stored cards by id before they open a sheet.
Asset card(const QString& uid, qint64 id, const QString& name, double money, std::optional<double> limit,
           std::optional<qint64> shareid = std::nullopt) {
    Asset a(uid);
    a.id = id;
    a.name = name;
    a.type = Asset::Credit;
    a.stype = 21;
    a.money = money;
    CreditInfo c;
    c.limit = limit;
    c.shareid = shareid;
    c.statedate = 5;
    c.paydate2 = QStringLiteral("25");
    a.creditInfo = c;
    return a;
}

// Keeps the sheet's order, which the tests rely on, and drops row widgets of other kinds, so the
// size counts accounts only.
QList<AssetRowWidget*> sheetRows(AbsListSheetBase* sheet) {
    QList<AssetRowWidget*> out;
    for (QWidget* w : sheet->rowWidgets())
        if (auto* r = qobject_cast<AssetRowWidget*>(w)) out << r;
    return out;
}

} // namespace asset_sheets_test_impl

using namespace asset_sheets_test_impl;

class AssetSheets : public AssetListTest {
protected:
    // Runs after the base SetUp, which must have provided uid before the cards are built. Sharing
    // is stored as hidden, so its listing also shows that the sheet does not leave out hidden
    // cards.
    void SetUp() override {
        AssetListTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 6, 10), QTime(12, 0)));
        AssetDao dao;
        dao.insertOrReplace(card(uid, 1, "Holder", -1000, 5000));
        Asset sharing = card(uid, 2, "Sharing", -2000, std::nullopt, 1);
        sharing.status = Asset::Hidden;
        dao.insertOrReplace(sharing);
        dao.insertOrReplace(card(uid, 3, "Alone", -100, 800));
    }
    void TearDown() override {
        home_providers::resetForTest();
        AssetListTest::TearDown();
    }
    // Reads the card afresh on each call, so it reflects what a test has just overwritten. The id
    // must exist, because the result is dereferenced unchecked.
    Asset stored(qint64 id) { return *AssetDao().findById(id); }
};

TEST_F(AssetSheets, TheSharedLimitSheetListsTheHolderFirstWithWhatIsLeftOnTheSharedLimit) {
    KitWindow w(390, 800);
    // Hidden before the sheet is built, so the figures read below can only be there because the
    // sheet shows amounts regardless of this setting.
    home_providers::assetAmountVisibleProvider().set(false);
    // Opened from the sharing card, not the holder; Holder still has to come first.
    auto* sheet = new SharedLimitAssetListSheet(S::of().account_credit_limit_shared_list_title(), stored(2));
    openSheet(w.root, [sheet] { return sheet; });
    // Waits for both conditions: the end of loading alone would not show that the two rows are
    // there.
    ASSERT_TRUE(testenv::waitUntil([&] { return !sheet->loading() && sheetRows(sheet).size() == 2; }));
    const QList<AssetRowWidget*> rows = sheetRows(sheet);
    EXPECT_EQ(rows[0]->asset().name, "Holder");
    EXPECT_EQ(rows[1]->asset().name, "Sharing");
    // Amounts are shown there even while the list hides them; 5000 - 1000 - 2000 are left.
    for (AssetRowWidget* r : rows) {
        EXPECT_NE(r->amountText(), "******");
        EXPECT_TRUE(r->availableText().endsWith(CurrencyHelper::getAssetMoneyFormat(2000, std::nullopt)))
            << r->availableText().toStdString();
        EXPECT_EQ(r->focusPolicy(), Qt::NoFocus) << "the rows have no tap";
    }
    // The hidden card that shares the limit says both.
    EXPECT_TRUE(rows[1]->badges().contains(S::of().credit_limit_share_short()));
    EXPECT_TRUE(rows[1]->badges().contains(S::of().common_hidden()));
    EXPECT_FALSE(sheet->emptyView()->isVisible());

    // Alone has a limit of its own that no other card uses, so its sheet shows the empty view and
    // does not list the card itself.
    auto* alone = new SharedLimitAssetListSheet(S::of().account_credit_limit_shared_list_title(), stored(3));
    openSheet(w.root, [alone] { return alone; });
    ASSERT_TRUE(testenv::waitUntil([&] { return !alone->loading(); }));
    KitWindow::settle();
    EXPECT_TRUE(sheetRows(alone).isEmpty());
    EXPECT_TRUE(alone->emptyView()->isVisible());
}

TEST_F(AssetSheets, TheSharedLimitSheetShowsItsAmountsAtFullSizeOnADesktopAndAPhone) {
    // Large amounts, so a sheet at the least sheet width would have to shrink them.
    AssetDao dao;
    // Reuses ids 1 and 2, so these replace the cards from SetUp and stored(2) finds the large
    // ones. Left on the shared limit are 98765432.10 - 1234567.89 - 7654321.98 = 89876542.23.
    dao.insertOrReplace(card(uid, 1, "Holder", -1234567.89, 98765432.1));
    Asset sharing = card(uid, 2, "Sharing", -7654321.98, std::nullopt, 1);
    sharing.status = Asset::Hidden;
    dao.insertOrReplace(sharing);
    for (const auto& [width, height] : {std::pair{1200, 700}, std::pair{390, 800}}) {
        SCOPED_TRACE(width);
        KitWindow w(width, height);
        auto* sheet = new SharedLimitAssetListSheet(S::of().account_credit_limit_shared_list_title(), stored(2));
        openSheet(w.root, [sheet] { return sheet; });
        ASSERT_TRUE(testenv::waitUntil([&] { return !sheet->loading() && sheetRows(sheet).size() == 2; }));
        KitWindow::settle();
        EXPECT_LE(sheet->width(), width) << "the sheet fits the window";
        // On a desktop the sheet is at least a dialog's width and its amounts keep the format's size
        // (a label narrower than its text at that size shows it shrunk); a phone may shrink them,
        // never cut them.
        if (width >= 1100) {
            EXPECT_GE(sheet->width(), metrics::size::dialogWidth);
            for (AssetRowWidget* r : sheetRows(sheet))
                for (auto* amount : r->findChildren<QLabel*>(QRegularExpression("^asset(Amount|Available)$"))) {
                    SCOPED_TRACE(amount->text().toStdString());
                    // The size hint is the room the text wants at its full size, so a narrower
                    // label would mean a shrunken amount.
                    EXPECT_GE(amount->width(), amount->sizeHint().width());
                }
        }
        // Checks the whole window in both sizes; comparing the description with an empty string
        // makes a failure print what was found.
        EXPECT_EQ(layoutcheck::describe(layoutcheck::check(w.window.get())), "");
    }
}

// Compares complete lists of lines, so an extra line, a missing one or a wrong order fails just as
// a wrong text does.
TEST_F(AssetSheets, TheInfoSheetShowsOnlyTheLinesTheAccountHas) {
    const S& s = S::of();
    Asset bank(uid);
    bank.id = 10;
    bank.name = "Bank";
    bank.type = Asset::Cash;
    bank.stype = 12;
    bank.money = 50;
    // Zero gives "no" on the line about counting the account in; cash and wallet leave the field
    // untouched and expect "yes".
    bank.incount = 0;
    bank.createtime = QDateTime(QDate(2026, 2, 3), QTime(9, 0)).toSecsSinceEpoch();
    bank.remark = "salary account";
    AssetExtra extra;
    extra.bank = "Bank of Somewhere";
    extra.initmoney = 1234.5;
    bank.extra = extra;

    Asset cash(uid);
    cash.id = 11;
    cash.name = "Cash";
    cash.type = Asset::Cash;
    cash.stype = 11;
    cash.createtime = bank.createtime;
    // A bank name on an account that is no bank card is not shown.
    Asset wallet = cash;
    // Differs from cash only in having a bank name, so any additional line would come from that
    // name.
    wallet.extra = AssetExtra();
    wallet.extra->bank = "Somewhere";

    // Uses the app's own formatter, so the expected day follows its date format and the local time
    // zone.
    const QString day = date_utils::time2Date(bank.createtime);
    struct Case {
        const char* name;
        Asset asset;
        QList<QPair<QString, QString>> lines;
    };
    const QList<Case> cases = {
        {"bank card",
         bank,
         {{s.common_bank(), "Bank of Somewhere"},
          {s.asset_init_value(), CurrencyHelper::getAssetMoneyFormat(1234.5, std::nullopt)},
          {s.common_create_time(), day},
          {s.account_in_count(), s.common_no()},
          {s.remark(), "salary account"}}},
        {"cash", cash, {{s.common_create_time(), day}, {s.account_in_count(), s.common_yes()}}},
        {"wallet", wallet, {{s.common_create_time(), day}, {s.account_in_count(), s.common_yes()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines are ready once the sheet is constructed, so it is never opened here and the
        // delete callback can stay empty.
        AssetInfoSheet sheet(c.asset, {});
        EXPECT_EQ(sheet.lines(), c.lines);
        EXPECT_EQ(sheet.remarkLine() != nullptr, c.asset.remark.has_value());
    }

    KitWindow w(1200, 700);
    int deletes = 0;
    auto* sheet = new AssetInfoSheet(bank, [&] { ++deletes; });
    openSheet(w.root, [sheet] { return sheet; });
    KitWindow::settle();
    // The remark line must be reachable by Tab, because Space on it is the keyboard's way to copy
    // the remark.
    ASSERT_TRUE(sheet->remarkLine()->focusPolicy() & Qt::TabFocus);
    sheet->remarkLine()->setFocus();
    QTest::keyClick(sheet->remarkLine(), Qt::Key_Space);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "salary account");
    // The sheet may delete itself on closing, which would leave the raw pointer dangling. QPointer
    // turns null instead, and the wait below accepts either a deleted or a hidden sheet.
    QPointer<AssetInfoSheet> alive(sheet);
    QTest::keyClick(sheet->deleteButton(), Qt::Key_Space);
    // Checked right after the key press: one press calls the callback exactly once.
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(testenv::waitUntil([&] { return !alive || !alive->isVisible(); }))
        << "the sheet closes before the account goes";
}

TEST_F(AssetSheets, Pictures) {
    // A copy of the stored card, completed in memory only; the database and the other pictures
    // keep the plain card.
    Asset bank = stored(1);
    bank.remark = "Main card";
    bank.createtime = QDateTime(QDate(2026, 2, 3), QTime(9, 0)).toSecsSinceEpoch();
    bank.extra = AssetExtra();
    bank.extra->bank = "Bank of Somewhere";
    bank.extra->initmoney = 0;
    // Each entry gives a step that opens something and a condition that is polled until it can be
    // photographed.
    screenshots::shootAll("asset_sheet",
                          {
                              {"shared_limit",
                               [this](KitWindow& w) {
                                   openSheet(w.root, [this] {
                                       return new SharedLimitAssetListSheet(
                                           S::of().account_credit_limit_shared_list_title(), stored(2));
                                   });
                               },
                               [](KitWindow& w) {
                                   auto* s = w.window->findChild<SharedLimitAssetListSheet*>();
                                   return s && !s->loading() && sheetRows(s).size() == 2;
                               }},
                              {"info", [bank](KitWindow& w) { AssetInfoSheet::open(w.root, bank, [] {}); },
                               [](KitWindow& w) { return w.window->findChild<AssetInfoSheet*>() != nullptr; }},
                              {"grace_periods", [](KitWindow& w) { GracePeriodListPage::open(w.root); },
                               [](KitWindow& w) {
                                   auto* p = w.window->findChild<GracePeriodListPage*>();
                                   // An opened page may still be empty, so the picture waits until
                                   // periods have been filled in.
                                   return p && !p->periods().isEmpty();
                               }},
                              {"grace_periods_edit",
                               [](KitWindow& w) {
                                   GracePeriodListPage::open(w.root);
                                   // Switches to editing at once if the page can already be found;
                                   // otherwise the condition below does it later.
                                   if (auto* p = w.window->findChild<GracePeriodListPage*>()) p->setEditing(true);
                               },
                               [](KitWindow& w) {
                                   auto* p = w.window->findChild<GracePeriodListPage*>();
                                   if (!p || p->periods().isEmpty()) return false;
                                   // This condition also acts, and it is called repeatedly. It
                                   // turns editing on only once periods are there and only if it
                                   // is off, then waits for the switch widget, so the picture
                                   // shows the edit controls.
                                   if (!p->editing()) p->setEditing(true);
                                   return p->editing() && p->switchWidget() != nullptr;
                               }},
                          });
}
