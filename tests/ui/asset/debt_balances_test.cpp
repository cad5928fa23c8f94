// Debts, loans and account deletion move balances to the cent, on this device and on the server
// after the push; deleting a case's bills again puts every account back where it started.
#include "asset_list_fixture.h"

#include "bean/category.h"
#include "bill_store.h"
#include "core/bills/bill_batch_operations.h"
#include "core/bills/ledger.h"
#include "core/network/api/asset_api.h"
#include "generated/s.h"
#include "logic/asset/asset_data_helper_logic.h"
#include "ui/asset/debtloan/debt_form_presenter.h"
#include "ui/asset/debtloan/submit_loan_presenter.h"
#include "ui/bill/submit/calculate_panel_logic.h"
#include "ui/bill/submit/submit_bill_presenter.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "utils/database/sqlite_db.h"
#include "utils/events.h"

namespace debt_balances_test_impl {

// One recording view stands in for both form interfaces, so a test can hand the same object to
// each presenter. Both onFinished and onSubmit append to the same list, which is why the tests
// read its last entry or expect exactly one.
struct DebtFormView : IDebtFormView, ISubmitLoanView {
    QStringList toasts;
    QStringList keys;
    QList<bool> finished;
    void rebuild() override {}
    void toast(const QString& t) override { toasts << t; }
    void focusAmount() override {}
    void focusName() override {}
    bool imagesReady() const override { return true; }
    QStringList imageKeys() const override { return keys; }
    void onFinished(bool pushed) override { finished << pushed; }
    void showUnsyncedBills() override { toasts << QStringLiteral("unsynced"); }
    void onSubmit(bool ok) override { finished << ok; }
};

struct DebtEntryView : ISubmitBillView {
    void updateCalculateValue(const QString&) override {}
    void setRemarkText(const QString&) override {}
    void showFeeLayout(bool) override {}
    bool openCurrencyConvert(const std::optional<QString>&) override { return false; }
    void closePage() override {}
    void rebuild() override {}
};

// An account's figures: balance, and for a debt or loan its principal and paid amount.
struct DebtFigures {
    // In an expected value an empty principal or paid amount means "do not compare". In a value
    // that was read it means the account has no loan part.
    double money = 0;
    std::optional<double> principal;
    std::optional<double> paid;
};

} // namespace debt_balances_test_impl

using namespace debt_balances_test_impl;

class DebtBalances : public AssetListTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, because the accounts go into its store. They
        // exist only on the server until the refresh reads them into the local database.
        AssetListTest::SetUp();
        a = account("Wallet A", 0);
        b = account("Wallet B", 0);
        run(list.doRefresh(true));
    }

    qint64 account(const char* name, double money) {
        std::lock_guard lock(store().mutex());
        return standin::putAsset(store(), suid(), {{"name", name}, {"money", money}, {"type", 1}, {"stype", 12}});
    }
    // A debt (51) or loan (52) on the server, then every account read into this device.
    qint64 debt(int stype, double money, std::optional<double> principal, double paid = 0) {
        // The id outlives the inner block so that the store's mutex is released before the refresh
        // runs.
        qint64 id;
        {
            std::lock_guard lock(store().mutex());
            nlohmann::ordered_json j = {
                {"name", stype == 51 ? "Owed to Lee" : "Lent to Sam"}, {"money", money}, {"type", 5}, {"stype", stype}};
            // Without a principal the record gets no loan part at all, which is different from one
            // holding zeros.
            if (principal) j["loan"] = {{"money", *principal}, {"totalpay", paid}};
            id = standin::putAsset(store(), suid(), j);
        }
        run(list.doRefresh(true));
        return id;
    }
    DebtFigures local(qint64 id) {
        // The account must already be in the local database; the result is dereferenced without a
        // check, so refresh or insert before asking.
        const Asset x = *AssetDao().findById(id);
        DebtFigures f{x.money};
        if (x.loanInfo) {
            f.principal = x.loanInfo->money;
            f.paid = x.loanInfo->totalpay;
        }
        return f;
    }
    DebtFigures server(qint64 id) {
        std::lock_guard lock(store().mutex());
        // Reads the stored record itself and not a reply of the API. A loan object that lacks a
        // number yields 0, while a record without a loan object leaves both figures empty.
        const auto body = standin::getRecord(store(), "asset", std::to_string(id))->body;
        DebtFigures f{body["money"].get<double>()};
        if (body.contains("loan") && body["loan"].is_object()) {
            f.principal = standin::jsonNum(body["loan"].value("money", nlohmann::ordered_json(0.0)));
            f.paid = standin::jsonNum(body["loan"].value("totalpay", nlohmann::ordered_json(0.0)));
        }
        return f;
    }
    // The same figures here and on the server.
    void expect(qint64 id, DebtFigures want, const char* step) {
        // Both sides are read at the moment of the call, so a change that still waits for its push
        // fails here on the server side. Call push or remove first, or compare only local().
        for (const auto& [where, got] : {std::pair{"local", local(id)}, std::pair{"server", server(id)}}) {
            EXPECT_DOUBLE_EQ(got.money, want.money) << step << " " << where << " account " << id;
            if (want.principal) {
                // The fallback is a figure no case uses, so a missing principal fails even where 0
                // is expected.
                EXPECT_DOUBLE_EQ(got.principal.value_or(-9e9), *want.principal) << step << " " << where;
            }
            if (want.paid) {
                EXPECT_DOUBLE_EQ(got.paid.value_or(-9e9), *want.paid) << step << " " << where;
            }
        }
    }
    void push(const char* step) { EXPECT_TRUE(run(bill_batch_operations::pushWaitingBills())) << step; }
    void remove(qint64 billId) {
        // The bill must still exist locally, as it is dereferenced. The deletion is local at
        // first, and the push that follows carries it to the server, so the balances of both sides
        // can be compared straight after.
        run(bill_handler_logic::deleteLocally(*BillDao().findById(billId)));
        push("delete");
    }
    std::optional<Asset> stored(qint64 id) { return AssetDao().findById(id); }

    // One borrow-more or lend-more save, waiting for its push.
    Bill append(qint64 debtId, qint64 accountId, const QString& amount, std::optional<Bill> edit = std::nullopt) {
        // For an edit the debt is not passed in: the presenter gets only the bill and has to load
        // its accounts from it. That load comes before setAccount, so that the account asked for
        // here is the one that gets saved.
        AppendDebtPresenterImpl p(&view, edit ? std::nullopt : stored(debtId), edit);
        if (edit) p.loadInitChoosedAsset();
        // An id of 0 or less stands for "no account", so passing -1 detaches the bill from its
        // account.
        p.setAccount(accountId > 0 ? stored(accountId) : std::nullopt);
        p.state().amountText = amount;
        run(p.onSave());
        // value() returns false for an empty list instead of asserting, so a save that never
        // reported fails the check without ending the program.
        EXPECT_EQ(view.finished.value(view.finished.size() - 1), true);
        // An edit has to keep its bill's id, so the bill is read back under the same one. A new
        // bill is taken to be the debt's highest id.
        return *BillDao().findById(edit ? edit->id : lastBillOf(debtId));
    }
    qint64 lastBillOf(qint64 debtId) {
        // Stays -1 when the debt has no bill. Callers dereference the lookup that follows, so they
        // need a save to have succeeded.
        qint64 best = -1;
        for (const Bill& x : BillDao().listByAsset(uid, debtId, {.startTimeInSec = -1}))
            best = std::max(best, x.id);
        return best;
    }

    DebtFormView view;
    // Declared before the presenter that holds its address, so that it is built first and
    // destroyed last.
    FakeAssetListView listView;
    AssetListPresenter list{&listView};
    qint64 a = -1, b = -1;
};

TEST_F(DebtBalances, ANewDebtIntoAnAccountAndItsOpeningBillDeleted) {
    // The amount is typed as a positive 100, but a debt is stored negative: balance and principal
    // both become -100, while the receiving wallet goes up by 100.
    SubmitLoanPresenterImpl p(&view, Asset::Debt, std::nullopt);
    p.state().name = QStringLiteral("Lee");
    p.state().amountText = QStringLiteral("100");
    p.setAccount(stored(a));
    QList<Bill> added;
    // The presenter gives back neither the new debt nor its bill, so the event is the source of
    // both ids. The listener captures a local list and is removed as soon as the save is over.
    const EventBus::Token t = listen(events::billAdd, [&](const Bill& x) { added << x; });
    run(p.onSave());
    unlisten(events::billAdd, t);
    ASSERT_EQ(view.finished, QList<bool>{true});
    ASSERT_EQ(added.size(), 1);
    const Bill opening = added.first();
    EXPECT_EQ(opening.type, Bill::DebtBorrow);
    EXPECT_EQ(opening.targetid, a);
    const qint64 debtId = opening.assetid;
    expect(debtId, {-100, -100, 0}, "new debt");
    expect(a, {100}, "new debt");
    // Only the bill goes. The debt account stays, with balance and principal back at 0, and the
    // wallet gives up its 100.
    remove(opening.id);
    expect(debtId, {0, 0}, "opening bill deleted");
    expect(a, {0}, "opening bill deleted");
}

TEST_F(DebtBalances, BorrowingMoreThenEditingAmountAccountAndNoAccount) {
    // 100 borrowed and 30 paid back leave a balance of -70. Borrowing 50 more moves the balance to
    // -120 and the principal to -150, while the paid 30 stays as it is.
    const qint64 d = debt(51, -70, -100, 30);
    Bill bill = append(d, a, QStringLiteral("50"));
    EXPECT_EQ(bill.type, Bill::DebtBorrow);
    EXPECT_EQ(bill.assetid, d);
    EXPECT_EQ(bill.targetid, a);
    EXPECT_EQ(bill.descinfo.value_or(QString()), QStringLiteral("Owed to Lee->Wallet A"));
    expect(d, {-120, -150, 30}, "borrowed 50");
    expect(a, {50}, "borrowed 50");

    // An edit moves figures by the difference only: 50 to 80 is 30 more, so the balance goes from
    // -120 to -150, the principal from -150 to -180 and the wallet from 50 to 80.
    bill = append(d, a, QStringLiteral("80"), bill);
    expect(d, {-150, -180}, "edited to 80");
    expect(a, {80}, "edited to 80");

    // With the amount unchanged, the whole 80 leaves wallet A and arrives in wallet B.
    bill = append(d, b, QStringLiteral("80"), bill);
    expect(a, {0}, "moved to B");
    expect(b, {80}, "moved to B");

    // Detaching the account takes the 80 back out of wallet B, but the debt keeps its figures
    // because the money is still owed.
    bill = append(d, -1, QStringLiteral("80"), bill);
    EXPECT_EQ(bill.targetid, -1);
    expect(b, {0}, "no account");
    expect(d, {-150, -180}, "no account");

    // The deletion has to undo the amount as last edited, 80 and not the first 50: -150 returns to
    // -70 and -180 to -100.
    remove(bill.id);
    expect(d, {-70, -100, 30}, "deleted");
}

TEST_F(DebtBalances, LendingMoreOnALoan) {
    // A loan is stored positive: 100 lent and 20 received leave 80. Lending 50 more makes that 130
    // of 150, and the wallet is now the bill's source, so it falls to -50.
    const qint64 l = debt(52, 80, 100, 20);
    const Bill bill = append(l, a, QStringLiteral("50"));
    EXPECT_EQ(bill.type, Bill::DebtLend);
    EXPECT_EQ(bill.fromid, a);
    EXPECT_EQ(bill.descinfo.value_or(QString()), QStringLiteral("Wallet A->Lent to Sam"));
    expect(l, {130, 150, 20}, "lent 50");
    expect(a, {-50}, "lent 50");
    remove(bill.id);
    expect(l, {80, 100, 20}, "deleted");
    expect(a, {0}, "deleted");
}

TEST_F(DebtBalances, ARepaymentWithInterestAndAReceipt) {
    const qint64 d = debt(51, -1000, -1000);
    PayDebtPresenterImpl pay(&view, *stored(d));
    pay.setAccount(stored(a));
    pay.state().amountText = QStringLiteral("300");
    pay.state().interestText = QStringLiteral("20");
    run(pay.onSave());
    ASSERT_EQ(view.finished, QList<bool>{true});
    // Listing by the wallet finds both bills, although the interest bill names the debt as its
    // source.
    QList<Bill> bills = BillDao().listByAsset(uid, a, {.startTimeInSec = -1});
    ASSERT_EQ(bills.size(), 2);
    // The interest bill is stamped one second after the repayment, so sorting by time gives a
    // fixed order to check.
    std::sort(bills.begin(), bills.end(), [](const Bill& x, const Bill& y) { return x.time < y.time; });
    EXPECT_EQ(bills[0].type, Bill::DebtRepay);
    EXPECT_EQ(bills[0].fromid, a);
    EXPECT_EQ(bills[1].type, Bill::InterestSpend);
    EXPECT_EQ(bills[1].fromid, d);
    EXPECT_EQ(bills[1].time, bills[0].time + 1);
    // Only the repayment counts towards the debt: -1000 becomes -700 with 300 paid and the
    // principal untouched. The wallet pays both parts, 300 and 20, hence -320.
    expect(d, {-700, -1000, 300}, "repaid");
    expect(a, {-320}, "repaid");
    // Each bill takes back its own share: the first returns 300 to both accounts, the second
    // returns the 20 of interest to the wallet.
    remove(bills[0].id);
    remove(bills[1].id);
    expect(d, {-1000, -1000, 0}, "repayment deleted");
    expect(a, {0}, "repayment deleted");

    // The mirror case on a loan: receiving 200 lowers the 500 to 300 and counts as paid. The
    // wallet is back at 0 by now, so it ends at exactly 200.
    const qint64 l = debt(52, 500, 500);
    PayDebtPresenterImpl receive(&view, *stored(l));
    receive.setAccount(stored(a));
    receive.state().amountText = QStringLiteral("200");
    run(receive.onSave());
    const Bill r = *BillDao().findById(lastBillOf(l));
    EXPECT_EQ(r.type, Bill::DebtReceive);
    EXPECT_EQ(r.targetid, a);
    expect(l, {300, 500, 200}, "received");
    expect(a, {200}, "received");
}

TEST_F(DebtBalances, InterestAloneCarriesTheImagesAndNoRepayment) {
    const qint64 d = debt(51, -1000, -1000);
    view.keys = {QStringLiteral("img/one.jpg")};
    PayDebtPresenterImpl pay(&view, *stored(d));
    pay.setAccount(stored(a));
    // The sign typed for interest does not turn it into income: "-15" still takes 15 from the
    // wallet.
    pay.state().interestText = QStringLiteral("-15");
    run(pay.onSave());
    // A single bill shows that the empty repayment amount did not produce a repayment of zero. The
    // images then have to hang on the interest bill, the only one there is.
    const QList<Bill> bills = BillDao().listByAsset(uid, d, {.startTimeInSec = -1});
    ASSERT_EQ(bills.size(), 1);
    EXPECT_EQ(bills[0].type, Bill::InterestSpend);
    EXPECT_EQ(bills[0].images.value_or(QStringList()), view.keys);
    expect(d, {-1000, -1000, 0}, "interest");
    expect(a, {-15}, "interest");
}

TEST_F(DebtBalances, ASaveAgainAfterAFailedPushMovesNothingTwice) {
    const qint64 d = debt(51, -1000, -1000);
    // Captured by reference, so switching it on later changes what the presenter's push does
    // without building a new presenter.
    bool pushWorks = false;
    PayDebtPresenterImpl pay(&view, *stored(d), {.startPush = [&]() -> QCoro::Task<bool> {
        if (!pushWorks) co_return false;
        co_return co_await bill_batch_operations::pushWaitingBills();
    }});
    pay.setAccount(stored(a));
    pay.state().amountText = QStringLiteral("300");
    pay.state().interestText = QStringLiteral("20");
    // The bills are stored and the figures moved before the push is tried, so a failed push
    // reports false but undoes nothing.
    run(pay.onSave());
    ASSERT_EQ(view.finished, QList<bool>{false});
    // The balances moved with the first save, whatever the push did.
    EXPECT_DOUBLE_EQ(local(d).money, -700);
    // The same form is saved again, now without interest. It has to replace its first save: a
    // second repayment would leave the debt at -400, and a forgotten interest bill would leave the
    // wallet at -320.
    pushWorks = true;
    pay.state().interestText.clear();
    run(pay.onSave());
    EXPECT_EQ(view.finished.last(), true);
    // The dropped interest bill may still be listed, marked as deleted, so only the bills that are
    // not count. One repayment has to remain.
    int live = 0;
    for (const Bill& x : BillDao().listByAsset(uid, d, {.startTimeInSec = -1}))
        live += x.status != Bill::Deleted;
    EXPECT_EQ(live, 1);
    expect(d, {-700, -1000, 300}, "saved again without interest");
    expect(a, {-300}, "saved again without interest");

    // The same rule for borrowing more: two saves of one form add 50 once, taking -700 to -750 and
    // the wallet from -300 to -250. This push never succeeds, so only the local figures are
    // compared.
    AppendDebtPresenterImpl more(&view, stored(d), std::nullopt,
                                 {.startPush = []() -> QCoro::Task<bool> { co_return false; }});
    more.setAccount(stored(a));
    more.state().amountText = QStringLiteral("50");
    run(more.onSave());
    run(more.onSave());
    EXPECT_DOUBLE_EQ(local(d).money, -750);
    EXPECT_DOUBLE_EQ(local(a).money, -250);
}

TEST_F(DebtBalances, TenSpendsOfTenCentsFiveDeleted) {
    const qint64 cash = account("Coins", 1);
    run(list.doRefresh(true));
    DebtEntryView entryView;
    QList<qint64> made;
    for (int i = 0; i < 10; ++i) {
        // Each spend gets a fresh presenter whose push does nothing, so all ten bills wait and go
        // to the server in one push after the loop.
        SubmitBillPresenter entry(&entryView, {}, SubmitBillPresenter::Deps{.startPush = [] {}});
        entry.start();
        entry.afterFirstFrame();
        Category c(QStringLiteral("Food"), 0);
        c.id = 11;
        entry.categoryNotifier(0)->select(c);
        entry.onCategoryChosen(c);
        // The account is read again for each bill, since the bill before it has changed the stored
        // balance.
        entry.onAssetPicked(AssetDao().findById(cash));
        entry.onKeypadChange(CalculatePanelLogic::calculateValue(QStringLiteral("0.10")), QStringLiteral("0.10"));
        ASSERT_TRUE(entry.onSave(false));
    }
    for (const Bill& x : BillDao().listByAsset(uid, cash, {.startTimeInSec = -1}))
        made << x.id;
    ASSERT_EQ(made.size(), 10);
    push("spends");
    // Catches sums kept in plain doubles: taking 0.1 from 1 ten times leaves about 1.4e-16, and
    // EXPECT_DOUBLE_EQ does not accept that as 0. The total has to be rounded to the cent on both
    // sides.
    expect(cash, {0}, "ten spends");
    for (int i = 0; i < 5; ++i)
        remove(made[i]);
    // Five bills of 0.10 come back one at a time, each with its own push, so both sides have to
    // climb to 0.5 without drift.
    expect(cash, {0.5}, "five deleted");
}

TEST_F(DebtBalances, DeletingTheTargetOfATransferKeepsEveryOtherBalance) {
    const qint64 t = account("Travel card", 0);
    run(list.doRefresh(true));
    const QString u = uid;
    auto make = [&](int type, double money, qint64 asset, qint64 from, qint64 target) {
        Bill x = Bill::newInstance(u, type, std::nullopt, Clock::nowSeconds(), money);
        x.assetid = asset;
        x.fromid = from;
        x.targetid = target;
        if (type == 0) x.cateid = 11;
        // Writes the bill row directly, with no ledger write to move balances. That is why the
        // bills are pushed and the accounts refreshed before a starting balance is taken.
        BillDao().insertOrReplace(x);
        return x.id;
    };
    // Balances as the entry would leave them, so that the server and this device agree first.
    const qint64 transfer = make(2, 40, -1, a, t);
    const qint64 spend = make(0, 5, t, -1, -1);
    push("bills");
    run(list.doRefresh(true));
    // The starting point is whatever wallet A holds after the refresh. It is only usable if device
    // and server already agree, so that is asserted before anything is deleted.
    const double before = local(a).money;
    ASSERT_DOUBLE_EQ(before, server(a).money);

    // The server deletes first, and the local helper runs only once that has succeeded.
    const APIResult r = run(AssetAPI().deleteAsset(uid, t));
    ASSERT_TRUE(r.isSuccess());
    AssetDataHelper().deleteAsset(uid, t);
    EXPECT_FALSE(AssetDao().findById(t));
    // The transfer goes with the account, while the spend survives with its account set to -1.
    // Locally the transfer can no longer be found, but the server keeps its record and marks it as
    // deleted.
    EXPECT_FALSE(BillDao().findById(transfer));
    EXPECT_EQ(BillDao().findById(spend)->assetid, -1);
    {
        std::lock_guard lock(store().mutex());
        EXPECT_TRUE(standin::findBill(store(), std::to_string(transfer))->deleted);
        EXPECT_EQ(standin::jsonInt(standin::findBill(store(), std::to_string(spend))->bill["assetid"]), -1);
    }
    // Losing the transfer must not refund its 40 to wallet A, which is what deleting that bill
    // alone would do.
    expect(a, {before}, "target deleted");
}

// The figures of a debt stored without a loan part start from its balance; an edit moves it by
// the difference.
TEST_F(DebtBalances, ADebtWithoutLoanPartStartsFromItsBalance) {
    // An old amount above 0 means the bill is first committed with it and then edited to the final
    // amount. The last three columns are the figures expected afterwards.
    struct Case {
        int stype, type;
        double balance, amount, old;
        double money, principal, paid;
    };
    // Borrowing 50 on -100 gives -150 for both balance and principal, while repaying 30 gives -70
    // against a principal still at -100. In the edit, 0.1 first makes -100.1 and the change to 0.2
    // adds only the difference, giving -100.2.
    const Case cases[] = {
        {51, Bill::DebtBorrow, -100, 50, 0, -150, -150, 0},        {52, Bill::DebtLend, 100, 50, 0, 150, 150, 0},
        {51, Bill::DebtRepay, -100, 30, 0, -70, -100, 30},         {52, Bill::DebtReceive, 100, 0.1, 0, 99.9, 100, 0.1},
        {51, Bill::DebtBorrow, -100, 0.2, 0.1, -100.2, -100.2, 0},
    };
    // These debts are inserted straight into the local database under ids of their own, so only
    // the local figures can be compared.
    qint64 id = 9000;
    for (const Case& c : cases) {
        Asset d(uid);
        d.id = ++id;
        d.name = QStringLiteral("Debt %1").arg(id);
        d.type = Asset::DebtLoan;
        d.stype = c.stype;
        d.money = c.balance;
        AssetDao().insertOrReplace(d);
        Bill b = Bill::newInstance(uid, c.type, std::nullopt, Clock::nowSeconds(), c.old > 0 ? c.old : c.amount);
        b.setDebtCurrentAsset(&d);
        // The same bill object is committed twice, so the second write has to be recognised as an
        // edit of the first. Counted as a new bill, it would end at -100.3 instead of -100.2.
        if (c.old > 0) {
            ledger::Write().put(b).push(false).commit();
            b.money = c.amount;
        }
        ledger::Write().put(b).push(false).commit();
        const DebtFigures f = local(d.id);
        EXPECT_DOUBLE_EQ(f.money, c.money) << c.type << " " << c.amount;
        ASSERT_TRUE(f.principal) << c.type;
        EXPECT_DOUBLE_EQ(*f.principal, c.principal) << c.type;
        EXPECT_DOUBLE_EQ(f.paid.value_or(-1), c.paid) << c.type;
    }
}

TEST(DebtHelpers, BillDescriptionsNameBothSides) {
    Asset debt, account;
    debt.name = QStringLiteral("Lee");
    account.name = QStringLiteral("Cash");
    struct Case {
        int type;
        const char* want;
    };
    // Types 4 and 6 run from the debt to the account, 7 and 9 from the account to the debt, and 10
    // and 11 name only the account. The helper gets debt and account in the same order each time,
    // so the direction comes from the type alone.
    for (const Case c : {Case{4, "Lee->Cash"}, Case{6, "Lee->Cash"}, Case{7, "Cash->Lee"}, Case{9, "Cash->Lee"},
                         Case{10, "Cash"}, Case{11, "Cash"}}) {
        Bill b;
        b.type = c.type;
        AssetDataHelper::handleDebtBillDesc(b, &debt, &account);
        EXPECT_EQ(b.descinfo.value_or(QString()), QString::fromUtf8(c.want)) << c.type;
        Bill none;
        none.type = c.type;
        // Without an account there is no second side to name, so the description stays unset for
        // these types, not even filled with the debt's name.
        AssetDataHelper::handleDebtBillDesc(none, &debt, nullptr);
        EXPECT_FALSE(none.descinfo) << c.type;
    }
}

TEST_F(DebtBalances, RefusedDebtFormsKeepEverythingAndSendNothing) {
    const S& s = S::of();
    struct Case {
        QString name, amount, toast;
    };
    // A name of spaces counts as no name, and 31 characters is one more than the limit of 30. An
    // empty and a negative amount share one message, and the last amount has 13 digits where the
    // limit is 12.
    const Case cases[] = {
        {QStringLiteral("  "), QStringLiteral("10"), s.alert_no_name()},
        {QString(31, QLatin1Char('n')), QStringLiteral("10"),
         s.alert_name_to_large_x_prefix() + QStringLiteral("30") + s.alert_name_to_large_x_suffix()},
        {QStringLiteral("Lee"), QString(), s.alert_no_money()},
        {QStringLiteral("Lee"), QStringLiteral("-5"), s.alert_no_money()},
        {QStringLiteral("Lee"), QStringLiteral("1234567890123"), s.alert_money_to_large_12()},
    };
    // Counted before the loop, because the fixture may already have sent such requests; only the
    // difference matters.
    const int before = session->server().arrivedCount("asset/submit");
    for (const Case& c : cases) {
        SubmitLoanPresenterImpl p(&view, Asset::Loan, std::nullopt);
        p.state().name = c.name;
        p.state().amountText = c.amount;
        run(p.onSave());
        EXPECT_EQ(view.toasts.value(view.toasts.size() - 1), c.toast) << c.name.toStdString();
        // A refusal has to leave the form ready for another try, so the busy flag may not stay
        // set.
        EXPECT_FALSE(p.state().busy);
    }
    EXPECT_EQ(session->server().arrivedCount("asset/submit"), before);

    // A repayment of nothing is refused; an amount of 0 borrowed more is taken.
    const qint64 d = debt(51, -100, -100);
    PayDebtPresenterImpl pay(&view, *stored(d));
    pay.state().amountText = QStringLiteral("0");
    run(pay.onSave());
    EXPECT_EQ(view.toasts.last(), s.alert_no_money());
    EXPECT_TRUE(BillDao().listByAsset(uid, d, {.startTimeInSec = -1}).isEmpty());
}

// A repayment with interest: each account is announced once after the commit, then the bills; a
// save that fails midway changes no figure, stores no bill and announces nothing.
TEST_F(DebtBalances, ARepaymentIsAnnouncedOnceAfterItsCommitAndAFailedOneChangesNothing) {
    const qint64 d = debt(51, -1000, -1000);
    QStringList heard;
    int inside = 0;
    auto note = [&](const QString& what) {
        heard << what;
        // Counts announcements made while the database transaction is still open. A listener that
        // reads back at that point could see figures that are later rolled back.
        if (DBProvider::db().database().inTransaction()) ++inside;
    };
    const EventBus::Token tAsset =
        listen(events::assetDetailChangeSingle, [&](const Asset& x) { note(QStringLiteral("asset %1").arg(x.id)); });
    const EventBus::Token tAssets = listen(events::assetRefreshLocal, [&] { note(QStringLiteral("assets")); });
    const EventBus::Token tBill =
        listen(events::billAdd, [&](const Bill& x) { note(QStringLiteral("add %1").arg(x.type)); });

    // The hook throws after the writes are prepared but before they are committed, so whatever the
    // save has done has to be rolled back.
    ledger::setBeforeCommit([] { throw std::runtime_error("disk full"); });
    {
        // The push is set to succeed, so the missing result below can only come from the failed
        // commit.
        PayDebtPresenterImpl pay(&view, *stored(d), {.startPush = []() -> QCoro::Task<bool> { co_return true; }});
        pay.setAccount(stored(a));
        pay.state().amountText = QStringLiteral("300");
        pay.state().interestText = QStringLiteral("20");
        run(pay.onSave());
        EXPECT_FALSE(pay.state().busy);
    }
    // The hook stays in force for later commits as well; left in place, it would make the second
    // save fail too.
    ledger::setBeforeCommit({});
    // No result, no event, no bill and unchanged figures: the failed save leaves nothing for a
    // listener or a later push to pick up.
    EXPECT_TRUE(view.finished.isEmpty());
    EXPECT_TRUE(heard.isEmpty()) << heard.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(BillDao().listByAsset(uid, d, {.startTimeInSec = -1}).isEmpty());
    EXPECT_DOUBLE_EQ(local(d).money, -1000);
    EXPECT_DOUBLE_EQ(local(a).money, 0);

    int pushes = 0;
    PayDebtPresenterImpl pay(&view, *stored(d), {.startPush = [&]() -> QCoro::Task<bool> {
        ++pushes;
        co_return true;
    }});
    pay.setAccount(stored(a));
    pay.state().amountText = QStringLiteral("300");
    pay.state().interestText = QStringLiteral("20");
    run(pay.onSave());
    // Removed before the next ASSERT, which may leave the test early. The listeners refer to local
    // variables and must not outlive them.
    unlisten(events::assetDetailChangeSingle, tAsset);
    unlisten(events::assetRefreshLocal, tAssets);
    unlisten(events::billAdd, tBill);
    ASSERT_EQ(view.finished, QList<bool>{true});
    EXPECT_EQ(inside, 0);
    // The order is part of the check: the debt, the wallet, the list as a whole, then the two
    // bills. The wallet appears once although both bills draw on it, and a single push covers the
    // whole save.
    const QStringList want{QStringLiteral("asset %1").arg(d), QStringLiteral("asset %1").arg(a),
                           QStringLiteral("assets"), QStringLiteral("add %1").arg(Bill::DebtRepay),
                           QStringLiteral("add %1").arg(Bill::InterestSpend)};
    EXPECT_EQ(heard, want) << heard.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(pushes, 1);
    EXPECT_DOUBLE_EQ(local(d).money, -700);
    EXPECT_DOUBLE_EQ(local(d).paid.value_or(-1), 300);
    EXPECT_DOUBLE_EQ(local(a).money, -320);
}
