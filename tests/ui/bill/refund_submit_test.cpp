#include "refund_fixture.h"

#include "bill_store.h"

#include "bean/currency_extra.h"
#include "core/api_configs.h"
#include "core/sync/data_syncer_v2.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_presenter.h"
#include "ui/parts/asset/choose_asset_sheet_logic.h"
#include "utils/database/sqlite_db.h"
#include "utils/store_seam.h"

namespace refund_submit_test {

// Builds a conversion from dollars into yuan. Target and base are the same currency here, so both
// carry the same value; usd(20, 140) stands for a rate of 7.
CurrencyExtra usd(double src, double target) {
    CurrencyExtra c;
    c.srcSymbol = QStringLiteral("USD");
    c.srcValue = src;
    c.targetSymbol = QStringLiteral("CNY");
    c.targetValue = target;
    c.baseSymbol = QStringLiteral("CNY");
    c.baseValue = target;
    return c;
}

} // namespace refund_submit_test

using namespace refund_submit_test;

TEST_F(RefundTest, AmountTextDecidesWhatIsSentOrRefused) {
    struct Case {
        const char* name;
        double refunded; // earlier refunds of the source of 100
        QString text;
        QString hint;
        std::optional<double> sent; // none: refused without a request
    };
    const QList<Case> cases = {
        {"empty field refunds what is left", 30, "", "70.00", 70.0},
        {"typed amount, trimmed", 30, " 12.5 ", "70.00", 12.5},
        {"fully refunded and empty", 100, "", "0.00", std::nullopt},
        {"zero typed", 0, "0", "100.00", std::nullopt},
        {"more refunded than paid", 120, "", "0.00", std::nullopt},
    };
    qint64 id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case keeps the refunds of one case out of the remainder of the next.
        Bill source = putSpend(++id, 100, kJune);
        if (c.refunded > 0) {
            // The map entry gets an id of its own, such as 1010 for source 101, and the source is
            // stored again so that both sides know about it.
            source.ensureExtra().rfds = IdAmountMap{{id * 10, c.refunded}};
            putBill(source);
        }
        FakeRefundView v;
        RefundSubmitPresenter p(&v, {.source = source});
        p.start();
        EXPECT_EQ(p.amountHint(), c.hint);
        p.setAmountText(c.text);
        // Requests add up over the cases, so each one is judged by the difference.
        const int before = refundCalls();
        testsupport::services().calls.clear();
        const bool saved = run(p.onSave());
        if (c.sent) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(refundCalls(), before + 1);
            const Json v1 = lastRefund();
            EXPECT_DOUBLE_EQ(v1["money"].get<double>(), *c.sent);
            // Images are sent as an explicit null, while the fields below are left out altogether.
            // The missing billid is what sets a new refund apart from an edit.
            EXPECT_TRUE(v1["images"].is_null());
            EXPECT_FALSE(v1.contains("billid"));
            EXPECT_FALSE(v1.contains("assetid"));
            EXPECT_FALSE(v1.contains("tags"));
            EXPECT_FALSE(v1.contains("remark"));
            EXPECT_EQ(v.closes, 1);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(refundCalls(), before);
            // Every refused case ends in the same toast and puts the focus back on the amount,
            // with the page still open.
            EXPECT_EQ(toasts(), QStringList{QStringLiteral("请输入退款金额")});
            EXPECT_EQ(v.amountFocus, 1);
            EXPECT_EQ(v.closes, 0);
        }
    }
}

// Follows one refund of 30 through the request, the account, the events and the stored bills.
// Balance 100 becomes 130, with one event for the account and one refresh of each kind.
TEST_F(RefundTest, ANewRefundStoresTheAnswerAndBooksTheAccount) {
    const Asset cash = putAccount(41, "Cash", 100);
    const Bill source = putSpend(7, 80, kJune, 41);
    FakeRefundView v;
    // These keys stand in for what the page's image strip would report, and must reach the request
    // unchanged.
    v.keys = QStringList{"0123456789abcdef0123456789abcdef"};
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    EXPECT_FALSE(p.asset()) << "the account is looked up after a pause";
    p.runLookups();
    ASSERT_TRUE(p.asset());
    EXPECT_EQ(p.asset()->id, cash.id);
    p.setAmountText("30");
    p.setRemark("  back  ");
    Tag t;
    t.id = QStringLiteral("t1");
    p.setTags({t});
    ASSERT_TRUE(run(p.onSave()));

    const Json sent = lastRefund();
    EXPECT_EQ(sent["assetid"], 41);
    // The spaces around the typed remark are trimmed before sending.
    EXPECT_EQ(sent["remark"], "back");
    EXPECT_EQ(sent["images"], Json::array({"0123456789abcdef0123456789abcdef"}));
    EXPECT_EQ(sent["tags"], Json::array({"t1"}));
    // The source's id travels as text in a field of its own, beside the refund object.
    EXPECT_EQ(*session->server().lastRequest("bill/refund2")->field("did"), "7");

    EXPECT_DOUBLE_EQ(balance(41), 130);
    EXPECT_EQ(assetEvents, QList<qint64>{41});
    EXPECT_EQ(refreshLocal, 1);
    EXPECT_EQ(mainRefresh, 1);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].type, Bill::Refund);
    // Read back from the table, since the event alone would not show that the bill was stored.
    const std::optional<Bill> stored = BillDao().findById(added[0].id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->extra->refundsid, 7);
    EXPECT_DOUBLE_EQ(BillDao().findById(7)->getTotalRefundMoney(), 30) << "the source's refunds are stored too";
    EXPECT_EQ(v.closes, 1);
}

// A refund cannot be dated before its source. The date starts at the later of now and the source's
// time: five days ahead for the first source, now for the second. The earliest date offered is the
// source's own time in both.
TEST_F(RefundTest, AFutureSourceStartsTheDateThereAndOffersNothingEarlier) {
    Clock::setFixed(QDateTime::fromSecsSinceEpoch(kJune));
    const Bill later = putSpend(8, 10, kJune + 5 * 86'400);
    const Bill earlier = putSpend(9, 10, kJune - 5 * 86'400);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = later});
    p.start();
    EXPECT_EQ(p.time().toSecsSinceEpoch(), later.time);
    EXPECT_EQ(p.minDate()->toSecsSinceEpoch(), later.time);
    RefundSubmitPresenter q(&v, {.source = earlier});
    q.start();
    EXPECT_EQ(q.time().toSecsSinceEpoch(), kJune);
    EXPECT_EQ(q.minDate()->toSecsSinceEpoch(), earlier.time);
    // The TearDown of RefundTest does not touch the clock, so it is released here.
    Clock::reset();
}

TEST_F(RefundTest, DateRowFollowsTheTimeOfDaySwitch) {
    const QDateTime t(QDate(2026, 3, 4), QTime(7, 5));
    EXPECT_EQ(refund_submit_logic::printTime(t, false), "2026-03-04");
    EXPECT_EQ(refund_submit_logic::printTime(t, true), "2026-03-04 07:05");
    UserApiConfigs::updateUserSwitch(QStringLiteral("billtimeon"), 1);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = putSpend(3, 10, kJune)});
    p.start();
    EXPECT_TRUE(p.billTimeOpen());
    // The switch is put back by hand, because the fixture does not do it.
    UserApiConfigs::updateUserSwitch(QStringLiteral("billtimeon"), 0);
}

// The source was 20 dollars for 140 yuan. Refunding 10 opens the dialog with 10 dollars instead of
// sending, and once 70 yuan are confirmed the next save goes through and the account moves from
// 100 to 170.
TEST_F(RefundTest, AForeignCurrencySourceAsksForTheConversionFirst) {
    putAccount(41, "Cash", 100);
    // Built by hand because putSpend takes no currency. The conversion has to be set before
    // putBill, so that both stored copies have it.
    Bill source = Bill::newInstance(uid, Bill::Spend, std::nullopt, kJune, 20);
    source.id = 12;
    source.status = Bill::Synced;
    source.assetid = 41;
    source.setCurrencyExtra(usd(20, 140));
    putBill(source);

    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    p.runLookups();
    p.setAmountText("10");
    // False here means that the dialog was opened; nothing has been sent yet.
    EXPECT_FALSE(run(p.onSave()));
    EXPECT_EQ(refundCalls(), 0);
    ASSERT_EQ(v.dialogs.size(), 1);
    EXPECT_EQ(v.dialogs[0].srcSymbol, "USD");
    EXPECT_DOUBLE_EQ(v.dialogs[0].srcValue, 10);
    // The account has no currency of its own, so the base currency is the target.
    EXPECT_EQ(v.dialogs[0].targetSymbol, UserApiConfigs::getBaseCurrency());

    CurrencyValues confirmed;
    // Assigning through the base type fills the inherited fields and leaves the members that
    // CurrencyValues adds at their defaults.
    static_cast<CurrencyExtra&>(confirmed) = usd(10, 70);
    p.onCurrencyConfirmed(confirmed);
    // Confirming writes the source amount back into the field, formatted with two decimals.
    EXPECT_EQ(v.amountTexts, QStringList{"10.00"});
    ASSERT_TRUE(run(p.onSave()));
    EXPECT_EQ(v.dialogs.size(), 1) << "confirmed values are not asked again";
    const Json curr = lastRefund()["currency"];
    for (const char* key : {"ss", "sv", "ts", "tv", "bs", "bv"})
        EXPECT_TRUE(curr.contains(key)) << key;
    EXPECT_EQ(curr["ss"], "USD");
    EXPECT_DOUBLE_EQ(curr["tv"].get<double>(), 70);
    EXPECT_DOUBLE_EQ(balance(41), 170) << "the account in the base currency gains the converted value";
}

// The mirror image of the test before: the source is in the base currency and the account holds
// dollars. What counts is whether the two differ, so the question goes away as soon as no account
// is chosen.
TEST_F(RefundTest, AnAccountInAnotherCurrencyAsksEvenForAPlainSource) {
    putAccount(42, "Dollars", 0, QStringLiteral("USD"));
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = putSpend(13, 50, kJune, 42)});
    p.start();
    p.runLookups();
    EXPECT_FALSE(p.checkCurrency());
    ASSERT_EQ(v.dialogs.size(), 1);
    EXPECT_EQ(v.dialogs[0].srcSymbol, UserApiConfigs::getBaseCurrency());
    EXPECT_EQ(v.dialogs[0].targetSymbol, "USD");
    p.setAsset(std::nullopt);
    EXPECT_TRUE(p.checkCurrency()) << "without an account nothing needs converting";
}

// An edit takes the old amount from the old account and adds the new one to the new account. From
// 20 to 25 this gives -20 and +25 across two accounts, and -20 + 25 = 5 on the same one. The event
// for the new account comes before that for the old, and one account gets a single event.
TEST_F(RefundTest, EditingMovesTheMoneyBetweenAccounts) {
    struct Case {
        const char* name;
        qint64 from;                 // the refund's account
        std::optional<qint64> to;    // the account chosen in the edit; none: no account
        QList<qint64> events;        // asset events in order
        double cashDelta, bankDelta; // after the refund of 20 became 25
    };
    const QList<Case> cases = {
        {"A to B", 41, 42, {42, 41}, -20, 25},
        {"same account", 41, 41, {41}, 5, 0},
        {"account dropped", 41, std::nullopt, {41}, -20, 0},
    };
    qint64 id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets both balances, which the previous case has changed.
        putAccount(41, "Cash", 100);
        putAccount(42, "Bank", 500);
        const Bill source = putSpend(++id, 100, kJune);
        const Bill refund = refundOnServer(source, 20, c.from);
        ASSERT_EQ(refund.type, Bill::Refund);
        // Taken after the refund of 20 was booked, so the differences below show the effect of the
        // edit alone.
        const double cash = balance(41), bank = balance(42);
        // refundOnServer sent events of its own; without clearing them they would be counted as
        // the edit's.
        assetEvents.clear();
        refreshLocal = 0;
        edited.clear();

        FakeRefundView v;
        // Given only the refund, the presenter is in edit mode and has to find the source itself.
        RefundSubmitPresenter p(&v, {.refund = refund});
        p.start();
        EXPECT_TRUE(p.isEdit());
        EXPECT_EQ(p.startAmountText(), "20.00");
        EXPECT_FALSE(p.sourceBill()) << "the source is looked up after a pause";
        p.runLookups();
        ASSERT_TRUE(p.sourceBill());
        EXPECT_EQ(p.sourceBill()->id, source.id);
        // An empty optional removes the account that the refund had.
        p.setAsset(c.to ? AssetDao().findById(*c.to) : std::nullopt);
        p.setAmountText("25");
        ASSERT_TRUE(run(p.onSave()));
        EXPECT_EQ(lastRefund()["billid"], refund.id);
        EXPECT_TRUE(lastRefund()["tags"].is_null()) << "an edit without tags clears them";
        EXPECT_DOUBLE_EQ(balance(41) - cash, c.cashDelta);
        EXPECT_DOUBLE_EQ(balance(42) - bank, c.bankDelta);
        EXPECT_EQ(assetEvents, c.events);
        EXPECT_EQ(refreshLocal, 1);
        EXPECT_EQ(edited.size(), 1);
        // Holds only because refundOnServer took its bill back out of this list.
        EXPECT_TRUE(added.isEmpty());
    }
}

// The amount is left empty, so the whole 40 is refunded. With no account involved the asset
// refresh stays silent, while the main list is still refreshed for the new bill.
TEST_F(RefundTest, WithoutAnyAccountNoBalanceMovesAndNoAssetEventIsSent) {
    putAccount(41, "Cash", 100);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = putSpend(5, 40, kJune)});
    p.start();
    p.runLookups();
    ASSERT_TRUE(run(p.onSave()));
    EXPECT_DOUBLE_EQ(balance(41), 100);
    EXPECT_TRUE(assetEvents.isEmpty());
    EXPECT_EQ(refreshLocal, 0);
    EXPECT_EQ(mainRefresh, 1);
}

TEST_F(RefundTest, AnAccountGoneLocallyIsLeftOutOfTheBooking) {
    putAccount(41, "Cash", 100);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = putSpend(5, 40, kJune, 41)});
    p.start();
    p.runLookups();
    // Deleted after the lookups, so the presenter still holds its copy of the account. Booking has
    // to go by the stored row; writing the copy back would revive a deleted account.
    AssetDao().deleteByKey(41);
    ASSERT_TRUE(run(p.onSave()));
    EXPECT_FALSE(AssetDao().findById(41)) << "no row is made for it";
    EXPECT_TRUE(assetEvents.isEmpty());
    EXPECT_EQ(refreshLocal, 0);
}

// The server may answer with a single bill. Here that is the source with a new remark: it must be
// stored and the page closed, but there is no new refund to announce.
TEST_F(RefundTest, AOneBillAnswerIsStoredAndClosesWithoutAnAddEvent) {
    const Bill source = putSpend(5, 40, kJune);
    Bill answer = source;
    answer.remark = QStringLiteral("changed by the server");
    // Json::array is spelled out because a braced list with one element can be read as the element
    // itself.
    const Json body = {{"ec", 200}, {"em", ""}, {"data", {{"list", Json::array({answer.toJson()})}}}};
    // The prepared body takes the place of the usual answer to the next refund request.
    session->server().failNext({.path = "bill/refund2", .rawBody = body.dump()});
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    ASSERT_TRUE(run(p.onSave()));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(BillDao().findById(5)->remark, "changed by the server");
    EXPECT_EQ(mainRefresh, 1);
    EXPECT_EQ(v.closes, 1);
}

// Three ways to fail, each leaving the page open: images not ready, an error code from the server,
// and no source bill at all. The first and the last show a toast; the first is also checked to
// send no request.
TEST_F(RefundTest, RefusedOrFailedSavesKeepThePageAndWriteNothing) {
    putAccount(41, "Cash", 100);
    const Bill source = putSpend(5, 40, kJune, 41);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    p.runLookups();

    v.prepared = false;
    testsupport::services().calls.clear();
    EXPECT_FALSE(run(p.onSave()));
    EXPECT_EQ(toasts(), QStringList{S::of().bill_image_is_uploading()});
    EXPECT_EQ(refundCalls(), 0);

    v.prepared = true;
    session->server().failNext({.path = "bill/refund2", .ec = 30404, .em = "Bill not found"});
    EXPECT_FALSE(run(p.onSave()));
    // The saving mark must be gone after an error, or the user could not try again.
    EXPECT_FALSE(p.saving());
    EXPECT_EQ(v.closes, 0);
    EXPECT_DOUBLE_EQ(balance(41), 100);
    // The one bill is the source itself, so no refund was stored.
    EXPECT_EQ(BillDao().listAll().size(), 1);
    EXPECT_TRUE(assetEvents.isEmpty());

    // Started with neither a source nor a refund, so the lookup has nothing to go by.
    RefundSubmitPresenter none(&v, {});
    none.start();
    testsupport::services().calls.clear();
    EXPECT_FALSE(run(none.onSave()));
    EXPECT_EQ(toasts(), QStringList{S::of().refund_source_bill_not_found()});
}

// The delay keeps the first save open long enough for a second tap. That tap must return false
// without a request, and the first save must still finish normally.
TEST_F(RefundTest, ASecondTapWhileSavingSendsNothing) {
    const Bill source = putSpend(5, 40, kJune);
    session->server().failNext({.path = "bill/refund2", .delayMs = 300});
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    // The task begins to run when it is created and stops where it has to wait; awaiting it later
    // only collects the result.
    QCoro::Task<bool> first = p.onSave();
    ASSERT_TRUE(testenv::waitUntil([&] { return p.saving(); }, 3000));
    EXPECT_FALSE(run(p.onSave()));
    // Awaited here also because the task uses p and v, which end with the test.
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(refundCalls(), 1);
    EXPECT_EQ(added.size(), 1);
}

// No value means the page may open; a text is the reason to show. Spends and reimbursable bills
// can be refunded, income cannot, and neither can a bill of another user. The bills are never
// stored, since the check looks only at the object it is given.
TEST_F(RefundTest, OpeningRefusesSignedOutOtherUsersAndOtherTypes) {
    Bill spend = Bill::newInstance(uid, Bill::Spend, std::nullopt, kJune, 10);
    Bill reimbursable = spend;
    reimbursable.type = Bill::Baoxiao;
    Bill income = spend;
    income.type = Bill::Income;
    Bill others = spend;
    others.userid = QStringLiteral("someone-else");
    Bill refund = spend;
    refund.type = Bill::Refund;

    EXPECT_FALSE(refund_submit_logic::newRefundRefusal(spend));
    EXPECT_FALSE(refund_submit_logic::newRefundRefusal(reimbursable));
    EXPECT_EQ(refund_submit_logic::newRefundRefusal(income), S::of().refund_not_support_type());
    EXPECT_EQ(refund_submit_logic::newRefundRefusal(others), S::of().error_can_not_option_other_bill());
    EXPECT_FALSE(refund_submit_logic::editRefundRefusal(refund));
    EXPECT_EQ(refund_submit_logic::editRefundRefusal(spend), "wrong refund bill type");

    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    testsupport::services().calls.clear();
    // An empty text still means refused, but with nothing more to show, because the sign-in check
    // has put up its own toast. It must not be confused with no value, which would open the page.
    EXPECT_EQ(refund_submit_logic::newRefundRefusal(spend), QString()) << "the sign-in check spoke for itself";
    EXPECT_EQ(toasts(), QStringList{S::of().login_check_not()});
}

// Once the server answers 200 the refund exists: the page closes even when this device cannot
// store the answer, books the balance where it still can, says so, and lets a sync bring the bills.
TEST_F(RefundTest, ARefundTheServerMadeCountsAsDoneWhenTheLocalCopyFails) {
    struct Case {
        const char* name;
        QStringList refuse; // tables whose inserts fail
        bool answerWithoutBills;
        // Whether the balance can still be booked at once; this also decides which of the two
        // toasts appears.
        bool balanceBooked;
    };
    const QList<Case> cases{
        {"bills refused", {"user_bill"}, false, true},
        {"bills and accounts refused", {"user_bill", "user_asset"}, false, false},
        {"answer without its bills", {}, true, true},
    };
    qint64 sourceId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putAccount(41, "Cash", 100);
        // Each case gets its own source, so the refunds of earlier cases do not count towards its
        // total of 30.
        const Bill source = putSpend(++sourceId, 80, kJune, 41);
        added.clear();
        assetEvents.clear();
        testsupport::services().calls.clear();
        // Starts every case with a syncer that carries nothing over from the one before.
        dataSyncerV2().resetForTest();
        int synced = 0;
        // The listener refers to a local counter, so it has to be removed before this pass of the
        // loop ends.
        const auto token = listen(events::billOnSyncSuccess, [&](const QList<int>&) { ++synced; });
        zdb::Database& db = DBProvider::db().database();
        // The trigger aborts every insert into the table, which makes the local store fail while
        // reading and the server keep working.
        for (const QString& table : c.refuse)
            db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                   "'refused'); END")
                        .arg(table));
        // The refund is made first and only then the answer is replaced by one without bills, so
        // the device knows that it worked but not what was created.
        if (c.answerWithoutBills)
            session->server().failNext(
                {.path = "bill/refund2", .rawBody = R"({"ec":200,"em":""})", .afterApply = true});

        FakeRefundView v;
        RefundSubmitPresenter p(&v, {.source = source});
        p.start();
        p.runLookups();
        p.setAmountText("30");
        const int callsBefore = refundCalls();
        EXPECT_TRUE(run(p.onSave()));
        // Dropped before the wait for the sync, which has to insert into the same tables.
        for (const QString& table : c.refuse)
            db.exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(table));

        EXPECT_EQ(refundCalls(), callsBefore + 1);
        EXPECT_EQ(v.closes, 1) << "saving again would refund twice";
        EXPECT_FALSE(p.saving());
        EXPECT_TRUE(added.isEmpty()) << "nothing stored, nothing announced as added";
        // 100 + 30 where the account can be written. With user_asset refused the balance stays at
        // 100 until the sync.
        EXPECT_DOUBLE_EQ(balance(41), c.balanceBooked ? 130 : 100);
        EXPECT_EQ(assetEvents, c.balanceBooked ? QList<qint64>{41} : QList<qint64>{});
        EXPECT_EQ(toasts(), QStringList{c.balanceBooked ? S::of().refund_done_stored_later()
                                                        : S::of().refund_done_balance_not_booked()});
        EXPECT_TRUE(testenv::waitUntil([&] { return synced > 0; })) << "a sync brings the refund's bills";
        testenv::waitUntil([] { return !dataSyncerV2().syncing(); }, 3000);
        unlisten(events::billOnSyncSuccess, token);
        EXPECT_DOUBLE_EQ(BillDao().findById(source.id)->getTotalRefundMoney(), 30)
            << "the synced source carries the refund";
        // In the second case the pull adds the 30 that the save could not. In the other two it
        // must leave the balance alone, or the account would end at 160.
        EXPECT_DOUBLE_EQ(balance(41), 130) << "booked once: by the answer, or by the pull that brought the refund";
    }
}

// A lost answer looks like a failure to the device although the refund exists. The presenter
// therefore keeps its operation id for the next try, and the server recognises it and does not
// refund another 30.
TEST_F(RefundTest, ASaveRepeatedAfterALostAnswerRefundsOnce) {
    putAccount(41, "Cash", 100);
    const Bill source = putSpend(9, 80, kJune, 41);
    FakeRefundView v;
    RefundSubmitPresenter p(&v, {.source = source});
    p.start();
    p.runLookups();
    p.setAmountText("30");
    // The server makes the refund, and its answer never arrives.
    session->server().failNext({.path = "bill/refund2", .status = 502, .afterApply = true});
    EXPECT_FALSE(run(p.onSave()));
    // Without an answer nothing may be booked, even though the server already has the refund.
    EXPECT_DOUBLE_EQ(balance(41), 100);
    ASSERT_TRUE(run(p.onSave())) << "saving again gets the first answer";

    EXPECT_EQ(refundCalls(), 2);
    std::vector<std::string> ops;
    // A request without an id is noted as an empty text, so the size check still counts it.
    for (const auto& r : session->server().requests())
        if (r.path == "bill/refund2") ops.push_back(r.field("opid") ? *r.field("opid") : std::string());
    ASSERT_EQ(ops.size(), 2u);
    // Two missing ids would also be equal, so the first is checked for content before they are
    // compared.
    EXPECT_FALSE(ops[0].empty());
    EXPECT_EQ(ops[0], ops[1]) << "both carried the same operation id";
    std::lock_guard lock(session->server().store().mutex());
    int refunds = 0;
    // Counts on the server itself, leaving out deleted bills; the local tables could hide a second
    // refund.
    for (const auto& b : standin::listBillsOfBook(session->server().store(), -1, suid()))
        if (!b.deleted && b.bill.value("type", 0) == Bill::Refund) ++refunds;
    EXPECT_EQ(refunds, 1) << "one refund on the server";
    EXPECT_DOUBLE_EQ(balance(41), 130) << "booked once";
    EXPECT_DOUBLE_EQ(BillDao().findById(9)->getTotalRefundMoney(), 30);
}

// A kill between the server's answer and the local store, for a refund and a reimbursement: the
// next sync and account refresh bring every balance to the server's, to the cent.
TEST_F(RefundTest, OperationsStoppedBeforeTheirStoreAreMendedByTheNextSyncAndRefresh) {
    // Amounts with cents are used on purpose: 100 + 30.35 = 130.35 and 500.25 + 60.1 = 560.35
    // would show any loss in rounding.
    putAccount(41, "Cash", 100);
    putAccount(42, "Bank", 500.25);
    {
        // Whole account records on the stand-in, as its account list answers them.
        std::lock_guard lock(session->server().store().mutex());
        for (const char* id : {"41", "42"}) {
            auto r = standin::getRecord(session->server().store(), "asset", id);
            r->body["userid"] = suid();
            r->body["icon"] = "asset_cash.png";
            r->body["incount"] = 1;
            standin::putRecord(session->server().store(), "asset", *r);
        }
    }
    const Bill spend = putSpend(7, 80, kJune, 41);
    // It has no account of its own, so the 60.1 moves only the account chosen for the
    // reimbursement.
    Bill reimbursable = Bill::newInstance(uid, Bill::Baoxiao, std::nullopt, kJune, 60.1);
    reimbursable.id = 8;
    reimbursable.cateid = 11;
    reimbursable.status = Bill::Synced;
    reimbursable.createtime = kJune;
    reimbursable.updatetime = kJune;
    putBill(reimbursable);

    // While this shared flag is set, both operations report failure although the server has
    // carried them out. It is cleared before the sync, which needs its answers.
    store_seam::dropAnswerForTest() = true;
    FakeRefundView v;
    RefundSubmitPresenter refund(&v, {.source = spend});
    refund.start();
    refund.runLookups();
    refund.setAmountText("30.35");
    EXPECT_FALSE(run(refund.onSave()));
    BxPresenterImpl bx;
    EXPECT_FALSE(run(bx.doBaoxiao({{reimbursable.id, reimbursable}},
                                  {.account = AssetDao().findById(42), .time = kJune + 60, .amount = 60.1})));
    store_seam::dropAnswerForTest() = false;
    // Confirms the starting point: if the refund had been booked already, the comparison after the
    // sync would prove nothing.
    ASSERT_DOUBLE_EQ(balance(41), 100) << "nothing stored here";

    dataSyncerV2().resetForTest();
    // The sync brings the bills first, then the account list brings the balances. A refund counted
    // by both steps would leave 160.70 on the first account instead of 130.35.
    run(dataSyncerV2().startSync());
    ASSERT_TRUE(run(ChooseAssetSheetLogic::loadFromServer(uid)));

    // Takes the lock for one reading at a time and frees it on return, so it never stays held
    // between checks.
    auto serverBalance = [&](qint64 id) {
        std::lock_guard lock(session->server().store().mutex());
        return standin::jsonNum(
            standin::getRecord(session->server().store(), "asset", std::to_string(id))->body.value("money", Json(0.0)));
    };
    EXPECT_DOUBLE_EQ(serverBalance(41), 130.35);
    EXPECT_DOUBLE_EQ(serverBalance(42), 560.35);
    // The server's values were checked against fixed numbers above, so agreeing with them here
    // means the local balances are right too.
    for (qint64 id : {41, 42}) {
        ASSERT_TRUE(AssetDao().findById(id)) << id;
        EXPECT_DOUBLE_EQ(balance(id), serverBalance(id)) << id;
    }
    int refunds = 0, records = 0;
    for (const Bill& b : BillDao().listAll()) {
        // Each comparison adds 1 or 0; one bill of either type means that nothing was stored
        // twice.
        refunds += b.type == Bill::Refund;
        records += b.type == Bill::BaoxiaoRecord;
    }
    EXPECT_EQ(refunds, 1) << "the refund arrived by the pull";
    EXPECT_EQ(records, 1);
}
