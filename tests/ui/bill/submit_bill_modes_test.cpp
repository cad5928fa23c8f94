/*
 * Checks how the entry page's presenter, reached through p(), takes its tabs, type, time and
 * accounts from SubmitBillArgs, and how page changes, category choices and account picks alter
 * them afterwards. The page tests go through open() first, because the presenter's state comes
 * from those arguments; calling it again starts the next scenario. The fixture's view and toasts
 * show what the user would have seen. The category notifier and the date and amount texts are
 * tested directly, without opening a page.
 */
#include "entry_fixture.h"

#include "core/api_configs.h"
#include "generated/s.h"

namespace submit_bill_modes_test {

// The id follows from the type, so two bills of one type share it: billOf(0, 2) and billOf(0, 4)
// are both 500, and a test that stores both must change one. The time is local to the zone in
// force at the call.
Bill billOf(int type, qint64 assetId = -1) {
    Bill b;
    b.id = 500 + type;
    b.userid = "u1";
    b.type = type;
    b.money = 30;
    b.assetid = assetId;
    b.cateid = 11;
    b.bookId = -1;
    b.time = QDateTime(QDate(2026, 3, 7), QTime(8, 5)).toSecsSinceEpoch();
    return b;
}

// Sets TZ for the test's lifetime.
struct ScopedTz {
    // Read before the constructor body overwrites TZ. An empty value covers both an unset and an
    // empty variable, and the destructor leaves either one unset.
    QByteArray old;
    explicit ScopedTz(const char* tz) : old(qgetenv("TZ")) {
        qputenv("TZ", tz);
        // The C library keeps its own zone data, so a changed TZ needs tzset() before local times
        // follow it.
        tzset();
    }
    ~ScopedTz() {
        if (old.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old);
        tzset();
    }
};

} // namespace submit_bill_modes_test

using namespace submit_bill_modes_test;

TEST_F(EntryTest, TabsAndStartFollowTheModeAndTheSignedInUser) {
    // Index and type are separate expectations because they can differ: an automatic repayment
    // starts on tab 2 with type 3, while a plain edit of the same bill has a single tab at index 0
    // and still type 3.
    struct Case {
        const char* what;
        bool signedIn;
        bool assetOpen;
        SubmitBillArgs args;
        QStringList titles;
        int index;
        int type;
    };
    const QStringList three{S::of().spend(), S::of().income(), S::of().tranfser()};
    const QStringList two{S::of().spend(), S::of().income()};
    const Case cases[] = {
        {"new spend", true, true, {}, three, 0, 0},
        {"new income", true, true, {.initType = 1}, three, 1, 1},
        {"new transfer", true, true, {.initType = 2}, three, 2, 2},
        {"automatic repayment", true, true, {.editBill = billOf(3), .fromAuto = true}, three, 2, 3},
        {"signed out", false, true, {}, two, 0, 0},
        {"signed-out transfer starts as a spend", false, true, {.initType = 2}, two, 0, 0},
        {"account option off", true, false, {.initType = 2}, two, 0, 0},
        {"edit a reimbursable spend", true, true, {.editBill = billOf(5)}, {S::of().spend()}, 0, 5},
        {"edit a repayment", true, true, {.editBill = billOf(3)}, {S::of().tranfser_or_credit_huankuan()}, 0, 3},
        {"copy an income", true, true, {.editBill = billOf(1), .isCopy = true}, {S::of().income()}, 0, 1},
    };
    for (const Case& c : cases) {
        if (c.signedIn)
            signIn();
        else
            signOut();
        // Written again for each signed-in row, since the "account option off" row would otherwise
        // leave the switch at 0 for the edit and copy rows after it.
        if (c.signedIn) UserApiConfigs::updateUserSwitch("asseton2", c.assetOpen ? 1 : 0);
        open(c.args);
        EXPECT_EQ(p().tabTitles(), c.titles) << c.what;
        EXPECT_EQ(p().startIndex(), c.index) << c.what;
        EXPECT_EQ(p().getBillType(), c.type) << c.what;
        EXPECT_EQ(p().showAsset(), c.signedIn && c.assetOpen) << c.what;
    }
}

TEST_F(EntryTest, EditKeepsTheBillsTimeAndCopyStartsNow) {
    open({.editBill = billOf(0)});
    EXPECT_EQ(p().chosenTime(), QDateTime(QDate(2026, 3, 7), QTime(8, 5)));
    EXPECT_FALSE(p().addAnotherEnabled());
    open({.editBill = billOf(0), .isCopy = true});
    // An exact match, so Clock::now() must read the same here as when the page opened.
    EXPECT_EQ(p().chosenTime(), Clock::now());
    const QDateTime day(QDate(2026, 5, 1), QTime(10, 0));
    open({.billTime = day});
    EXPECT_EQ(p().chosenTime(), day);
    EXPECT_TRUE(p().addAnotherEnabled());
}

TEST_F(EntryTest, SwipingToIncomeClosesTheFeeInputButKeepsItsText) {
    open({.initType = 2});
    p().switchFee();
    type("3");
    EXPECT_TRUE(p().feeOpen());
    EXPECT_EQ(view.keypadTexts.last(), "0") << "the keypad shows the fee";
    p().onPageChanged(0);
    EXPECT_TRUE(p().feeOpen()) << "Expense keeps it";
    p().onPageChanged(1);
    EXPECT_FALSE(p().feeOpen());
    EXPECT_EQ(p().feeText(), "3");
    // Two entries for three events: opening adds true, the move to page 1 adds false, and the move
    // to page 0 adds nothing.
    EXPECT_EQ(view.feeLayout, (QList<bool>{true, false}));
    p().switchCoupon();
    p().switchFee();
    EXPECT_FALSE(p().couponOpenNow()) << "one input at a time";
    // The kept "3" is replaced by the first key after reopening, giving "4" and not "34".
    type("4");
    EXPECT_EQ(p().couponText(), "0");
    EXPECT_EQ(p().feeText(), "4");
}

TEST_F(EntryTest, ChoosingACategorySuggestsItsLastAccountUntilOneIsPicked) {
    putAsset(4, "Hidden", 10, Asset::Cash, Asset::Hidden);
    Bill last = billOf(0, 2);
    BillDao().insertOrReplace(last);
    Bill hidden = billOf(0, 4);
    // billOf() gives both bills id 500, so without a new id insertOrReplace would overwrite the
    // first one.
    hidden.id = 900;
    hidden.cateid = 12;
    BillDao().insertOrReplace(hidden);

    open();
    chooseCategory(category(11, 0));
    EXPECT_EQ(p().getChooseAsset()->id, 2);
    // The suggestion of account 2 has to be cleared here, not just left alone, as category 12 was
    // last used with the hidden account 4.
    chooseCategory(category(12, 0));
    EXPECT_EQ(p().getChooseAsset(), std::nullopt) << "a hidden account is no suggestion";
    p().onAssetPicked(asset(1));
    chooseCategory(category(11, 0));
    EXPECT_EQ(p().getChooseAsset()->id, 1) << "a picked account stays";

    open({.initAssetId = 1});
    EXPECT_TRUE(p().assetChosen());
    chooseCategory(category(11, 0));
    EXPECT_EQ(p().getChooseAsset()->id, 1) << "a preset account stays";
    EXPECT_EQ(p().outAssetProvider().get(1)->id, 1) << "the preset is every side's start";
}

TEST_F(EntryTest, AnAccountOfAnotherUserIsRefused) {
    open();
    Asset other = asset(1);
    other.userid = "u2";
    p().onSetAsset(0, other);
    EXPECT_EQ(p().getChooseAsset(), std::nullopt);
    EXPECT_EQ(toasts().last(), "资产错误!!!");
    // Puts account 2 on the in side first, so that choosing it again below produces the clash.
    p().inAssetProvider().update([&](std::optional<Asset>& v) { v = asset(2); });
    p().onSetAsset(2, asset(2));
    EXPECT_EQ(p().inAsset(), std::nullopt) << "the same account leaves the other side";
}

TEST_F(EntryTest, TheChosenCategoryLivesOnePerBookAndType) {
    auto n = chooseCategoryProvider().get(0);
    // select() returns whether the choice changed; clearing an empty choice therefore gives false.
    EXPECT_FALSE(n->select(std::nullopt));
    EXPECT_TRUE(n->select(category(11, 0, 5)));
    EXPECT_FALSE(n->select(category(11, 0, 5))) << "the same choice changes nothing";
    EXPECT_TRUE(n->select(category(12, 0, 6)));
    EXPECT_EQ(n->get(5, 0)->id, 11);
    EXPECT_EQ(n->get(6, 0)->id, 12);
    EXPECT_FALSE(n->get(7, 0));
    // Gives up the test's handle. The notifier lives only while something holds it, so the next
    // get(0) builds an empty one.
    n.reset();
    EXPECT_FALSE(chooseCategoryProvider().isAlive(0));
    EXPECT_FALSE(chooseCategoryProvider().get(0)->get(5, 0)) << "a new page starts afresh";
}

TEST_F(EntryTest, DateChipReadsRelativeDaysInAnyZone) {
    for (const char* tz : {"Asia/Shanghai", "Europe/Berlin"}) {
        // Must come before the QDateTime values, which are read as local time, and being declared
        // first it is also destroyed last.
        ScopedTz zone(tz);
        const QDateTime now(QDate(2024, 3, 31), QTime(15, 0)); // the spring change in Berlin
        auto print = [&](const QDateTime& t, bool withTime = false) {
            return submit_bill_texts::printDate(t, withTime, now);
        };
        EXPECT_EQ(print(QDateTime(QDate(2024, 3, 31), QTime(1, 0))), S::of().date_today()) << tz;
        EXPECT_EQ(print(QDateTime(QDate(2024, 3, 30), QTime(23, 59))), S::of().date_yesterday()) << tz;
        // Calendar days decide, not hours: in Berlin this is 50 hours before now, as the night of
        // the change lost one.
        EXPECT_EQ(print(QDateTime(QDate(2024, 3, 29), QTime(12, 0))), S::of().date_qiantian()) << tz;
        EXPECT_EQ(print(QDateTime(QDate(2024, 3, 7), QTime(8, 5))), "03-07") << tz;
        EXPECT_EQ(print(QDateTime(QDate(2023, 12, 31), QTime(8, 5))), "2023-12-31") << tz;
        EXPECT_EQ(print(QDateTime(QDate(2024, 3, 7), QTime(8, 5)), true), "03-07 08:05") << tz;
        EXPECT_EQ(print(QDate(2024, 3, 31).startOfDay()), "03-31") << "midnight shows as a date";
        EXPECT_EQ(print(QDateTime(QDate(2024, 4, 2), QTime(9, 0))), "04-02") << "a future day";
    }
}

TEST_F(EntryTest, FeeAndCouponHintsShowBothSidesOfATransfer) {
    using submit_bill_texts::getFeeOrCouponHint;
    // The amounts stand apart from their labels ("Actual transfer out 100.00") where the language
    // puts a space before money.
    const QString sp = S::of().common_money_space();
    EXPECT_EQ(getFeeOrCouponHint(true, "2", 2, "100"),
              S::of().transfer_out_real() + sp + "100.00, " + S::of().transfer_in() + sp + "98.00");
    // A coupon lowers what leaves: 1000 - 4 = 996 goes out and 1000 arrives. A fee instead lowers
    // what arrives, as in 100 - 2 = 98 above.
    EXPECT_EQ(getFeeOrCouponHint(false, "4", 3, "1000"),
              S::of().transfer_out_real() + sp + "996.00, " + S::of().transfer_in() + sp + "1000.00");
    EXPECT_EQ(getFeeOrCouponHint(true, "0", 2, "100"), S::of().fee_for_transfer_hint());
    // A total of 0 yields the plain hint, although a coupon of 4 exceeds it.
    EXPECT_EQ(getFeeOrCouponHint(false, "4", 2, "0"), S::of().coupon_hint_transfer());
    EXPECT_EQ(getFeeOrCouponHint(true, "200", 2, "100"), S::of().bill_fee_can_not_than_total_money());
    EXPECT_EQ(getFeeOrCouponHint(false, "200", 2, "100"), S::of().bill_coupon_can_not_than_total_money());
    EXPECT_EQ(getFeeOrCouponHint(false, "5", 0, "3"), S::of().bill_coupon_can_not_than_total_money());
    EXPECT_EQ(getFeeOrCouponHint(false, "1", 0, "100"), S::of().spend_real() + "99.00");
    EXPECT_EQ(getFeeOrCouponHint(false, "0", 5, "100"), S::of().coupon_hint_spend());
}
