// The account editor: what it starts from, its checks, the limit choices, and the save with the
// balance-difference bill, against the stand-in.
#include "asset_list_fixture.h"

#include "bean/installment.h"
#include "core/bills/bill_batch_operations.h"
#include "database/installment_dao.h"
#include "generated/s.h"
#include "standin_routes.h"
#include "ui/asset/submit/submit_asset_presenter.h"
#include "ui/parts/bill/bill_handler_logic.h"
#include "utils/events.h"

#include <QCoroTask>
#include <QtCore/QTimer>

namespace submit_asset_test_impl {

// An editor page without widgets: it records what it was asked and answers the difference page
// as told.
struct FakeEditorView : ISubmitAssetView {
    // Everything the presenter asks of the page is added up here and nothing is reset, so a test
    // that shares one view between several saves must either compare running totals or clear the
    // list itself.
    QStringList toasts;
    int rebuilds = 0;
    int nameFocused = 0;
    int unsynced = 0;
    int closed = 0;
    QList<QPair<double, double>> asked;
    // By default the difference page is answered but carries no params, which stands for "change
    // the balance without a bill". Assigning `{}` instead leaves it unanswered, and a save then
    // sends nothing.
    AssetDiffAnswer answer{.answered = true};
    void rebuild() override { ++rebuilds; }
    void toast(const QString& t) override { toasts << t; }
    void focusName() override { ++nameFocused; }
    void showUnsyncedBills() override { ++unsynced; }
    // The pair is recorded before the answer is given, old total first, so a test can check both
    // that it was asked and with which amounts. The coroutine has nothing to wait for and
    // completes with whatever answer holds at that moment.
    QCoro::Task<AssetDiffAnswer> askDifference(double oldTotal, double newTotal) override {
        asked.append({oldTotal, newTotal});
        co_return answer;
    }
    void closeEditor() override { ++closed; }
};

// The name and icon matter to the tests: the name ends up in the title of a new account ("-Cash")
// and the icon in the submitted JSON.
AssetType editorCashType() {
    AssetType t;
    t.name = QStringLiteral("Cash");
    t.icon = QStringLiteral("asset_cash.png");
    t.type = Asset::Cash;
    t.stype = 11;
    t.c = QStringLiteral("FF9800");
    return t;
}

AssetType editorCardType() {
    AssetType t;
    t.name = QStringLiteral("Credit Card");
    t.type = Asset::Credit;
    t.stype = 21;
    return t;
}

// Builds a plan with the two switches the tests need: incount and status decide whether it counts
// towards the card's debt. Money and fee stay separate, so a counted plan of 1000 with a fee of 50
// is expected to weigh 1050.
Installment editorPlan(const QString& uid, qint64 id, qint64 card, double money, double fee, int incount, int status) {
    Installment p = Installment::newInstance();
    p.id = id;
    p.userid = uid;
    p.assetid = card;
    p.money = money;
    p.fee = fee;
    p.incount = incount;
    p.status = status;
    InstallmentData d;
    d.feeincount = 1;
    p.data = d;
    return p;
}

} // namespace submit_asset_test_impl

using namespace submit_asset_test_impl;

class SubmitAsset : public AssetListTest {
protected:
    // Writes the card straight into the local table without telling the server, so it suits tests
    // that never save. The limit and shareid are both optional: a card has its own limit, or names
    // the card whose limit it uses.
    Asset storedCard(qint64 id, double money, std::optional<double> limit, std::optional<qint64> shareid = {}) {
        Asset a(uid);
        a.id = id;
        a.name = QStringLiteral("Card %1").arg(id);
        a.type = Asset::Credit;
        a.stype = 21;
        a.money = money;
        CreditInfo c;
        c.limit = limit;
        c.shareid = shareid;
        a.creditInfo = c;
        AssetDao().insertOrReplace(a);
        return a;
    }
    // Searches from the newest request back and decides on the first asset/submit it meets. The
    // form values are JSON text, so they come back parsed, and text that is not JSON would throw.
    std::optional<nlohmann::ordered_json> lastSubmitted(const char* key) {
        const std::vector<standin::RecordedRequest> sent = session->server().requests();
        for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
            if (it->path != "asset/submit") continue;
            for (const auto& [k, v] : it->form)
                if (k == key) return nlohmann::ordered_json::parse(v);
            // The newest submit lacks the key, so the search ends here. Going on would find the
            // field in an older save and hide that the last one left it out.
            return std::nullopt;
        }
        return std::nullopt;
    }
    // Counts over the whole test and not since the last call, which is why later checks expect 1
    // and then 2.
    int submits() { return session->server().arrivedCount("asset/submit"); }
    // A spend category of the user's default book as the stand-in keeps it.
    qint64 serverSpendCategory() {
        // The lock is held until the list is built, because the server works on the same store.
        // The account's tree must hold at least one category of this kind, as at(0) throws on an
        // empty list.
        std::lock_guard lock(store().mutex());
        const std::optional<std::string> tree = standin::categoryTreeFor(store(), suid(), -1, false);
        const nlohmann::ordered_json list = standin::categoryList(store(), *tree, 0);
        return list.at(0)["id"].get<qint64>();
    }
};

TEST_F(SubmitAsset, AnEditedCardShowsItsWholeDebtWithItsCountedPlans) {
    const Asset card = storedCard(5, -200, 5000);
    // Only the first plan counts: 1000 + 50 = 1050. The second has incount 0 and the third is
    // completed, so a total of -1350 or -1450 would show that one of these filters had failed.
    InstallmentDao().replaceAllOfUser(uid, {editorPlan(uid, 1, 5, 1000, 50, 1, Installment::InProgress),
                                            editorPlan(uid, 2, 5, 300, 0, 0, Installment::InProgress),
                                            editorPlan(uid, 3, 5, 400, 0, 1, Installment::Completed)});
    FakeEditorView view;
    // The caller's copy is older than the stored card: the stored one is edited.
    Asset older = card;
    // A value far from -200, so that an editor working from the caller's copy would be noticed at
    // once.
    older.money = 999;
    SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, older);
    p.afterFirstFrame();
    EXPECT_DOUBLE_EQ(p.state().storedMoney, -200);
    ASSERT_TRUE(p.state().installmentTotal);
    EXPECT_DOUBLE_EQ(*p.state().installmentTotal, -1050);
    // The page shows the stored money and the plans as one debt: -200 + -1050 = -1250, written
    // without decimals.
    EXPECT_EQ(p.state().balanceText, "-1250");
    EXPECT_EQ(p.title(), S::of().asset_submit_edit());
}

TEST_F(SubmitAsset, TheChecksOfASave) {
    FakeEditorView view;
    const S& s = S::of();
    SubmitAssetPresenter cash(&view, editorCashType(), std::nullopt, std::nullopt);
    EXPECT_EQ(cash.title(), s.asset_submit_create() + "-Cash");
    EXPECT_TRUE(cash.state().inCount);
    EXPECT_EQ(cash.state().currency, UserApiConfigs::getBaseCurrency());
    struct NameCase {
        QString name;
        std::optional<QString> refusal;
    };
    // The message is put together around the highest length allowed, so the 30 here must match the
    // longest name accepted below.
    const QString tooLong = s.alert_name_to_large_x_prefix() + "30" + s.alert_name_to_large_x_suffix();
    // The pair 30 and 31 marks the exact border. A name of blanks gets the same refusal as an
    // empty one, so blanks do not count as a name.
    for (const NameCase& c : QList<NameCase>{{QString(30, 'a'), std::nullopt},
                                             {QString(31, 'a'), tooLong},
                                             {"   ", s.alert_no_name()},
                                             {"", s.alert_no_name()}}) {
        cash.state().name = c.name;
        const SubmitAssetPresenter::Check check = cash.check();
        EXPECT_EQ(check.refusal, c.refusal) << c.name.size();
        // Each refusal in this table is about the name, so each must also ask for the name field
        // to be focused, and a passing name must not.
        EXPECT_EQ(check.focusName, c.refusal.has_value());
    }

    // A card: a limit of 0 passes, no limit and no shared card does not; the debt never goes
    // below the plans.
    SubmitAssetPresenter card(&view, editorCardType(), std::nullopt, std::nullopt);
    // The card gets a valid name first, so that the refusal checked next can only come from the
    // limit.
    card.state().name = "Card";
    EXPECT_EQ(card.check().refusal, s.asset_limit_not_set());
    // A limit of 0 is a set value and differs from an empty optional, which is what the check
    // refuses.
    card.setLimitAmount("0");
    EXPECT_FALSE(card.check().refusal);
    // The total is put straight into the state, so this part needs no stored card or plans.
    card.state().installmentTotal = -1050;
    struct DebtCase {
        QString entered;
        std::optional<QString> refusal;
        double stored;
    };
    // What is stored is the entry less the plans' total: -2000 - (-1050) = -950. An entry of -1000
    // is a smaller debt than the 1050 in plans and is refused. An entry of 0 is let through all
    // the same and stores 0 - (-1050) = 1050, and an empty field reads as 0.
    for (const DebtCase& c : QList<DebtCase>{{"-1000", QStringLiteral("总欠款不能小于已有分期欠款"), 0},
                                             {"-2000", std::nullopt, -950},
                                             {"0", std::nullopt, 1050},
                                             {"", std::nullopt, 1050}}) {
        card.state().balanceText = c.entered;
        const SubmitAssetPresenter::Check check = card.check();
        EXPECT_EQ(check.refusal, c.refusal) << c.entered.toStdString();
        if (!c.refusal) {
            EXPECT_DOUBLE_EQ(check.amountToStore, c.stored) << c.entered.toStdString();
        }
    }
}

TEST_F(SubmitAsset, AnAmountAndASharedCardReplaceEachOther) {
    // Card 1 owns a limit of 8000, card 2 has none and points to card 1, and card 3 starts with
    // its own 1000, so that sharing has an amount to replace.
    const Asset holder = storedCard(1, 0, 8000);
    const Asset sharing = storedCard(2, 0, std::nullopt, 1);
    const Asset edited = storedCard(3, 0, 1000);
    FakeEditorView view;
    SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, edited);
    // Picking a card that itself uses the holder's limit shares the holder's.
    p.setSharedCard(sharing);
    ASSERT_TRUE(p.state().sharedCard);
    // The reference is followed to its owner: card 2 was picked, but card 1 is kept. Keeping card
    // 2 would make a chain of cards in which the nearest one has no limit of its own.
    EXPECT_EQ(p.state().sharedCard->id, holder.id);
    // The 1000 it started with must be gone, since a limit and a shared card held together would
    // leave it open which one applies.
    EXPECT_FALSE(p.state().limit);
    p.setLimitAmount("1500");
    EXPECT_FALSE(p.state().sharedCard);
    EXPECT_DOUBLE_EQ(*p.state().limit, 1500);

    // A card whose limit others use knows it.
    SubmitAssetPresenter h(&view, std::nullopt, std::nullopt, holder);
    // Card 2 names card 1 in its shareid, and that sets the flag here. Nothing points to card 3,
    // so the first editor's flag stays false.
    h.afterFirstFrame();
    EXPECT_TRUE(h.state().limitSharedByOthers);
    EXPECT_FALSE(p.state().limitSharedByOthers);
}

TEST_F(SubmitAsset, ALimitIsAnUnsignedAmountOfTwoDecimalsAtMost) {
    FakeEditorView view;
    SubmitAssetPresenter p(&view, editorCardType(), std::nullopt, std::nullopt);
    // Gives the refused entries a value to leave untouched. Without it, a refusal could not be
    // told from an entry that cleared the limit.
    p.setLimitAmount("3000");
    struct LimitCase {
        QString typed;
        bool taken;
        double limit; // the limit afterwards
    };
    // The order matters, as all rows share one presenter: the refused ones expect the starting
    // 3000 and so must come before the first accepted one. "1e4" is refused although a number
    // parser would read it as 10000, and an empty entry sets 0 and does not unset the limit.
    for (const LimitCase& c : QList<LimitCase>{{"-5000.999", false, 3000},
                                               {"-5000", false, 3000},
                                               {"8000.555", false, 3000},
                                               {"1e4", false, 3000},
                                               {"8000.55", true, 8000.55},
                                               {"12.5", true, 12.5},
                                               {"", true, 0}}) {
        // The view collects its toasts, so without this a refusal would still show in the next
        // row.
        view.toasts.clear();
        EXPECT_EQ(p.setLimitAmount(c.typed), c.taken) << c.typed.toStdString();
        ASSERT_TRUE(p.state().limit) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(*p.state().limit, c.limit) << c.typed.toStdString();
        EXPECT_EQ(view.toasts, c.taken ? QStringList() : QStringList{S::of().alert_no_money()})
            << c.typed.toStdString();
    }
}

TEST_F(SubmitAsset, ANewAccountIsStoredAsTheServerAnswersWithoutADifferencePage) {
    FakeEditorView view;
    int submitted = 0;
    // The lambda holds a reference to a local counter, so it has to be unlistened before the test
    // ends.
    const auto token = listen(events::assetSubmit, [&](const Asset&) { ++submitted; });
    SubmitAssetPresenter p(&view, editorCashType(), std::nullopt, std::nullopt);
    // The blanks around the name must be gone in the request and in the stored account.
    p.state().name = "  Wallet ";
    p.state().balanceText = "100";
    p.state().currency = "USD"; // chosen while several currencies were on
    run(p.save());
    unlisten(events::assetSubmit, token);
    EXPECT_TRUE(view.asked.isEmpty()) << "a new account never asks about a difference";
    EXPECT_EQ(view.closed, 1);
    EXPECT_EQ(submitted, 1);
    const std::optional<nlohmann::ordered_json> v = lastSubmitted("v");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["name"], "Wallet");
    EXPECT_EQ((*v)["icon"], "asset_cash.png");
    // A missing key yields null here, which also differs from "USD", so the check holds whether
    // the currency is left out or sent with another value.
    EXPECT_NE((*v).value("currency", nlohmann::ordered_json()), "USD") << "multi-currency is off";
    EXPECT_FALSE(lastSubmitted("diffparams"));
    const QList<Asset> mine = AssetDao().listAllAssets(uid, -1);
    // Exactly one row: the account must not be stored twice, once as typed and once as answered.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].name, "Wallet");
    EXPECT_DOUBLE_EQ(mine[0].money, 100);
}

TEST_F(SubmitAsset, ABalanceChangeWaitsForUnpushedBillsAndAsksAboutTheDifference) {
    const standin::TrialAccounts ids = seed();
    FakeAssetListView listView;
    AssetListPresenter list(&listView);
    // Brings the seeded accounts into the local tables. Before this there is no local balance to
    // read or edit.
    run(list.doRefresh(true));
    const double cash = localMoney(ids.cash);
    FakeEditorView view;

    // A bill that cannot be pushed: nothing is sent.
    Bill spend = Bill::newInstance(uid, Bill::Spend, std::nullopt, Clock::nowSeconds(), 50);
    // The bill and the lowered balance are both written by hand, the way a locally booked spend
    // leaves them: the bill waits to be pushed while the account already shows 50 less.
    spend.assetid = ids.cash;
    spend.cateid = 11;
    BillDao().insertOrReplace(spend);
    Asset moved = *AssetDao().findById(ids.cash);
    moved.money = (Money::of(cash) - Money::of(50)).value();
    AssetDao().update(moved);
    // Ten failures in a row, so that a repeated attempt within the save cannot get the bill
    // through.
    session->server().failNext({.path = "bill/syncall", .status = 500, .times = 10});
    {
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *AssetDao().findById(ids.cash));
        p.state().name = "Pocket";
        run(p.save());
    }
    EXPECT_EQ(view.unsynced, 1);
    EXPECT_EQ(submits(), 0);
    // The failures are lifted first, and then any running sync is given up to three seconds to
    // end, so that the next save does not meet one half done.
    session->server().clearFailures();
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);

    // A rename pushes the waiting spend first and sends no difference.
    {
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *AssetDao().findById(ids.cash));
        p.state().name = "Pocket";
        run(p.save());
    }
    EXPECT_EQ(submits(), 1);
    // The money was not edited, so there is no difference to ask about, even though the server had
    // not yet heard of the 50.
    EXPECT_TRUE(view.asked.isEmpty());
    EXPECT_FALSE(lastSubmitted("diffparams"));
    EXPECT_EQ(BillDao().findById(spend.id)->descinfo, "Pocket") << "the bills name the account anew";
    // If the lowered balance were sent and the bill then booked on top of it, the server would end
    // at cash - 100. Pushing the bill first leaves it at cash - 50.
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), (Money::of(cash) - Money::of(50)).value()) << "counted once";

    // 100 less with "Generate": the server books a spend of 100.
    const double before = localMoney(ids.cash);
    const qint64 category = serverSpendCategory();
    view.answer = {.answered = true, .params = AssetDiffParams{.cateId = category, .billFlag = 0, .remark = "fix"}};
    int added = 0;
    // The checks run inside the callback, so added must be compared as well: with no event at all
    // they would pass unseen.
    const auto token = listen(events::billAdd, [&](const Bill& b) {
        ++added;
        EXPECT_EQ(b.type, Bill::Spend);
        EXPECT_DOUBLE_EQ(b.money, 100);
        EXPECT_EQ(b.cateid, category);
    });
    {
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *AssetDao().findById(ids.cash));
        // The amount goes through the editor's own formatting, so the state holds text of the same
        // form as the page would.
        p.state().balanceText = SubmitAssetPresenter::balanceText((Money::of(before) - Money::of(100)).value());
        run(p.save());
    }
    // The count is still 1 after three saves: neither the one stopped by the unpushed bill nor the
    // rename asked.
    ASSERT_EQ(view.asked.size(), 1);
    EXPECT_DOUBLE_EQ(view.asked[0].first, before);
    const std::optional<nlohmann::ordered_json> diff = lastSubmitted("diffparams");
    ASSERT_TRUE(diff);
    unlisten(events::billAdd, token);
    EXPECT_EQ(added, 1);
    // The whole object is compared, so a field sent in addition would fail this just as a missing
    // one would.
    EXPECT_EQ(*diff, (nlohmann::ordered_json{{"cateid", category}, {"billflag", 0}, {"remark", "fix"}}));
    EXPECT_DOUBLE_EQ(localMoney(ids.cash), (Money::of(before) - Money::of(100)).value());
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), localMoney(ids.cash));
    // The difference bill deleted and pushed: the balance is back where it was, on both sides.
    qint64 diffBill = 0;
    // The earlier spend of 50 is on the same account, so the bill is picked out by its category
    // and its amount of 100.
    for (const Bill& b : BillDao().listByAsset(uid, ids.cash))
        if (b.cateid == category && b.money == 100) diffBill = b.id;
    ASSERT_GT(diffBill, 0);
    // Deleting locally gives the 100 back on this side only. The server follows with the push
    // below, so both steps are needed before the two balances are compared.
    run(bill_handler_logic::deleteLocally(*BillDao().findById(diffBill)));
    ASSERT_TRUE(run(bill_batch_operations::pushWaitingBills()));
    EXPECT_DOUBLE_EQ(localMoney(ids.cash), before);
    EXPECT_DOUBLE_EQ(serverMoney(ids.cash), before);

    // Left without an answer: nothing is sent.
    view.answer = {};
    {
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *AssetDao().findById(ids.cash));
        // Any amount other than the present balance will do, as it only has to make the editor
        // ask.
        p.state().balanceText = "1";
        run(p.save());
    }
    // Still the rename and the edit with a bill, so the unanswered save added no request.
    EXPECT_EQ(submits(), 2);
}

TEST_F(SubmitAsset, BalancesAgreeAfterASyncForEveryKindOfEdit) {
    FakeEditorView view;
    // Checks both sides twice: after the push, and again after a sync, which would bring out a
    // balance that only looked right locally. A failed ASSERT_TRUE leaves just this lambda, so the
    // test goes on with its next step.
    auto agree = [&](qint64 id, double expected, const char* step) {
        ASSERT_TRUE(run(bill_batch_operations::pushWaitingBills())) << step;
        EXPECT_DOUBLE_EQ(localMoney(id), expected) << step;
        EXPECT_DOUBLE_EQ(serverMoney(id), expected) << step;
        dataSyncerV2().resetForTest();
        run(dataSyncerV2().startSync());
        EXPECT_DOUBLE_EQ(localMoney(id), expected) << step << ", after a sync";
        EXPECT_DOUBLE_EQ(serverMoney(id), expected) << step << ", after a sync";
    };
    // Each edit gets a new presenter on the account as now stored, so no state is carried over.
    // The change is applied after afterFirstFrame(), so that it has the last word on what save()
    // sees and a card's plans are already known.
    auto edit = [&](qint64 id, std::function<void(SubmitAssetState&)> change, AssetDiffAnswer answer) {
        view.answer = std::move(answer);
        SubmitAssetPresenter p(&view, std::nullopt, std::nullopt, *AssetDao().findById(id));
        p.afterFirstFrame();
        change(p.state());
        run(p.save());
    };
    {
        SubmitAssetPresenter p(&view, editorCashType(), std::nullopt, std::nullopt);
        p.state().name = "Cash";
        p.state().balanceText = "100";
        run(p.save());
    }
    // The account just made is the only one, so the first of the list is it. Its id is read back
    // because the test did not choose it.
    const qint64 cash = AssetDao().listAllAssets(uid, -1).value(0).id;
    agree(cash, 100, "made with 100");

    // 100 to 80 with "Generate": the server books a spend of 20 in the category's book.
    const qint64 category = serverSpendCategory();
    // The difference is 80 - 100 = -20, and a falling balance has to become a spend of 20.
    edit(cash, [](SubmitAssetState& s) { s.balanceText = "80"; },
         {.answered = true, .params = AssetDiffParams{.cateId = category}});
    agree(cash, 80, "100 to 80 with a bill");
    QList<Bill> made;
    for (const Bill& b : BillDao().listByAsset(uid, cash))
        if (b.cateid == category) made << b;
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].type, Bill::Spend);
    EXPECT_DOUBLE_EQ(made[0].money, 20);
    EXPECT_EQ(made[0].bookId, -1) << "the category's book";

    // The difference bill deleted: back to 100.
    run(bill_handler_logic::deleteLocally(made[0]));
    // The 20 must come back on both sides. A server that kept its own correction would still say
    // 80.
    agree(cash, 100, "difference bill deleted");

    // 100 to 130 without a bill.
    const int billsBefore = int(BillDao().listByAsset(uid, cash).size());
    // Answered without params: the balance moves by 30, and no bill may explain it.
    edit(cash, [](SubmitAssetState& s) { s.balanceText = "130"; }, {.answered = true});
    // The earlier save did send diffparams, but only the newest submit is looked at.
    EXPECT_FALSE(lastSubmitted("diffparams"));
    agree(cash, 130, "100 to 130 without a bill");
    EXPECT_EQ(BillDao().listByAsset(uid, cash).size(), billsBefore);

    // A rename while a spend of 50 waits: the spend goes first and counts once.
    Bill spend = Bill::newInstance(uid, Bill::Spend, std::nullopt, Clock::nowSeconds(), 50);
    spend.assetid = cash;
    spend.cateid = category;
    BillDao().insertOrReplace(spend);
    Asset moved = *AssetDao().findById(cash);
    // 130 - 50, entered by hand as the waiting spend would have left it.
    moved.money = 80;
    AssetDao().update(moved);
    // The empty answer would stop the save if a difference were asked for, so the new name
    // arriving also shows that none was.
    edit(cash, [](SubmitAssetState& s) { s.name = "Pocket"; }, {});
    EXPECT_EQ(AssetDao().findById(cash)->name, "Pocket");
    // Counting the spend twice would give 30 on the server.
    agree(cash, 80, "renamed while a spend waited");

    // A card with plans of 1,050 set to a whole debt of 2,000 stores 950.
    {
        SubmitAssetPresenter p(&view, editorCardType(), std::nullopt, std::nullopt);
        p.state().name = "Card";
        p.setLimitAmount("5000");
        run(p.save());
    }
    qint64 card = 0;
    // The cash account is in the list too, so the card is found by its type.
    for (const Asset& a : AssetDao().listAllAssets(uid, -1))
        if (a.type == Asset::Credit) card = a.id;
    ASSERT_GT(card, 0);
    // The plan can be stored only now, because it needs the id the card was given.
    InstallmentDao().replaceAllOfUser(uid, {editorPlan(uid, 1, card, 1000, 50, 1, Installment::InProgress)});
    edit(card, [](SubmitAssetState& s) { s.balanceText = "-2000"; }, {.answered = true});
    // The plans are no part of the stored balance: -2000 - (-1050) = -950 is what both sides must
    // hold.
    agree(card, -950, "card debt with its plans");
}
