#include "baoxiao_fixture.h"

#include "core/api_configs.h"
#include "core/sync/data_syncer_v2.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_finish_presenter.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"

#include <QtTest/QTest>

using namespace baoxiao_fixture;

namespace baoxiao_presenter_test {

// Each share belongs to the open amount at the same index.
struct SplitCase {
    const char* name;
    QList<double> open; // oldest first
    double amount;
    QList<double> shares;
};

// Ids count up from 100 and times from 1000, so list order is age order and a share can be matched
// by id.
QList<Bill> billsOf(const QList<double>& open) {
    QList<Bill> out;
    for (int i = 0; i < open.size(); ++i)
        out << spend5(100 + i, open[i], 1000 + i);
    return out;
}

// Records what the form asks of its widgets; confirms every question at once.
struct FakeFinishView : IBaoxiaoFinishView {
    int mixed = 0, redraws = 0, finishes = 0;
    QList<CurrencyExtra> dialogs;
    QStringList questions, toasts;
    bool prepared = true;
    void showMixedCurrency() override { ++mixed; }
    void openCurrencyDialog(const CurrencyExtra& v, const std::optional<Asset>&) override { dialogs << v; }
    bool imagesPrepared() const override { return prepared; }
    QStringList imageKeys() const override { return {}; }
    // The answer comes before confirm returns, so whatever follows a question runs inside the call
    // that asked it.
    void confirm(const QString& message, std::function<void()> yes) override {
        questions << message;
        yes();
    }
    void toast(const QString& text) override { toasts << text; }
    void redraw() override { ++redraws; }
    void finished() override { ++finishes; }
};

} // namespace baoxiao_presenter_test

using namespace baoxiao_presenter_test;

TEST(BaoxiaoSplit, AmountGoesToTheOldestBillsFirstAndTheNewestTakesTheRest) {
    // With 30, 50 and 20 open, an amount of 60 fills the first bill, puts 30 on the second and
    // leaves 0 for the third. With 130 the first two take 30 and 50, and the newest gets the
    // remaining 50 although just 20 is open on it.
    const QList<SplitCase> cases = {
        {"below the total", {30, 50, 20}, 60, {30, 30, 0}},
        {"one runs out, a middle bill gets 0", {30, 50, 20, 10}, 40, {30, 10, 0, 0}},
        {"above the total", {30, 50, 20}, 130, {30, 50, 50}},
        {"equal to the total", {30, 50, 20}, 100, {30, 50, 20}},
        {"fully refunded bill gets 0", {0, 50, 20}, 60, {0, 50, 10}},
        {"fully refunded newest takes the rest", {30, 0}, 40, {30, 10}},
        {"one bill takes all", {30}, 77.5, {77.5}},
        {"cents stay exact", {0.1, 0.2, 0.3}, 0.6, {0.1, 0.2, 0.3}},
    };
    for (const SplitCase& c : cases) {
        const QList<BaoxiaoShare> got = baoxiao_split::byAmount(billsOf(c.open), c.amount);
        ASSERT_EQ(got.size(), c.shares.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].billId, 100 + i) << c.name;
            EXPECT_DOUBLE_EQ(got[i].money, c.shares[i]) << c.name << " bill " << i;
            // Splitting a plain amount leaves the currency part empty; byCurrency is what fills
            // it.
            EXPECT_FALSE(got[i].curr) << c.name;
        }
    }
}

TEST(BaoxiaoSplit, CurrencyValuesSplitByTheSourceShares) {
    const QList<BaoxiaoShare> got =
        baoxiao_split::byCurrency(billsOf({30, 70}), values("USD", 100, "CNY", 700, "CNY", 700));
    ASSERT_EQ(got.size(), 2);
    // The source 100 splits into 30 and 70 by the open amounts, and target and base follow the
    // same ratio: 30 percent of 700 is 210, and the newest bill gets 490.
    EXPECT_EQ(*got[0].curr, values("USD", 30, "CNY", 210, "CNY", 210));
    EXPECT_EQ(*got[1].curr, values("USD", 70, "CNY", 490, "CNY", 490));
}

TEST(BaoxiaoSplit, ANewestBillLeftWithANegativeShareIsLeftOut) {
    // The two older bills take the whole source total; their target shares round up (0.035 each
    // to 0.04), leaving -0.01 for the newest.
    const QList<BaoxiaoShare> got =
        baoxiao_split::byCurrency(billsOf({1, 1, 1}), values("USD", 2, "EUR", 0.07, "CNY", 10));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].billId, 100);
    EXPECT_EQ(got[1].billId, 101);
    // One of two source units is half, so the base share is 5, and the target half of 0.07 rounds
    // to 0.04.
    EXPECT_EQ(*got[1].curr, values("USD", 1, "EUR", 0.04, "CNY", 5));
    // Here the source total covers all three bills, so the newest one gets a share of 1 and stays
    // in the result.
    const QList<BaoxiaoShare> exact =
        baoxiao_split::byCurrency(billsOf({1, 1, 1}), values("USD", 3, "EUR", 3, "CNY", 3));
    EXPECT_EQ(exact.size(), 3);
}

// The selection follows one currency key for all its bills. Single taps are checked with canTap,
// while addAll takes a group without that check and can leave the selection mixed.
TEST(BaoxiaoSelection, CurrencyKeysAndTotals) {
    SelectBillNotifier sel;
    int changes = 0;
    QObject::connect(&sel, &StateNode::changed, [&] { ++changes; });
    Bill plain = spend5(1, 0.1, 10);
    Bill base = spend5(2, 0.2, 20);
    base.setCurrencyExtra(values("CNY", 0.2, "CNY", 0.2, "CNY", 0.2));
    EXPECT_TRUE(sel.toggle(plain));
    EXPECT_FALSE(sel.canTap(base)) << "values in the base code and no values are two currencies";
    EXPECT_TRUE(sel.canTap(plain)) << "clearing a bill of the one currency";
    // Has no currency values, like the first bill, so both share one key.
    Bill other = spend5(3, 0.2, 30);
    sel.addAll({other});
    EXPECT_DOUBLE_EQ(sel.totalMoney(), 0.3);
    EXPECT_EQ(sel.length(), 2);
    sel.addAll({base});
    EXPECT_FALSE(sel.canTap(plain)) << "a group made the selection mixed: every tap is refused";
    // The call does take the bill out, and false means it is no longer selected: removeAll below
    // names just the other two, and yet the selection ends up empty.
    EXPECT_FALSE(sel.toggle(plain));
    sel.removeAll({other, base});
    EXPECT_TRUE(sel.isEmpty());
    // Two toggles, two addAll calls and one removeAll, each with one notification; the canTap
    // questions cause none.
    EXPECT_EQ(changes, 5);
    Bill old = spend5(4, 50, 40);
    // A bill with the older mark and no map counts with its whole amount, here 50.
    old.ensureExtra().baoxiaoed = 1;
    sel.addAll({old});
    EXPECT_TRUE(sel.hasReimbursed());
    EXPECT_DOUBLE_EQ(sel.totalEDMoney(), 50);
}

TEST(BaoxiaoSelection, EachOpeningStartsEmpty) {
    {
        // The inner scope ends the only watcher's life. That must drop the notifier, so that the
        // next opening builds a new one instead of showing the old selection.
        QObject owner;
        auto p = baoxiaoSelectProvider().watch(&owner);
        p->toggle(spend5(1, 5, 1));
        EXPECT_EQ(baoxiaoSelectProvider().get()->length(), 1);
    }
    EXPECT_FALSE(baoxiaoSelectProvider().isAlive());
    QObject again;
    EXPECT_TRUE(baoxiaoSelectProvider().watch(&again)->isEmpty());
}

TEST_F(BaoxiaoTest, ReimbursingWithoutAccountSendsNullListsAndStoresTheRecords) {
    const Bill a = putSpend(7001, 30, 1000);
    const Bill b = putSpend(7002, 70, 2000);
    BxPresenterImpl p;
    // The 60 goes to the older bill first: 7001 takes its full 30 and 7002 the other 30 of its 70,
    // as the sent map shows.
    const bool ok = bxRun(p.doBaoxiao({{a.id, a}, {b.id, b}}, {.time = 1700000000, .amount = 60}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(sentField("baoxiao/baoxiao", "tags"), "null");
    EXPECT_EQ(sentField("baoxiao/baoxiao", "images"), "null");
    EXPECT_FALSE(sentField("baoxiao/baoxiao", "did"));
    EXPECT_FALSE(sentField("baoxiao/baoxiao", "remark"));
    // Both sides are parsed, so spacing and key order in the request do not matter.
    EXPECT_EQ(nlohmann::json::parse(*sentField("baoxiao/baoxiao", "v")),
              nlohmann::json::parse(R"({"7001":{"money":30.0},"7002":{"money":30.0}})"));
    EXPECT_EQ(events, (QStringList{"asset", "main", "baoxiao"}));
    const Bill stored7001 = *stored(a.id);
    EXPECT_TRUE(stored7001.hasBaoxiaoEdV2());
    EXPECT_FALSE(stored7001.hasBaoxiaoedOld()) << "the server writes only the map";
    EXPECT_DOUBLE_EQ(stored(b.id)->getBaoXiaoedMoneyCompat(), 30);
    EXPECT_DOUBLE_EQ(balance(41), 100) << "no account, no balance";
}

TEST_F(BaoxiaoTest, AReimbursedBillIsInTheReimbursedAndAllListsAtOnce) {
    // The server keeps a pushed bill as it came, "not yet pushed" status included.
    const Bill a = putSpend(7011, 40, 1000);
    // Puts a copy with status 2 on the server while the local row keeps 1. The last check makes
    // sure the answer's status does not end up in the local table.
    Bill pushed = a;
    pushed.status = 2;
    session->server().putBillAs(uid.toStdString(), pushed.toJson());
    BxPresenterImpl p;
    // Lists bill ids through the presenter's own filter, so the test sees what a page would show,
    // not merely what is stored.
    auto listed = [&](BXFilterType type) {
        QList<qint64> ids;
        for (const Bill& b : p.refresh(type, a.bookId, std::nullopt, false))
            ids << b.id;
        return ids;
    };
    ASSERT_EQ(listed(BXFilterType::Not), QList<qint64>{a.id});
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, a}}, {.time = 1700000000, .amount = 40})));
    EXPECT_EQ(listed(BXFilterType::OnlyHas), QList<qint64>{a.id});
    EXPECT_EQ(listed(BXFilterType::All), QList<qint64>{a.id});
    EXPECT_TRUE(listed(BXFilterType::Not).isEmpty());
    EXPECT_EQ(stored(a.id)->status, 1);
}

TEST_F(BaoxiaoTest, AnAnswerWithoutItsResultCountsAsDoneAndSyncs) {
    const Bill a = putSpend(7001, 30, 1000);
    int synced = 0;
    const auto token = listen(events::billOnSyncSuccess, [&](const QList<int>&) { ++synced; });
    // A success code without any data: the server accepted the call but gave no rows to store.
    session->server().failNext({.path = "baoxiao/baoxiao", .rawBody = R"({"ec":200,"em":""})"});
    BxPresenterImpl p;
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, a}}, {.account = cash, .time = 1700000000, .amount = 30})));
    EXPECT_EQ(events, (QStringList{"asset", "main", "baoxiao"}));
    EXPECT_TRUE(testenv::waitUntil([&] { return synced > 0; })) << "a sync brings what the answer left out";
    // The callback refers to a local counter, so it has to be removed before the test ends.
    unlisten(events::billOnSyncSuccess, token);
}

// Once the server answered, the reimbursement is made: a device that could not store it says
// so, counts it as done and leaves the rest to the sync.
TEST_F(BaoxiaoTest, AReimbursementNotStoredHereSaysSoAndSyncs) {
    struct Case {
        const char* name;
        const char* refusedTable; // a trigger refuses every insert there
        const char* answer;       // raw answer of the server, else its own
        bool stored;
    };
    const Case cases[] = {
        {"stored", nullptr, nullptr, true},
        {"bills refused", "user_bill", nullptr, false},
        {"account refused", "user_asset", nullptr, false},
        {"unreadable answer", nullptr, R"({"ec":200,"em":""})", false},
    };
    BxPresenterImpl p;
    qint64 id = 7001;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a bill nobody has reimbursed yet, written before the trigger exists,
        // which would otherwise refuse this insert too.
        const Bill a = putSpend(++id, 30, 1000);
        // Read afresh each round, because the first case already moved the balance.
        const double before = balance(41);
        events.clear();
        testsupport::services().calls.clear();
        if (c.answer) session->server().failNext({.path = "baoxiao/baoxiao", .rawBody = c.answer});
        // insertOrReplace fires insert triggers even for an existing row, so this blocks updates
        // made that way too. Raising ABORT makes the statement fail like a real write error.
        if (c.refusedTable)
            db().exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                     "'refused'); END")
                          .arg(QLatin1String(c.refusedTable)));
        EXPECT_TRUE(bxRun(p.doBaoxiao({{a.id, a}}, {.account = cash, .time = 1700000000, .amount = 30})));
        if (c.refusedTable) db().exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(QLatin1String(c.refusedTable)));

        QStringList toasts;
        // The services log their calls as text; cutting six characters removes the "toast:"
        // prefix.
        for (const QString& call : testsupport::services().calls)
            if (call.startsWith(QStringLiteral("toast:"))) toasts << call.mid(6);
        EXPECT_EQ(toasts, c.stored ? QStringList{} : QStringList{S::of().baoxiao_done_stored_later()});
        EXPECT_EQ(events, (QStringList{"asset", "main", "baoxiao"})) << "done either way";
        if (c.refusedTable) {
            EXPECT_FALSE(stored(a.id)->hasBaoxiaoedCompat()) << "nothing of the answer half-stored";
            EXPECT_DOUBLE_EQ(balance(41), before);
        }
        // A sync still running could store rows during the next case, and its remembered start
        // could hold the next sync back.
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
        dataSyncerV2().resetForTest();
    }
}

TEST_F(BaoxiaoTest, AFailedCallStoresNothing) {
    const Bill a = putSpend(7001, 30, 1000);
    // An error code is a real refusal, unlike the empty success answer above: the result is false,
    // no event fires, and the bill and balance stay as they were.
    session->server().failNext({.path = "baoxiao/baoxiao", .ec = 500, .em = "no"});
    BxPresenterImpl p;
    EXPECT_FALSE(bxRun(p.doBaoxiao({{a.id, a}}, {.account = cash, .time = 1, .amount = 30})));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(stored(a.id)->hasBaoxiaoedCompat());
    EXPECT_DOUBLE_EQ(balance(41), 100);
}

TEST_F(BaoxiaoTest, CancellingUndoesEveryRecordAndSavesEachAccountOnce) {
    const Bill a = putSpend(7001, 30, 1000);
    const Bill b = putSpend(7002, 70, 2000);
    const Bill never = putSpend(7003, 5, 3000);
    BxPresenterImpl p;
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, a}}, {.account = cash, .time = 1, .amount = 10})));
    // Passes the stored copy, because the first variable does not know the record made by the call
    // before.
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, *stored(a.id)}}, {.account = cash, .time = 2, .amount = 15})));
    ASSERT_TRUE(bxRun(p.doBaoxiao({{b.id, b}}, {.time = 3, .amount = 20})));
    // 100 plus 10 plus 15; the 20 for the other bill named no account and moved no balance.
    EXPECT_DOUBLE_EQ(balance(41), 125);
    ASSERT_EQ(stored(a.id)->extra->getBaoxiaoEDCount(), 2);
    // A record that the bill's map does not name, and a named record already gone locally.
    Bill loose = spend5(7100, 3, 5, uid);
    loose.type = Bill::BaoxiaoRecord;
    loose.assetid = 41;
    // Ties the record to the second bill from its own side only, so a cancellation that followed
    // just the bill's map would miss it.
    loose.ensureExtra().bxsid = b.id;
    BillDao().insertOrReplace(loose);
    // The pairs in the map start with the record id. Removing that row makes the cancellation meet
    // a name without a record.
    const qint64 goneRecord = stored(b.id)->extra->bxs->first().first;
    BillDao().remove(goneRecord);
    events.clear();

    // Includes a bill that was never reimbursed; its id is still sent, and it must not make the
    // call fail.
    QHash<qint64, Bill> selected{{a.id, *stored(a.id)}, {b.id, *stored(b.id)}, {never.id, never}};
    ASSERT_TRUE(bxRun(p.cancelBaoXiao(selected)));
    auto sent = nlohmann::json::parse(*sentField("baoxiao/cancelbaoxiao", "v"));
    // The ids come from a hash, whose order is not fixed, so they are sorted before the
    // comparison.
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, nlohmann::json::parse("[7001,7002,7003]"));
    EXPECT_DOUBLE_EQ(balance(41), 100) << "both records of one account came off; the loose one moved nothing";
    EXPECT_EQ(events, (QStringList{"asset", "main", "baoxiao"}));
    for (qint64 id : {a.id, b.id, never.id})
        EXPECT_FALSE(stored(id)->hasBaoxiaoEdV2()) << id;
    EXPECT_EQ(db().query("SELECT COUNT(*) AS n FROM user_bill WHERE type=21").first()["n"].get<qint64>(), 0);
}

// Locally a cancellation empties only the map; a bill also under the older mark counts as
// reimbursed until the sync brings the server's copy, which is reimbursed in no form.
TEST_F(BaoxiaoTest, ACancelledBillComesBackFromTheSyncNotReimbursed) {
    Bill a = baoxiao_fixture::spend5(7001, 30, 1000, uid);
    BillExtra older;
    older.baoxiaoed = 1;
    a.extra = older;
    BillDao().insertOrReplace(a);
    session->server().putBillAs(uid.toStdString(), a.toJson());
    BxPresenterImpl p;
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, *stored(a.id)}}, {.account = cash, .time = 2000, .amount = 30})));
    ASSERT_TRUE(stored(a.id)->hasBaoxiaoEdV2());
    ASSERT_TRUE(bxRun(p.cancelBaoXiao({{a.id, *stored(a.id)}})));
    EXPECT_FALSE(stored(a.id)->hasBaoxiaoEdV2());
    EXPECT_TRUE(stored(a.id)->hasBaoxiaoedOld()) << "the older mark is the server's to clear";

    // Lets a sync from the calls above end and forgets its start time, so that the explicit one
    // below really runs.
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
    dataSyncerV2().resetForTest();
    ASSERT_TRUE(bxRun(dataSyncerV2().startSync()));
    const Bill synced = *stored(a.id);
    EXPECT_FALSE(synced.hasBaoxiaoedCompat());
    EXPECT_DOUBLE_EQ(synced.getBaoXiaoedMoneyCompat(), 0);
    EXPECT_EQ(rows("user_bill"), 1) << "no record came back";
    EXPECT_DOUBLE_EQ(balance(41), 100);
}

TEST_F(BaoxiaoTest, AFailingLocalWriteLeavesTheDatabaseUnchanged) {
    const Bill a = putSpend(7001, 30, 1000);
    BxPresenterImpl p;
    ASSERT_TRUE(bxRun(p.doBaoxiao({{a.id, a}}, {.account = cash, .time = 1, .amount = 30})));
    const Bill reimbursed = *stored(a.id);
    const qint64 before = rows("user_bill");
    // Refuses the account write alone. If the bill changes were not undone with it, the row count
    // or the bill's map below would differ.
    db().exec(QStringLiteral(
        "CREATE TRIGGER refuse_asset BEFORE INSERT ON user_asset BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    events.clear();
    // A refused local write makes the cancellation return false and fire nothing, whereas
    // doBaoxiao reports success once the server has answered.
    EXPECT_FALSE(bxRun(p.cancelBaoXiao({{a.id, reimbursed}})));
    db().exec(QStringLiteral("DROP TRIGGER refuse_asset"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(rows("user_bill"), before);
    EXPECT_TRUE(stored(a.id)->hasBaoxiaoEdV2());
    // 100 plus the 30 reimbursed, so the cancellation took nothing off.
    EXPECT_DOUBLE_EQ(balance(41), 130);
}

TEST_F(BaoxiaoTest, UpgradeStoresTheFlagOnlyWhenTheServerConverted) {
    session->server().failNext({.path = "baoxiao/upgradev2", .rawBody = R"({"ec":200,"em":"","data":{"v":0}})"});
    EXPECT_FALSE(bxRun(BxPresenterImpl::upgrade()));
    session->server().failNext({.path = "baoxiao/upgradev2", .ec = 500, .em = "no"});
    EXPECT_FALSE(bxRun(BxPresenterImpl::upgrade()));
    EXPECT_FALSE(BxPresenterImpl::isUpgraded());
    EXPECT_TRUE(bxRun(BxPresenterImpl::upgrade()));
    EXPECT_TRUE(BxPresenterImpl::isUpgraded());
    testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
}

// The finish form over a selection of one bill, with the account row switched on.
class FinishFormTest : public BaoxiaoTest {
protected:
    // The bill is selected before the form is built, so start already sees a selection. The
    // returned reference is valid until the next open or the end of the test.
    BaoxiaoFinishPresenter& open(const Bill& first) {
        UserApiConfigs::updateUserSwitch("asseton", 1);
        sel->toggle(first);
        _form = std::make_unique<BaoxiaoFinishPresenter>(&view, sel, std::make_shared<BxPresenterImpl>());
        _form->start();
        return *_form;
    }
    std::shared_ptr<SelectBillNotifier> sel = std::make_shared<SelectBillNotifier>();
    FakeFinishView view;

private:
    // Declared last so that it is destroyed first, while the view it points to still exists.
    std::unique_ptr<BaoxiaoFinishPresenter> _form;
};

TEST_F(FinishFormTest, QuestionAmountAndRememberedAccount) {
    // Stored before the form opens, because the form is expected to pick the remembered account up
    // by itself.
    KV::saveUserInt(QString::fromLatin1(BxPresenterImpl::kLastInAssetKey), 41);
    const Bill a = putSpend(7001, 30, 1000);
    BaoxiaoFinishPresenter& form = open(a);
    ASSERT_TRUE(form.account());
    EXPECT_EQ(form.account()->id, 41);
    // Too large an amount is refused with a toast, and the amount in use stays the bill's 30.
    EXPECT_FALSE(form.applyCustomAmount("10000000000"));
    EXPECT_EQ(view.toasts.size(), 1);
    EXPECT_DOUBLE_EQ(form.finalMoney(), 30);
    EXPECT_TRUE(form.applyCustomAmount(""));
    EXPECT_DOUBLE_EQ(form.finalMoney(), 0) << "an empty field reads 0";
    EXPECT_TRUE(form.applyCustomAmount("12.5"));
    form.chooseAccount(std::nullopt);

    // Two quick completions send one request.
    auto first = form.doBaoXiao();
    // A QCoro task starts running when it is called, so the first completion is already under way
    // here. The second ends with false and sends no request of its own.
    auto second = form.doBaoXiao();
    EXPECT_FALSE(bxRun(std::move(second)));
    EXPECT_TRUE(bxRun(std::move(first)));
    EXPECT_EQ(session->server().arrivedCount("baoxiao/baoxiao"), 1);
    EXPECT_TRUE(sel->isEmpty());
    EXPECT_FALSE(form.customAmount());
    EXPECT_EQ(view.finishes, 1);
    EXPECT_FALSE(KV::getUserInt(QString::fromLatin1(BxPresenterImpl::kLastInAssetKey)))
        << "completing without an account forgets the remembered one";

    // Completing emptied the selection, so the bill is selected again from its stored copy to
    // reach the question.
    sel->toggle(*stored(a.id));
    view.questions.clear();
    form.onNext();
    ASSERT_EQ(view.questions.size(), 1);
    EXPECT_EQ(view.questions[0], S::of().baoxiao_finish_confirm_msg_without_asset());
}

TEST_F(FinishFormTest, KeepsEveryFieldWhenTheCallFails) {
    BaoxiaoFinishPresenter& form = open(putSpend(7001, 30, 1000));
    form.chooseAccount(cash);
    form.applyCustomAmount("20");
    form.setRemark("taxi");
    form.setTagIds(QStringList{"t1"});
    session->server().failNext({.path = "baoxiao/baoxiao", .ec = 500, .em = "no"});
    // A failed call must leave account, amount, remark, tags and selection as entered, so the user
    // can try again, and must clear the busy state or the form would stay blocked.
    EXPECT_FALSE(bxRun(form.doBaoXiao()));
    EXPECT_EQ(sel->length(), 1);
    EXPECT_EQ(form.customAmount(), 20.0);
    EXPECT_EQ(form.account()->id, 41);
    EXPECT_EQ(form.remark(), "taxi");
    EXPECT_EQ(form.tagIds(), QStringList{"t1"});
    EXPECT_EQ(view.finishes, 0);
    EXPECT_FALSE(form.busy());
}

TEST_F(FinishFormTest, CurrencyCheck) {
    const Asset usd = putAccount(42, 0, QStringLiteral("USD"));
    Bill foreign = putSpend(7001, 30, 1000);
    // Set on the copy in memory after the bill was stored; the form reads the selected object, so
    // that is enough.
    foreign.setCurrencyExtra(values("USD", 30, "CNY", 210, "CNY", 210));
    BaoxiaoFinishPresenter& form = open(putSpend(7002, 10, 900));
    EXPECT_EQ(form.currencyDecision(), BaoxiaoFinishPresenter::CurrencyCheck::Pass) << "no values, no account";
    // The selected bill has no currency values, but a USD account needs a conversion, so the same
    // selection now requires the dialog.
    form.chooseAccount(usd);
    EXPECT_EQ(form.currencyDecision(), BaoxiaoFinishPresenter::CurrencyCheck::NeedDialog);
    sel->clear();
    sel->toggle(foreign);
    form.chooseAccount(std::nullopt);
    EXPECT_FALSE(form.checkCurrency()) << "values need the dialog once, even without an account";
    ASSERT_EQ(view.dialogs.size(), 1);
    EXPECT_EQ(view.dialogs[0].srcSymbol, "USD");
    form.setCurrencyValues(values("USD", 30, BeanEnv::baseCurrency(), 200, BeanEnv::baseCurrency(), 200));
    EXPECT_TRUE(form.checkCurrency());
    // The amount becomes the source value, 30, and not the converted 200.
    EXPECT_EQ(form.customAmount(), 30.0);
    form.chooseAccount(usd);
    EXPECT_FALSE(form.currencyValues()) << "an account outside the values' target drops them";
    // The target now matches the chosen account's USD, so these values are kept and the received
    // line can show the target amount.
    form.setCurrencyValues(values("USD", 30, "USD", 30, "CNY", 200));
    EXPECT_EQ(
        form.receivedLine(),
        "+" + date_utils::formatMoney(30, {.currencySign = CurrencyHelper::getCurrencySign(QStringLiteral("USD"))}));
    form.applyCustomAmount("25");
    EXPECT_FALSE(form.currencyValues()) << "a custom amount after a conversion drops the values";
    // Adds a bill without values next to the USD one through addAll, which does not refuse a
    // second currency.
    sel->addAll({spend5(7003, 1, 5, uid)});
    EXPECT_EQ(form.currencyDecision(), BaoxiaoFinishPresenter::CurrencyCheck::Mixed);
    // With a mixed selection the form stops at the notice, and no request reaches the server.
    form.onNext();
    EXPECT_EQ(view.mixed, 1);
    EXPECT_EQ(session->server().arrivedCount("baoxiao/baoxiao"), 0);
}
