/*
 * Covers paying off a plan early, from the form to the stored result. One presenter turns the
 * plan, the paying account and the typed amounts into preview bills and a request; a second
 * presenter sends that request and stores what comes back. The form is used in a fixed order: load
 * the plan's card, set the source and amounts, then start the preview. With a foreign card the
 * first start opens a conversion dialog, and the preview comes from a second start after it is
 * confirmed.
 */
#include "cycle_fixture.h"

#include "bean/bean_env.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "ui/cycle/installment/prepay/installment_pre_pay_presenter.h"

#include <qcoro/qcorotask.h>

namespace installment_prepay_test {

// Stands in for the form's window and keeps what it is handed. The confirm callback is stored, not
// called, so a test can answer the dialog with its own values, at a moment it picks and more than
// once.
struct FakePrePayView : IInstallmentPrePayView {
    int dialogs = 0;
    CurrencyValues dialogValues;
    std::function<void(const CurrencyValues&)> confirm;
    int previews = 0;
    QList<Bill> bills;
    nlohmann::ordered_json request;
    void openCurrencyDialog(const Asset&, const CurrencyValues& v,
                            std::function<void(const CurrencyValues&)> onConfirm) override {
        ++dialogs;
        dialogValues = v;
        confirm = std::move(onConfirm);
    }
    void openPreview(const QList<Bill>& b, const nlohmann::ordered_json& r) override {
        ++previews;
        bills = b;
        request = r;
    }
};

// Builds an account in memory only. The user id is a filler that callers replace before they store
// the row, and a missing currency means the base currency.
Asset account(qint64 id, const char* name, int type, std::optional<QString> currency = std::nullopt) {
    Asset a(QStringLiteral("u"));
    a.id = id;
    a.name = QString::fromLatin1(name);
    a.icon = QStringLiteral("asset_cash.png");
    a.type = type;
    a.currency = currency;
    return a;
}

} // namespace installment_prepay_test

using namespace installment_prepay_test;

class InstallmentPrepayTest : public CycleTest {
protected:
    // Twelve periods of 100 started a month ago. Two of them are billed by now, so 1200 - 200 =
    // 1000 is the remaining principal that the tests below count on.
    Installment runningPlan() {
        const QDate today = QDate::currentDate();
        auto bean =
            submit(planFrom(QDateTime(today.addMonths(-1), QTime(10, 0)), 12, 1200, 0)).dataAs<InstallmentSubmitBean>();
        // EXPECT is used because ASSERT works only in functions that return void.
        EXPECT_TRUE(bean && bean->install);
        // Just the plan is stored, not the bills of the submit. Bills found later under its pack
        // id therefore come from the early payment.
        InstallmentDao().insertOrReplace(*bean->install);
        return *bean->install;
    }
    // The plans point at account 72. A test that leaves this call out gets a plan whose card
    // cannot be found.
    void storeCard(std::optional<QString> currency) {
        Asset card = account(72, "Card", Asset::Credit, currency);
        card.userid = uid;
        AssetDao().insertOrReplace(card);
    }
    FakePrePayView view;
};

TEST_F(InstallmentPrepayTest, BaseCurrencyAccountsGoStraightToThePreview) {
    storeCard(std::nullopt);
    InstallmentPrePayPresenter p(runningPlan(), &view);
    p.loadPlanAsset();
    // No paying account has been set yet, so this start ends in a message and opens no preview.
    p.startPreview();
    EXPECT_EQ(toasts().last(), S::of().installment_pre_pay_wrong_from_asset());
    p.setSource(account(71, "Cash", Asset::Cash));
    p.setAmounts(QStringLiteral("1000"), QString());
    // A remark of blanks counts as none, and its key is left out of the request. Empty charges are
    // sent as a fee of 0.
    p.remark = QStringLiteral("   ");
    p.startPreview();
    EXPECT_EQ(view.dialogs, 0);
    ASSERT_EQ(view.previews, 1);
    EXPECT_FALSE(view.request.contains("remark"));
    EXPECT_FALSE(view.request.contains("spendCurrency"));
    EXPECT_FALSE(view.request.contains("transferCurrency"));
    EXPECT_EQ(view.request["fee"], 0.0);
    EXPECT_EQ(view.request["fromid"], 71);
    // The first bill spends the remaining principal on the card, and the second moves the
    // repayment from the paying account to it.
    ASSERT_EQ(view.bills.size(), 2);
    EXPECT_EQ(view.bills[0].remark, QString());
    EXPECT_DOUBLE_EQ(view.bills[0].money, 1000); // the remaining principal
    EXPECT_EQ(view.bills[1].type, 3);
    EXPECT_DOUBLE_EQ(view.bills[1].money, 1000);
    // Both bills are new, and with a shared id they could not be told apart.
    EXPECT_NE(view.bills[0].id, view.bills[1].id);
}

TEST_F(InstallmentPrepayTest, AForeignCardAsksForTheConversionAndDerivesTheSpend) {
    storeCard(QStringLiteral("USD"));
    InstallmentPrePayPresenter p(runningPlan(), &view);
    p.loadPlanAsset();
    p.setSource(account(71, "Cash", Asset::Cash));
    p.setAmounts(QStringLiteral("700"), QStringLiteral("5"));
    p.startPreview();
    ASSERT_EQ(view.dialogs, 1);
    EXPECT_EQ(view.previews, 0);
    EXPECT_EQ(view.dialogValues.srcSymbol, BeanEnv::baseCurrency());
    EXPECT_EQ(view.dialogValues.targetSymbol, QStringLiteral("USD"));
    // The paying account gives the repayment and the charges together, 700 + 5. The sum comes from
    // the form, so it is not editable in the dialog.
    EXPECT_DOUBLE_EQ(view.dialogValues.srcValue, 705);
    EXPECT_FALSE(view.dialogValues.srcEditable);

    // The answer says that 705 in the base currency buys 100 dollars, a rate of 7.05. The spend of
    // the remaining 1000 dollars takes the same rate: 1000 * 7.05 = 7050.
    CurrencyValues v = view.dialogValues;
    v.targetValue = 100;
    v.baseValue = 705;
    view.confirm(v);
    ASSERT_TRUE(p.spendValues());
    EXPECT_EQ(p.spendValues()->srcSymbol, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(p.spendValues()->srcValue, 1000);
    EXPECT_DOUBLE_EQ(p.spendValues()->baseValue, 7050);
    // Confirming only keeps the values. The preview needs this second start, which now finds the
    // conversion and opens no further dialog.
    p.startPreview();
    ASSERT_EQ(view.previews, 1);
    EXPECT_TRUE(view.request.contains("spendCurrency"));
    EXPECT_TRUE(view.request.contains("transferCurrency"));

    // The same account keeps the conversion; another account or other amounts drop it.
    p.setSource(account(71, "Cash", Asset::Cash));
    EXPECT_TRUE(p.transferValues());
    p.setAmounts(QStringLiteral("700"), QStringLiteral("5"));
    EXPECT_TRUE(p.transferValues());
    p.setAmounts(QStringLiteral("800"), QStringLiteral("5"));
    EXPECT_FALSE(p.transferValues());
    EXPECT_FALSE(p.spendValues());
    // The conversion is confirmed again so that the check below is decided by the change of
    // account alone. The new account uses the same currency, and the conversion is dropped all the
    // same.
    view.confirm(v);
    p.setSource(account(73, "Bank", Asset::Cash));
    EXPECT_FALSE(p.transferValues());
}

TEST_F(InstallmentPrepayTest, ATransferConvertedToZeroTakesTheLocalPrice) {
    storeCard(QStringLiteral("USD"));
    InstallmentPrePayPresenter p(runningPlan(), &view);
    p.loadPlanAsset();
    p.setSource(account(71, "Cash", Asset::Cash));
    // With an amount of zero there is no rate to gain from the transfer, because it would be zero
    // divided by zero. The spend must still get a finite base value.
    p.setAmounts(QStringLiteral("0"), QString());
    CurrencyValues v;
    v.srcSymbol = BeanEnv::baseCurrency();
    v.targetSymbol = QStringLiteral("USD");
    p.convertCurrency(v);
    ASSERT_TRUE(p.spendValues());
    EXPECT_TRUE(std::isfinite(p.spendValues()->baseValue));
}

TEST_F(InstallmentPrepayTest, AMissingCardGoesOnAsABaseCurrencyAccount) {
    InstallmentPrePayPresenter p(runningPlan(), &view);
    p.loadPlanAsset();
    EXPECT_FALSE(p.planAsset());
    p.setSource(account(71, "Cash", Asset::Cash));
    // The negative charges stop the preview after the account has been accepted, so the message is
    // about the fee and not about the missing card. No conversion is asked for either.
    p.setAmounts(QStringLiteral("10"), QStringLiteral("-1"));
    p.startPreview();
    EXPECT_EQ(view.dialogs, 0);
    EXPECT_EQ(toasts().last(), S::of().installment_pre_pay_wrong_fee());
}

TEST_F(InstallmentPrepayTest, SaveSendsOnceStoresThePlanAndItsBills) {
    storeCard(std::nullopt);
    InstallmentPrePayPresenter form(runningPlan(), &view);
    form.loadPlanAsset();
    form.setSource(account(71, "Cash", Asset::Cash));
    form.setAmounts(QStringLiteral("1100"), QString());
    form.payTime = QDateTime::currentSecsSinceEpoch();
    form.startPreview();
    ASSERT_EQ(view.previews, 1);

    int details = 0;
    // The listener holds a reference to the local counter, so it has to be removed before this
    // test returns.
    const auto token = listen(events::installRefreshDetails, [&](const Installment& p) {
        ++details;
        EXPECT_EQ(p.status, Installment::Completed);
    });
    InstallmentPrePayPreviewPresenter save(view.request);
    // Both saves are started before either is awaited. The second finds the first still under way
    // and gives false, so one request reaches the server.
    auto first = save.save();
    auto second = save.save();
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_EQ(arrived("installment/prepay"), 1);
    EXPECT_EQ(details, 1);
    const auto stored = InstallmentDao().findById(*form.plan().id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, Installment::Completed);
    EXPECT_EQ(BillDao().listByPackId(uid, *stored->packid).size(), 2);
    unlisten(events::installRefreshDetails, token);
}

// The interest is what the charges field holds: none typed charges none. The card takes the spend
// of the remaining principal and the repayment; the paying account gives the repayment and charges.
TEST_F(InstallmentPrepayTest, OnlyTheTypedChargesAreCharged) {
    struct Case {
        const char* amount;
        const char* charges;
        double fee;
        double card; // the card's move
        double cash; // the paying account's move
    };
    // The card moves by the repayment minus the 700 spent: 721 - 700 = 21, then 700 - 700 = 0. The
    // paying account gives repayment plus charges, which is 721 in both cases.
    const Case cases[] = {
        {"721", "", 0, 21, -721},
        {"700", "21", 21, 0, -721},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " + " + c.charges);
        Asset cash = account(71, "Cash", Asset::Cash);
        cash.userid = uid;
        // The local balance starts from the server's, so one expected move can be checked on both
        // sides. It is read anew for each case, since the case before has already moved it.
        cash.money = serverMoneyOf(71);
        AssetDao().insertOrReplace(cash);
        storeCard(std::nullopt);
        // storeCard writes a new row without the server's balance, so the card is read back and
        // given it before the payment.
        Asset card = *AssetDao().findById(72);
        card.money = serverMoneyOf(72);
        AssetDao().insertOrReplace(card);
        const double cardBefore = card.money;
        const double cashBefore = cash.money;

        // 700 and 21 of interest, none of it billed yet.
        const QDateTime start(QDate::currentDate().addDays(2), QTime(10, 0));
        auto bean = submit(planFrom(start, 3, 700, 21)).dataAs<InstallmentSubmitBean>();
        ASSERT_TRUE(bean && bean->install);
        InstallmentDao().insertOrReplace(*bean->install);
        ASSERT_DOUBLE_EQ(bean->install->money, 700);
        // The plan still holds 21 of interest. The first case leaves the charges empty and must
        // send a fee of 0, not this amount.
        ASSERT_DOUBLE_EQ(bean->install->fee, 21);

        // A new view for each case, so the preview count starts at 0 again.
        FakePrePayView v;
        InstallmentPrePayPresenter form(*bean->install, &v);
        form.loadPlanAsset();
        form.setSource(cash);
        form.setAmounts(QString::fromLatin1(c.amount), QString::fromLatin1(c.charges));
        form.payTime = QDateTime::currentSecsSinceEpoch();
        form.startPreview();
        ASSERT_EQ(v.previews, 1);
        EXPECT_EQ(v.request["fee"], c.fee);
        ASSERT_EQ(v.bills.size(), 2);
        EXPECT_DOUBLE_EQ(v.bills[0].money, 700);
        EXPECT_DOUBLE_EQ(v.bills[1].extra->transfee, c.fee);

        InstallmentPrePayPreviewPresenter save(v.request);
        ASSERT_TRUE(run(save.save()));
        const QList<Bill> made = BillDao().listByPackId(uid, *bean->install->packid);
        ASSERT_EQ(made.size(), 2);
        // The spend has type 0 and the repayment type 3. The fee belongs to the repayment, and a
        // bill without extra data counts as having none.
        for (const Bill& b : made) {
            if (b.type == 0) EXPECT_DOUBLE_EQ(b.money, 700);
            if (b.type == 3) EXPECT_DOUBLE_EQ(b.extra ? b.extra->transfee : 0, c.fee);
        }
        EXPECT_DOUBLE_EQ(AssetDao().findById(72)->money, cardBefore + c.card);
        EXPECT_DOUBLE_EQ(AssetDao().findById(71)->money, cashBefore + c.cash);
        EXPECT_DOUBLE_EQ(serverMoneyOf(72), cardBefore + c.card);
        EXPECT_DOUBLE_EQ(serverMoneyOf(71), cashBefore + c.cash);
    }
}
