/*
 * Tests the yearly share card, from its figures up to the page that shows and saves it. The plain
 * tests build a YearCardConfig by hand or from a TimeRangeStatistics and read back the verdict,
 * tiles, themes and file names. The fixture tests store bills under a fixed January clock, open
 * the statistics page or the card page in a test window, and drive it with key presses and direct
 * calls to onSave and onShare. The clock, the save dialog hook and the last toast are static state
 * shared between tests.
 */
#include "stat_page_fixture.h"

#include "bean/filter/book_filters.h"
#include "bean/installment.h"
#include "database/installment_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "logic/share/year_card_logic.h"
#include "ui/base/base.h"
#include "ui/base/toast.h"
#include "ui/share/yearcard/share_card_entry_widget.h"
#include "ui/share/yearcard/share_card_page.h"
#include "ui/statistics/widget/stat_top_items_widget.h"
#include "ui/widget/state/async_view.h"
#include "utils/app_paths.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImageReader>
#include <QtTest/QTest>

namespace year_card_test {

using namespace year_card_logic;

YearCardConfig totals(double income, double expense) {
    YearCardConfig c;
    c.incomeTotal = income;
    c.expenseTotal = expense;
    return c;
}

// Noon keeps the bill well inside its day, so counting by date gives the day passed in.
Bill spend(int type, double money, const QDate& day) {
    Bill b;
    b.type = type;
    b.money = money;
    b.time = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
    return b;
}

// The book id is set only on the category inside the plan's data, so a book filter has to look for
// it there. The data must hold a value before its category can be reached through the arrow.
Installment plan(double money, double fee, qint64 bookId) {
    Installment p;
    p.totalmoney = money;
    p.totalfee = fee;
    auto c = std::make_shared<Category>(QStringLiteral("Phone"), 0);
    c->bookId = bookId;
    p.data = InstallmentData{};
    p.data->category = c;
    return p;
}

QStringList titles(const QList<CardDataItem>& items) {
    QStringList out;
    for (const CardDataItem& i : items)
        out << i.title;
    return out;
}

} // namespace year_card_test

using namespace year_card_test;

// The verdict depends on income minus expense, and its two limits differ. A surplus of exactly
// 10,000 (20,000 against 10,000) is still even and one cent more is rich, while a deficit of
// exactly 10,000 is already poor and 9,999.99 is still even.
TEST(YearCardLogic, TheVerdictFollowsTheSurplusWithTenThousandExactlyStillEven) {
    const S& s = S::of();
    struct Case {
        double income, expense;
        QString want;
    };
    const Case cases[] = {
        {50000, 30000, s.share_card_type_rich()},    {30000, 50000, s.share_card_type_poor()},
        {30000, 35000, s.share_card_type_zero()},    {20000, 10000, s.share_card_type_zero()},
        {20000.01, 10000, s.share_card_type_rich()}, {10000, 20000, s.share_card_type_poor()},
        {10000, 19999.99, s.share_card_type_zero()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(totals(c.income, c.expense).getType().title, c.want) << c.income << " " << c.expense;
}

TEST(YearCardLogic, FiguresFromTheYearsBills) {
    TimeRangeStatistics r;
    r.statSet.pureSpend = 2'500'000;
    r.statSet.pureIncome = 999'999.5;
    auto food = std::make_shared<Category>(QStringLiteral("Food"), 0);
    auto toys = std::make_shared<Category>(QStringLiteral("Toys"), 0);
    // No amounts are given, so the expected largest and smallest categories follow from the list
    // order: Food is first and Toys last.
    r.spendCateStats = QList<CategoryStat>{CategoryStat(food), CategoryStat(toys)};
    // Every expense above the old 9,999,999 start: the smallest is still the smallest of them.
    r.bills = {spend(0, 10'500'000, QDate(2025, 3, 1)), spend(0, 11'000'000, QDate(2025, 3, 1)),
               spend(1, 20, QDate(2025, 4, 2)), spend(2, 5, QDate(2025, 4, 3))};
    const YearCardConfig c = YearCardConfig::fromTimeRangeStat(2025, r, 0, 0);
    // Only the type 0 bills compete here. If the others took part, the 5 of the type 2 bill would
    // be the smallest.
    EXPECT_DOUBLE_EQ(c.maxSpend, 11'000'000);
    EXPECT_DOUBLE_EQ(c.minSpend, 10'500'000);
    EXPECT_EQ(c.billCount, 4);
    // Both expenses share 1 March, so four bills fall on three different days. The type 2 bill
    // counts in both figures.
    EXPECT_EQ(c.recordDays, 3);
    EXPECT_EQ(c.regDays, 1);
    EXPECT_EQ(c.maxCategory->name, "Food");
    EXPECT_EQ(c.minCategory->name, "Toys");
    const QList<CardDataItem> items = c.getItems();
    ASSERT_EQ(items.size(), 9);
    // Spending comes first and income second. 2,500,000 is shortened to 2.5M, while 999,999.5
    // stays just under a million and must keep the ordinary money format instead of being rounded
    // up into the short one.
    EXPECT_EQ(items[0].value, "2.5M");
    EXPECT_EQ(items[1].value, date_utils::formatMoney(999'999.5));

    // Totals hidden: the two total tiles go, the rest move up.
    YearCardConfig hidden = c;
    hidden.dataView = 2;
    // Dropping the first two titles from the full list gives the expected one, so the check also
    // holds the order of the seven tiles that remain.
    QStringList shown = titles(items);
    shown.removeFirst();
    shown.removeFirst();
    EXPECT_EQ(titles(hidden.getItems()), shown);

    // Only income: no category tiles, the largest and smallest expense 0.
    TimeRangeStatistics income;
    income.statSet.pureIncome = 100;
    income.bills = {spend(1, 100, QDate(2025, 5, 1))};
    const YearCardConfig i = YearCardConfig::fromTimeRangeStat(2025, income, 0, 3);
    EXPECT_FALSE(i.maxCategory);
    EXPECT_DOUBLE_EQ(i.maxSpend, 0);
    // With no expense there is nothing to compare, so the start value of the search for the
    // smallest must not show up as a result.
    EXPECT_DOUBLE_EQ(i.minSpend, 0);
    EXPECT_FALSE(titles(i.getItems()).contains(S::of().share_card_max_category()));
}

// A plan weighs in with its total plus its fee, and only if its book passes the filter. 12,000 +
// 300 = 12,300 beats the 5,000 from the bills, while the 90,000 plan belongs to book 8 and is
// ignored.
TEST(YearCardLogic, TheLargestPlanOfTheChosenBooksRaisesTheLargestExpense) {
    BookFilter books(Book(7, "u1"));
    YearCardConfig c;
    c.maxSpend = 5000;
    applyInstallments(c, {plan(12000, 300, 7), plan(90000, 0, 8), plan(1000, 0, 7)}, books);
    EXPECT_DOUBLE_EQ(c.maxSpend, 12300);
    YearCardConfig big;
    big.maxSpend = 20000;
    // A plan can raise the largest expense but never lower it: 12,300 is below 20,000, so nothing
    // changes.
    applyInstallments(big, {plan(12000, 300, 7)}, books);
    EXPECT_DOUBLE_EQ(big.maxSpend, 20000);
}

TEST(YearCardLogic, ThemesFileNamesAndFormats) {
    EXPECT_EQ(getTheme(0).name, "darkblue");
    // Indexes past the last theme start over, so 5 gives the same theme as 0 and 6 the one after
    // it.
    EXPECT_EQ(getTheme(5).name, "darkblue");
    EXPECT_EQ(getTheme(6).name, "green");
    EXPECT_EQ(getTheme(4).bg, QColor(0xC2, 0x0C, 0x0C));
    // A missing background is the main colour at alpha 48.
    EXPECT_EQ(getTheme(0).bg.alpha(), 48);
    EXPECT_EQ(getSavedFileName(QDate(2026, 1, 10)), "Zelvo-ShareCard-2026.jpg");
    EXPECT_STREQ(imageFormatOf("/a/b.JPG"), "JPG");
    EXPECT_STREQ(imageFormatOf("/a/b.jpeg"), "JPG");
    EXPECT_STREQ(imageFormatOf("/a/b.png"), "PNG");
    EXPECT_EQ(year_card_logic::beautyValue(2'500'000), "2.5M");
    EXPECT_EQ(year_card_logic::beautyValue(-2'500'000), "-2.5M");
    // The usage line's pieces bring their own spaces: none doubled.
    EXPECT_EQ(ComposedTexts::yearlyUsageLine("2024-01-02", "3"), "Since 2024-01-02, I've been using Zelvo for 3 days!");
}

// ---- the entry and the page

class YearCardPageTest : public StatPageTest {
protected:
    void SetUp() override {
        StatPageTest::SetUp();
        // 10 January 2025: last year's card is offered.
        Clock::setFixed(QDateTime(QDate(2025, 1, 10), QTime(9, 30)));
        // The two expenses add up to 30 + 12 = 42 and the three bills lie on three days. The entry
        // test expects both figures on the card.
        BillDao().saveAll({bill(0, 30, QDate(2024, 6, 2), 1), bill(0, 12, QDate(2024, 6, 3), 11),
                           bill(1, 500, QDate(2024, 6, 1), 3)});
    }
    // The hook may hold a lambda that captures locals of the finished test by reference, so it is
    // cleared before another test can call it.
    void TearDown() override {
        ShareCardPage::setSaveDialogForTest({});
        StatPageTest::TearDown();
    }
    static ShareCardParams params() {
        // The totals are set by hand and need not match the single bill; tests that open the card
        // this way do not compare them.
        ShareCardParams p;
        p.year = 2024;
        p.result.statSet.pureSpend = 42;
        p.result.statSet.pureIncome = 500;
        p.result.bills = {bill(0, 30, QDate(2024, 6, 2), 1)};
        p.books = {Book(-1, "u1")};
        return p;
    }
    // Waits for a started page, not for a card, because a signed-out page starts without one. The
    // wait can run out, so callers check the pointer before using it. The page belongs to the
    // window and must not be used after it.
    ShareCardPage* openCard(KitWindow& w) {
        gotoPage(w.root, new ShareCardPage(params()));
        ShareCardPage* p = nullptr;
        testenv::waitUntil([&] { return (p = w.window->findChild<ShareCardPage*>()) && p->started(); });
        return p;
    }
};

TEST_F(YearCardPageTest, TheEntryShowsLastYearInJanuaryAndOpensTheCard) {
    KitWindow w;
    gotoPage(w.root, new BillStatPage(DateFilter::newYearFilter(2024)));
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(w); }));
    BillStatPage* p = page(w);
    // The year's bills are kept for the card.
    EXPECT_EQ(p->result().bills.size(), 3);
    ShareCardEntryWidget* entry = p->grid()->shareEntry();
    EXPECT_FALSE(entry->isHidden());
    EXPECT_EQ(entry->offeredYear(), 2024);
    EXPECT_EQ(entry->text(), QStringLiteral("🎉 2024 ") + S::of().share_card_year_entry());
    QTest::keyClick(entry, Qt::Key_Space);
    ShareCardPage* card = nullptr;
    ASSERT_TRUE(testenv::waitUntil([&] { return (card = w.window->findChild<ShareCardPage*>()) && card->config(); }));
    EXPECT_DOUBLE_EQ(card->config()->expenseTotal, 42);
    EXPECT_EQ(card->config()->recordDays, 3);
    EXPECT_TRUE(card->hasFocus());

    // A month, or February, offers nothing.
    Clock::setFixed(QDateTime(QDate(2025, 2, 1), QTime(9, 30)));
    // The clock is moved before this window is built, so its page sees February from the start.
    KitWindow later;
    gotoPage(later.root, new BillStatPage(DateFilter::newYearFilter(2024)));
    ASSERT_TRUE(testenv::waitUntil([&] { return loaded(later); }));
    EXPECT_TRUE(page(later)->grid()->shareEntry()->isHidden());
    // The same year is loaded as before, but without an offer its bills are not kept in the
    // result.
    EXPECT_TRUE(page(later)->result().bills.isEmpty());
}

TEST_F(YearCardPageTest, SaveWritesAJpegOnceAndShareLeavesNothingBehind) {
    KitWindow w(390, 800);
    ShareCardPage* page = openCard(w);
    ASSERT_TRUE(page && page->card());
    QTemporaryDir out;
    int dialogs = 0;
    QString proposed;
    // The hook runs inside the first onSave. Without a guard, the nested call would open the
    // dialog again and the count would pass 1.
    ShareCardPage::setSaveDialogForTest([&](QWidget*, const QString& name) {
        ++dialogs;
        proposed = name;
        // A second Save while the first is under way does nothing.
        page->onSave();
        return QDir(out.path()).filePath("card.jpg");
    });
    page->onSave();
    EXPECT_EQ(dialogs, 1);
    // The name takes its year from the day of saving, 2025 on the fixed clock, not from the card's
    // own year 2024.
    EXPECT_EQ(QFileInfo(proposed).fileName(), "Zelvo-ShareCard-2025.jpg");
    EXPECT_FALSE(page->busy());
    QImageReader reader(QDir(out.path()).filePath("card.jpg"));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_FALSE(reader.read().isNull());
    EXPECT_EQ(Toast::last().text, S::of().share_card_save_success_pc());

    // A cancelled dialog writes nothing.
    ShareCardPage::setSaveDialogForTest([](QWidget*, const QString&) { return QString(); });
    // The toasts are counted because the last text is still the success message of the save
    // before.
    const int toasts = Toast::shownCount();
    page->onSave();
    EXPECT_EQ(Toast::shownCount(), toasts);

    // Sharing is expected to fail here, and even then the temporary picture must be gone
    // afterwards.
    page->onShare();
    EXPECT_EQ(Toast::last().text, S::of().common_share_failed());
    EXPECT_TRUE(page->lastWritten().startsWith(AppPaths::privateTempDir()));
    EXPECT_FALSE(QFile::exists(page->lastWritten()));
}

TEST_F(YearCardPageTest, DataHidesTheTotalsAndThemeTurnsRound) {
    KitWindow w;
    ShareCardPage* page = openCard(w);
    ASSERT_TRUE(page && page->card());
    const qsizetype all = page->card()->items().size();
    // The first bar item switches the two total tiles off and on again, and answers to Space as
    // well as Return.
    QTest::keyClick(page->barItems().at(0), Qt::Key_Space);
    EXPECT_EQ(page->card()->items().size(), all - 2);
    QTest::keyClick(page->barItems().at(0), Qt::Key_Return);
    EXPECT_EQ(page->card()->items().size(), all);
    // Five steps go once round the themes and end on darkblue again; the sixth moves on to green.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(page->barItems().at(1), Qt::Key_Space);
    EXPECT_EQ(page->card()->theme().name, "darkblue");
    QTest::keyClick(page->barItems().at(1), Qt::Key_Space);
    EXPECT_EQ(page->card()->theme().name, "green");
}

TEST_F(YearCardPageTest, SignedOutShowsTheFailure) {
    AccountManager::instance().resetForTest();
    Session::setUserIdForTest({});
    KitWindow w;
    ShareCardPage* page = openCard(w);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->config());
    EXPECT_EQ(page->loadView()->face(), AsyncView::Face::Error);
    // Saving without a card must return without leaving the page marked as busy.
    page->onSave();
    EXPECT_FALSE(page->busy());
}
