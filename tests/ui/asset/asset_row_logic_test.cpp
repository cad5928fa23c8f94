// What a credit-card row says: the available credit and its bar, and the due-date line.
#include "bean/asset.h"
#include "generated/s.h"
#include "ui/parts/asset/asset_row_logic.h"
#include "ui/parts/asset/asset_rows.h"
#include "ui/widget/list/row_painter.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <utility>

namespace asset_row_logic_test_impl {

// Checks what a credit-card row says, first as plain values and then on the widget. The table
// tests pass cards from creditCard to creditFigures and payDateText and compare the returned
// figures, text and tone; the last test builds an AssetRowWidget and reads its label's colour.
// creditCard leaves the due-date rule and statement day unset, so a test that needs them fills
// them in first. Tests that depend on the day hold a RowClock for as long as they make calls.
Asset creditCard(double money, std::optional<double> limit) {
    Asset a(QStringLiteral("u1"));
    a.id = 1;
    a.type = Asset::Credit;
    a.money = money;
    CreditInfo c;
    c.limit = limit;
    a.creditInfo = c;
    return a;
}

// Fixes the clock at 15:00 on the given day and resets it in the destructor, so even a test that
// an ASSERT ends early leaves no fixed day behind for the next one.
struct RowClock {
    explicit RowClock(QDate day) { Clock::setFixed(QDateTime(day, QTime(15, 0))); }
    ~RowClock() { Clock::reset(); }
};

} // namespace asset_row_logic_test_impl

using namespace asset_row_logic_test_impl;

TEST(AssetRowLogic, AvailableCreditAndItsBar) {
    struct Case {
        double money;
        std::optional<double> limit;
        bool hasLimit;
        double available;
        double ratio;
        bool full;
    };
    // Owing 120.50 of 1000 leaves 879.50, a ratio of 0.8795. Owing 1200 of 1000 gives 0 rather
    // than -200, and the bar stops at 1.0. A limit of 0 is still a limit and counts as full, while
    // no limit at all gives an empty bar.
    const Case cases[] = {
        {-120.50, 1000, true, 879.50, 0.8795, false},
        {-1200, 1000, true, 0, 1.0, true},
        {-1000, 1000, true, 0, 1.0, true},
        {0, 0, true, 0, 1.0, true},
        {-10, std::nullopt, false, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        const asset_row::CreditFigures f = asset_row::creditFigures(creditCard(c.money, c.limit));
        EXPECT_EQ(f.hasLimit, c.hasLimit) << c.money;
        EXPECT_EQ(f.available, Money::of(c.available)) << c.money;
        EXPECT_DOUBLE_EQ(f.barRatio, c.ratio) << c.money;
        EXPECT_EQ(f.barFull, c.full) << c.money;
    }
    // A sharer shows what is left of the holder's limit after every sharer's balance.
    auto holder = std::make_shared<const Asset>(creditCard(-1000, 5000));
    // The sharer has no limit itself, so the figure must come from shareAsset and shareMoney: 5000
    // - 3000 = 2000. Taking off only its own 2000 would wrongly give 3000.
    Asset sharer = creditCard(-2000, std::nullopt);
    sharer.creditInfo->shareid = 7;
    sharer.creditInfo->shareAsset = holder;
    sharer.creditInfo->shareMoney = -3000;
    const asset_row::CreditFigures f = asset_row::creditFigures(sharer);
    EXPECT_TRUE(f.sharedLimit);
    EXPECT_EQ(f.available, Money::of(2000));
}

TEST(AssetRowLogic, DueDateLine) {
    const S& s = S::of();
    struct Case {
        QDate today;
        QString rule;
        int statement;
        double balance;
        QString text;
        asset_row::PayTone tone;
    };
    using T = asset_row::PayTone;
    // From June 22 to the 25th is 3 days, which already has the spend tone, as has tomorrow; the
    // due day itself goes back to the normal tone. A zero balance yields no text even with a due
    // date near.
    const Case cases[] = {
        {{2026, 6, 22}, "25", 5, -10, s.asset_pay_day_x_prefix() + "3" + s.asset_pay_day_x_suffix(), T::Spend},
        {{2026, 6, 24}, "25", 5, -10, s.asset_pay_tomorrow(), T::Spend},
        {{2026, 6, 25}, "25", 5, -10, s.asset_pay_today(), T::Normal},
        {{2026, 6, 10}, "25", 5, -10, s.asset_pay_day_x_prefix() + "15" + s.asset_pay_day_x_suffix(), T::Normal},
        {{2026, 6, 22}, "25", 5, 0, QString(), T::Normal},
        // 31 days after statement day 28: on June 29 the due date is July 29, 30 days ahead.
        {{2026, 6, 29}, "31d", 28, -10, s.asset_pay_day_x_prefix() + "30" + s.asset_pay_day_x_suffix(), T::Normal},
        {{2026, 6, 22}, "", 5, -10, s.common_not_set(), T::Normal},
    };
    for (const Case& c : cases) {
        RowClock clock(c.today);
        Asset card = creditCard(c.balance, 1000);
        // An empty rule leaves paydate2 unassigned, so that case covers a card without a rule, not
        // one holding an empty string.
        if (!c.rule.isEmpty()) card.creditInfo->paydate2 = c.rule;
        card.creditInfo->statedate = c.statement;
        const asset_row::PayText t = asset_row::payDateText(card, Money::of(c.balance), c.today);
        EXPECT_EQ(t.text, c.text) << c.rule.toStdString() << " " << c.today.toString().toStdString();
        EXPECT_EQ(t.tone, c.tone) << c.rule.toStdString() << " " << c.today.toString().toStdString();
    }
}

TEST(AssetRowLogic, RepaidOnlyInThisMonthOfThisYear) {
    RowClock clock({2026, 6, 20});
    Asset card = creditCard(-300, 1000);
    card.creditInfo->paydate2 = QStringLiteral("25");
    card.creditInfo->statedate = 5;
    card.lastPayTime = QDateTime(QDate(2026, 6, 12), QTime(9, 0)).toSecsSinceEpoch();
    EXPECT_EQ(asset_row::payDateText(card, Money::of(-300), {2026, 6, 20}).text, S::of().asset_credit_has_pay());
    // Same day and month one year earlier: comparing the month alone would still report the card
    // as repaid.
    card.lastPayTime = QDateTime(QDate(2025, 6, 12), QTime(9, 0)).toSecsSinceEpoch();
    EXPECT_NE(asset_row::payDateText(card, Money::of(-300), {2026, 6, 20}).text, S::of().asset_credit_has_pay());
}

// The row widget of the sort page, the hidden list and the choosers says a near due date in the
// spend colour, and a later one in the caption's.
TEST(AssetRowLogic, TheRowWidgetSaysANearDueDateInTheSpendColour) {
    RowClock clock({2026, 6, 22});
    // On June 22 the 25th is 3 days ahead. The 10th has passed, so the next one is July 10, 18
    // days ahead, and keeps the caption's colour.
    for (const auto& [day, spend] : {std::pair{"25", true}, std::pair{"10", false}}) {
        Asset card = creditCard(-10, 1000);
        card.creditInfo->paydate2 = QString::fromLatin1(day);
        card.creditInfo->statedate = 5;
        AssetRowWidget row(card, {.amountVisible = true});
        row.resize(390, row.sizeHint().height());
        row.show();
        QCoreApplication::processEvents();
        auto* pay = row.findChild<QLabel*>(QStringLiteral("assetPayDate"));
        ASSERT_TRUE(pay) << day;
        const QColor shown = pay->palette().color(QPalette::Active, pay->foregroundRole());
        EXPECT_EQ(shown == rowpaint::amountColor(Bill::Spend), spend) << day << " " << shown.name().toStdString();
    }
}
