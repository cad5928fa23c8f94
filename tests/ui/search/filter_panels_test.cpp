/*
 * Checks the decisions of both filter panels without any widget, by calling their logic classes
 * directly. For dates, DatePanel stands in for the owner: a request for a picker is stored instead
 * of shown, and the test answers it by calling the stored function. Amounts, types, accounts and
 * tags are set straight on their logic, and confirm() returns the result. Expected dates rest on
 * the fixed clock of 15 January 2026, which makes last month fall in the year before.
 */
#include "search_fixture.h"

#include "bean/asset.h"
#include "ui/parts/date/date_filter_panel_logic.h"
#include "ui/search/more_filter_panel_logic.h"

namespace filter_panels_test {

using namespace search_fixture;
using Chip = DateFilterPanelLogic::Chip;

// The panel's logic with the pickers answered by the test.
struct DatePanel {
    QList<DateFilter> handed;
    std::function<void(const DateFilter&)> periodPick;
    std::function<void(const QDate&)> datePick;
    // The period the logic proposed when it asked for a picker, kept so that a test can check
    // where the picker would open.
    DateFilter periodAskedWith;
    // Has to stay the last member: members are built in the order they are declared, so the lists
    // and functions its callbacks write to exist by then. The callbacks hold `this`, so a
    // DatePanel must not be copied or moved after it is built.
    DateFilterPanelLogic logic;

    // `changed` does nothing as there is no widget to refresh, and the date proposed to the date
    // picker is ignored.
    explicit DatePanel(const DateFilter& f)
        : logic(f,
                {.onChanged = [this](const DateFilter& d) { handed << d; },
                 .changed = [] {},
                 .pickPeriod =
                     [this](const DateFilter& initial, std::function<void(const DateFilter&)> onPicked) {
                         periodAskedWith = initial;
                         // The stored answer stays until the next request replaces it.
                         periodPick = std::move(onPicked);
                     },
                 .pickDate = [this](const QDate&,
                                    std::function<void(const QDate&)> onPicked) { datePick = std::move(onPicked); }}) {}
    // Lists the selected chips in the order of kChips. It is empty when no chip fits, as with a
    // range of one's own.
    QList<Chip> selected() const {
        QList<Chip> out;
        for (Chip c : DateFilterPanelLogic::kChips)
            if (logic.isSelected(c)) out << c;
        return out;
    }
};

class DateFilterPanelTest : public SearchTest {};

// Each case expects exactly one chip, so a period that fits a special chip, such as 2026 for this
// year, must not light the general year or month chip as well.
TEST_F(DateFilterPanelTest, ChipsSelectByThePeriodInJanuary) {
    DateFilter lastYear = DateFilter::newYearFilter(2025);
    DateFilter aYear = DateFilter::newYearFilter(2021);
    DateFilter aMonth;
    // June 2025 is neither this month (January 2026) nor last month (December 2025), so only the
    // general month chip can fit.
    aMonth.setMonthFilter(2025, 6);
    DateFilter twoYears;
    twoYears.convertThis2Year();
    struct Case {
        const char* name;
        DateFilter period;
        QList<Chip> selected;
    };
    const Case cases[] = {
        {"all time", DateFilter::newAllFilter(), {Chip::all}},
        {"this month", DateFilter::newMonthFilter(), {Chip::thisMonth}},
        {"last month is December", DateFilter::newLastMonthFilter(), {Chip::lastMonth}},
        {"this year", DateFilter::newYearFilter(2026), {Chip::thisYear}},
        {"last year", lastYear, {Chip::lastYear}},
        {"two years", twoYears, {Chip::twoYears}},
        {"another year", aYear, {Chip::aYear}},
        {"another month", aMonth, {Chip::aMonth}},
    };
    for (const Case& c : cases) {
        DatePanel p(c.period);
        EXPECT_EQ(p.selected(), c.selected) << c.name;
    }
    // One month before January 2026 has to step back a year: month 12 of 2025, not month 0 of
    // 2026.
    const DateFilter december = DateFilter::newLastMonthFilter();
    EXPECT_EQ(december.year, 2025);
    EXPECT_EQ(december.month, 12);

    // The general chips show a placeholder until the panel holds a period of their kind, while the
    // two-year chip always names its years, counted from the clock: 2025 and 2026.
    DatePanel all(DateFilter::newAllFilter());
    EXPECT_EQ(all.logic.chipTitle(Chip::aYear), QStringLiteral("X Year"));
    EXPECT_EQ(all.logic.chipTitle(Chip::aMonth), QStringLiteral("X-Year Y-Month"));
    EXPECT_EQ(all.logic.chipTitle(Chip::twoYears), QStringLiteral("2025 ~ 2026"));
    DatePanel month(aMonth);
    EXPECT_EQ(month.logic.chipTitle(Chip::aMonth), QStringLiteral("6/2025"));
    DatePanel year(aYear);
    EXPECT_EQ(year.logic.chipTitle(Chip::aYear), QStringLiteral("2021"));
}

TEST_F(DateFilterPanelTest, ChipsHandTheirPeriodOver) {
    DatePanel p(DateFilter::newAllFilter());
    // Chips with a fixed period hand it over on the tap itself, with no picker and no Confirm.
    p.logic.onChipTapped(Chip::lastMonth);
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_TRUE(p.handed.last().isMonthFilter());
    EXPECT_EQ(p.handed.last().year, 2025);
    EXPECT_EQ(p.handed.last().month, 12);
    p.logic.onChipTapped(Chip::twoYears);
    EXPECT_TRUE(p.handed.last().isThis2Year());
}

TEST_F(DateFilterPanelTest, TheCurrentYearPickedWithTheYearChipSelectsCurrentYear) {
    DatePanel p(DateFilter::newAllFilter());
    p.logic.onChipTapped(Chip::aYear);
    // Calling an empty std::function throws, so the request is checked before it is answered.
    ASSERT_TRUE(p.periodPick);
    // Although the panel holds "all time", the picker is asked to open on the current year.
    // Nothing is handed over until it answers.
    EXPECT_TRUE(p.periodAskedWith.isYearFilter());
    EXPECT_EQ(p.periodAskedWith.year, 2026);
    EXPECT_TRUE(p.handed.isEmpty());
    p.periodPick(DateFilter::newYearFilter(2026));
    ASSERT_EQ(p.handed.size(), 1);
    // Selection goes by the period and not by the chip that was tapped: 2026 is this year, so that
    // chip lights up and the tapped one keeps its placeholder.
    EXPECT_EQ(p.selected(), QList<Chip>{Chip::thisYear});
    EXPECT_EQ(p.logic.chipTitle(Chip::aYear), QStringLiteral("X Year"));
}

TEST_F(DateFilterPanelTest, ACustomRangeNeedsBothEndsBeforeConfirm) {
    DatePanel p(DateFilter::newAllFilter());
    p.logic.onStartTapped();
    ASSERT_TRUE(p.datePick);
    p.datePick(QDate(2025, 12, 3));
    EXPECT_TRUE(p.logic.startSelected());
    EXPECT_EQ(p.logic.startLabel(), QStringLiteral("12/3/2025"));
    EXPECT_EQ(p.logic.endLabel(), QStringLiteral("End date"));
    EXPECT_FALSE(p.logic.canConfirm());
    // A start alone already leaves "all time", so no chip is selected while the range is half
    // made.
    EXPECT_TRUE(p.selected().isEmpty());
    // With the end still missing, this call must have no effect.
    p.logic.onConfirm();
    EXPECT_TRUE(p.handed.isEmpty()); // the owner keeps its period
    p.logic.onEndTapped();
    // Tapping the end has replaced the stored answer, so this date goes to the end and the start
    // stays on 3 December.
    p.datePick(QDate(2025, 12, 9));
    EXPECT_TRUE(p.logic.canConfirm());
    EXPECT_TRUE(p.handed.isEmpty());
    p.logic.onConfirm();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_EQ(p.handed.last().start->date(), QDate(2025, 12, 3));
    EXPECT_EQ(p.handed.last().end->date(), QDate(2025, 12, 9));
}

TEST_F(DateFilterPanelTest, AStartPickedOnTheTwoYearRangeClearsTheEnd) {
    DateFilter twoYears;
    twoYears.convertThis2Year();
    DatePanel p(twoYears);
    // The two-year period is not a range of one's own, so the start label stays a placeholder
    // instead of showing a date.
    EXPECT_FALSE(p.logic.isCustomMode());
    EXPECT_EQ(p.logic.startLabel(), QStringLiteral("Start date"));
    p.logic.pickStart(QDate(2025, 3, 1));
    EXPECT_TRUE(p.logic.startSelected());
    // If the end of the two-year period were kept, Confirm would become possible at once with an
    // end the user never picked.
    EXPECT_FALSE(p.logic.working().end.has_value());
    EXPECT_FALSE(p.logic.canConfirm());
    p.logic.pickEnd(QDate(2025, 3, 31));
    EXPECT_TRUE(p.logic.canConfirm());
}

// The logic neither swaps nor refuses a start of 20 December with an end of 1 December, so code
// that takes the filter cannot rely on the start coming first.
TEST_F(DateFilterPanelTest, AnInvertedRangeIsAccepted) {
    DatePanel p(DateFilter::newAllFilter());
    p.logic.pickStart(QDate(2025, 12, 20));
    p.logic.pickEnd(QDate(2025, 12, 1));
    ASSERT_TRUE(p.logic.canConfirm());
    p.logic.onConfirm();
    ASSERT_EQ(p.handed.size(), 1);
    EXPECT_GT(p.handed.last().getStartDayInSec(), p.handed.last().getEndDayInSec());
}

class MoreFilterPanelTest : public SearchTest {};

TEST_F(MoreFilterPanelTest, AmountFieldsAndConfirm) {
    struct Case {
        const char* name;
        QString min, max;
        // -1 stands for no limit, while 0 is a real one.
        double handedMin, handedMax;
        bool fieldsEmptied;
    };
    // A minimum above the maximum drops both limits and empties both fields, as with 50 and 20; a
    // maximum of 0 is exempt, so 5 and 0 go through. Blanks around a number are ignored, a field
    // of blanks alone counts as empty (-1), and text that is no number gives 0.
    const Case cases[] = {
        {"50 to 20 is dropped", "50", "20", -1, -1, true}, {"5 to 0 is handed over", "5", "0", 5, 0, false},
        {"a maximum alone", "", "30", -1, 30, false},      {"a minimum of 0 alone", "0", " ", 0, -1, false},
        {"unreadable text is 0", "abc", "", 0, -1, false}, {"12.5 to 100", " 12.5", "100 ", 12.5, 100, false},
    };
    for (const Case& c : cases) {
        MoreFilterPanelLogic m;
        m.setMinText(c.min);
        m.setMaxText(c.max);
        const auto v = m.confirm();
        EXPECT_DOUBLE_EQ(v.money.min, c.handedMin) << c.name;
        EXPECT_DOUBLE_EQ(v.money.max, c.handedMax) << c.name;
        // Both fields are expected empty after a dropped range or when nothing was typed. Each
        // case above types something, so `fieldsEmptied` decides here.
        EXPECT_EQ(m.minText().isEmpty() && m.maxText().isEmpty(),
                  c.fieldsEmptied || (c.min.isEmpty() && c.max.isEmpty()))
            << c.name;
    }
    MoreFilterPanelLogic m;
    EXPECT_FALSE(m.showClear());
    // "0" as a maximum does not bring Clear up, but "0" as a minimum does.
    m.setMaxText("0");
    EXPECT_FALSE(m.showClear());
    m.setMinText("0");
    EXPECT_TRUE(m.showClear());
    m.clearAmounts();
    EXPECT_FALSE(m.showClear());
    EXPECT_TRUE(m.minText().isEmpty());
}

// Code -1, selected at the start, means no particular type. Walking all the chips shows that a tap
// selects its own chip and no other.
TEST_F(MoreFilterPanelTest, TypeChipsReplaceEachOther) {
    MoreFilterPanelLogic m;
    EXPECT_TRUE(m.typeSelected(-1));
    m.tapType(search_page_logic::kLoanDebtType);
    for (int code : MoreFilterPanelLogic::typeChips())
        EXPECT_EQ(m.typeSelected(code), code == search_page_logic::kLoanDebtType) << code;
    m.tapType(Bill::Spend);
    EXPECT_FALSE(m.typeSelected(search_page_logic::kLoanDebtType));
    EXPECT_TRUE(m.typeSelected(Bill::Spend));
    // A second tap on the selected chip keeps it; the chips do not toggle.
    m.tapType(Bill::Spend);
    EXPECT_TRUE(m.typeSelected(Bill::Spend));
    EXPECT_EQ(MoreFilterPanelLogic::typeTitle(search_page_logic::kLoanDebtType), QStringLiteral("Loan Debt"));
    EXPECT_EQ(MoreFilterPanelLogic::typeTitle(Bill::Spend), QStringLiteral("Expense"));
}

TEST_F(MoreFilterPanelTest, ResetKeepsAccountsAndTags) {
    MoreFilterPanelLogic m;
    auto cash = std::make_shared<Asset>(QStringLiteral("u1"));
    cash->id = 1;
    cash->name = QStringLiteral("Cash");
    auto bank = std::make_shared<Asset>(QStringLiteral("u1"));
    bank->id = 2;
    bank->name = QStringLiteral("Bank");
    // The text is empty with no account, the name with one, and the number from two on.
    EXPECT_EQ(m.assetsText(), QString());
    m.setAssets({cash});
    EXPECT_EQ(m.assetsText(), QStringLiteral("Cash"));
    m.setAssets({cash, bank});
    EXPECT_EQ(m.assetsText(), QStringLiteral("Assets(2)"));
    m.setTags({tag("t1", "Trip")});
    // From here each value is moved away from what reset() should leave, so that a field it forgot
    // would show below.
    m.setMinText("5");
    m.tapType(Bill::Income);
    m.setImage(1);
    m.setSource(120);
    m.toggleNoAsset();
    m.toggleIncludeSubCategory();
    m.reset();
    EXPECT_TRUE(m.minText().isEmpty());
    EXPECT_FALSE(m.money().hasMin());
    EXPECT_TRUE(m.typeSelected(-1));
    EXPECT_EQ(m.image(), -1);
    EXPECT_EQ(m.source(), -1);
    EXPECT_FALSE(m.noAsset());
    // Reset leaves this option on, unlike noAsset, which it leaves off.
    EXPECT_TRUE(m.includeSubCategory());
    ASSERT_TRUE(m.assets());
    EXPECT_EQ(m.assets()->ids(), (QSet<qint64>{1, 2}));
    ASSERT_TRUE(m.tags());
    EXPECT_EQ(m.tags()->getTagIds(), QSet<QString>{"t1"});
    // No account chosen means all accounts; an empty tag pick clears the tags.
    m.setAssets({});
    // The two empty picks are kept differently: no accounts gives a null pointer, no tags gives a
    // filter that exists with an empty list.
    EXPECT_FALSE(m.assets());
    m.setTags({});
    EXPECT_TRUE(m.tags()->tags.isEmpty());
}

// One switch is on while the other is off, and then the reverse, so each row is shown to follow
// its own switch.
TEST_F(MoreFilterPanelTest, RowsFollowSignInAndSwitches) {
    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 1);
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 0);
    EXPECT_TRUE(MoreFilterPanelLogic::showAccountsRow());
    EXPECT_FALSE(MoreFilterPanelLogic::showTagsRow());
    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 0);
    UserApiConfigs::updateUserSwitch(QStringLiteral("tagon"), 1);
    EXPECT_FALSE(MoreFilterPanelLogic::showAccountsRow());
    EXPECT_TRUE(MoreFilterPanelLogic::showTagsRow());
    UserApiConfigs::updateUserSwitch(QStringLiteral("asseton2"), 1);
    // The accounts switch was turned on again just before, so only the missing sign-in can hide
    // the row.
    signOut();
    EXPECT_FALSE(MoreFilterPanelLogic::showAccountsRow());
}

} // namespace filter_panels_test
