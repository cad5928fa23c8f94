#include "sync_fixture.h"

#include "bean/asset.h"
#include "core/bills/pending_bookings.h"
#include "database/asset_dao.h"
#include "standin_records.h"
#include "ui/refund/refund_submit_presenter.h"
#include "utils/store_seam.h"

namespace refund_booking_test {

struct QuietRefundView : IRefundSubmitView {
    void rebuild() override {}
    void closePage() override {}
    void focusAmount() override {}
    void dropFocus() override {}
    void setAmountText(const QString&) override {}
    bool imagesPrepared() const override { return true; }
    std::optional<QStringList> imageKeys() const override { return std::nullopt; }
    void openCurrencyDialog(const std::optional<Asset>&, const CurrencyValues&,
                            std::function<void(const CurrencyValues&)>) override {}
};

} // namespace refund_booking_test

using namespace refund_booking_test;

// Two devices of one user refund the same spend. A refund whose answer this device never stored
// is booked when the pull brings its bill, once; a refund the server refused, or one another
// device made, is never booked here (the account refresh brings those, as for any pulled bill).
class RefundBookingTest : public SyncTest {
public:
    static constexpr qint64 kSource = 501;
    static constexpr qint64 kRefundTime = 1'764'500'000;

    void SetUp() override {
        SyncTest::SetUp();
        {
            std::lock_guard lock(server->store().mutex());
            for (auto [id, money] : {std::pair{41, 100.0}, {42, 200.0}, {43, 300.0}})
                standin::putAsset(server->store(), uid.toStdString(),
                                  {{"id", id}, {"name", "account"}, {"money", money}, {"type", 1}, {"status", 0}});
        }
        standin::Json source = serverBill(kSource, "dinner");
        source["assetid"] = 41;
        source["money"] = 80;
        server->putBillAs(uid.toStdString(), source);
        for (SyncDevice* d : {a, b}) {
            use(*d);
            for (auto [id, money] : {std::pair{41, 100.0}, {42, 200.0}, {43, 300.0}}) {
                Asset acc(uid);
                acc.id = id;
                acc.money = money;
                acc.type = Asset::Cash;
                AssetDao().insertOrReplace(acc);
            }
            ASSERT_TRUE(fullSync());
            ASSERT_TRUE(BillDao().findById(kSource));
        }
    }
    void TearDown() override {
        store_seam::dropAnswerForTest() = false;
        SyncTest::TearDown();
    }

    // The refund page's save on the current device; false when it reported a failure.
    bool refund(double money, qint64 account, std::optional<qint64> editOf = std::nullopt) {
        Clock::advanceMs(1000);
        QuietRefundView v;
        RefundSubmitPresenter::Args args{.source = BillDao().findById(kSource)};
        if (editOf) args.refund = BillDao().findById(*editOf);
        RefundSubmitPresenter p(&v, args);
        p.start();
        p.runLookups();
        p.setAsset(AssetDao().findById(account));
        p.setTime(QDateTime::fromSecsSinceEpoch(kRefundTime));
        p.setAmountText(QString::number(money));
        return run(p.onSave());
    }
    static double balance(qint64 id) { return AssetDao().findById(id)->money; }
    std::optional<qint64> refundBillOf(qint64 account) {
        for (const Bill& x : BillDao().listAll())
            if (x.type == Bill::Refund && x.assetid == account) return x.id;
        return std::nullopt;
    }
};

TEST_F(RefundBookingTest, ALostAnswerIsBookedWhenThePullBringsItsBillAndOnlyThere) {
    use(*a);
    store_seam::dropAnswerForTest() = true;
    EXPECT_FALSE(refund(30.35, 41));
    store_seam::dropAnswerForTest() = false;
    EXPECT_DOUBLE_EQ(balance(41), 100) << "nothing stored yet";

    use(*b);
    ASSERT_TRUE(refund(20, 43)) << "B's answer is stored and booked on B";
    EXPECT_DOUBLE_EQ(balance(43), 320);

    use(*a);
    ASSERT_TRUE(fullSync());
    EXPECT_DOUBLE_EQ(balance(41), 130.35) << "booked by the pull";
    EXPECT_DOUBLE_EQ(balance(43), 300) << "B's refund is not this device's to book";
    ASSERT_TRUE(fullSync());
    EXPECT_DOUBLE_EQ(balance(41), 130.35) << "booked once";

    // An edit whose reply is lost after the server made it: the pull moves the money back.
    const std::optional<qint64> own = refundBillOf(41);
    ASSERT_TRUE(own);
    server->failNext({.path = "bill/refund2", .status = 502, .afterApply = true});
    EXPECT_FALSE(refund(10, 42, own));
    EXPECT_DOUBLE_EQ(balance(41), 130.35);
    ASSERT_TRUE(fullSync());
    ASSERT_TRUE(fullSync());
    EXPECT_DOUBLE_EQ(balance(41), 100);
    EXPECT_DOUBLE_EQ(balance(42), 210);

    // The accounts this device refunded into agree with the server's to the cent. The server's
    // lock is let go before B syncs, or every request of B's would wait out its timeout.
    {
        std::lock_guard lock(server->store().mutex());
        for (qint64 id : {41, 42}) {
            const auto r = standin::getRecord(server->store(), "asset", std::to_string(id));
            ASSERT_TRUE(r) << id;
            EXPECT_DOUBLE_EQ(standin::jsonNum(r->body.value("money", standin::Json(0.0))), balance(id)) << id;
        }
    }

    use(*b);
    ASSERT_TRUE(fullSync());
    EXPECT_DOUBLE_EQ(balance(41), 100) << "A's refunds are not B's to book";
    EXPECT_DOUBLE_EQ(balance(43), 320);
}

TEST_F(RefundBookingTest, ARefusedRefundIsNeverBookedEvenWhenAnotherDeviceMakesTheSameOne) {
    use(*a);
    server->failNext({.path = "bill/refund2", .ec = 30404, .em = "Bill not found"});
    EXPECT_FALSE(refund(25, 41));

    use(*b);
    ASSERT_TRUE(refund(25, 41)) << "the same amount, account and time, made on B";

    use(*a);
    ASSERT_TRUE(fullSync());
    EXPECT_TRUE(refundBillOf(41)) << "the pull brought B's refund";
    EXPECT_DOUBLE_EQ(balance(41), 100);
}
