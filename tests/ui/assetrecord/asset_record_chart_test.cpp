// The rules of the asset record charts (ticks, sizes, values, labels and colours) and of the
// month card's figures.
#include "assetrecord/assetline/card/asset_record_chart_logic.h"
#include "assetrecord/data/asset_record_format_logic.h"
#include "assetrecord/data/balance_sheet_logic.h"
#include "bean/asset.h"
#include "bean/asset_snapshot.h"
#include "core/api_configs.h"
#include "generated/s.h"
#include "utils/app_locale.h"
#include "utils/core_ports.h"
#include "utils/money_display_config.h"

#include <QtCore/QDateTime>
#include <gtest/gtest.h>

namespace asset_record_chart_test {

// A QDateTime built without a zone is in local time, so this is local midnight on the first of the
// month. The expected texts such as "2023/01" rely on the charts reading the seconds back in that
// same zone.
qint64 monthStart(int year, int month) { return QDateTime(QDate(year, month, 1), QTime(0, 0)).toSecsSinceEpoch(); }

// n month-end entries from January 2023 on, of an account of that sub type.
QList<SnapshotPtr> line(int n, int stype = Asset::DefaultSubType, double value = 100) {
    // One account is shared by all entries, so its sub type sets the sign of the whole line.
    auto account = std::make_shared<Asset>();
    account->stype = stype;
    QList<SnapshotPtr> out;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<AssetSnapshot>();
        // The division carries the year and the remainder the month: i = 11 gives December 2023, i
        // = 12 gives January 2024.
        s->time = monthStart(2023 + i / 12, i % 12 + 1);
        s->value = value;
        s->asset = account;
        out << s;
    }
    return out;
}

// Liabilities go in as zero or a negative number, so the net value is a plain sum: 1000 and -200
// make 800.
SheetPtr sheet(int year, int month, double assets, double liabilities) {
    auto s = std::make_shared<BalanceSheet>(monthStart(year, month));
    s->totalAsset = assets;
    s->totalLiability = liabilities;
    return s;
}

// Asks the axis for each index from 0 to n - 1 and keeps the texts that aren't empty. The index in
// front, as in "11:2023/12", makes a label at the wrong place fail as well as a wrong text.
QStringList bottomLabels(const chart::LineChartData& d, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        if (const QString t = d.bottom.text(i, i); !t.isEmpty()) out << QString::number(i) + ":" + t;
    return out;
}

// Reads the first series in plotting order. The chart must have at least one, as first() may not
// be called on an empty list.
QList<double> values(const chart::LineChartData& d) {
    QList<double> out;
    for (const chart::LinePoint& p : d.lines.first().points)
        out << p.y;
    return out;
}

// English texts; amounts with the thousands switch on and one currency.
class AssetRecordChart : public ::testing::Test {
protected:
    // Language and money settings are global, and expected strings such as "Balance: 1,234,567.00"
    // depend on both, so they are set before each test.
    void SetUp() override {
        S::load(l10n::AppLocale::fromName(QStringLiteral("en_US")));
        MoneyDisplayConfig::setSource({.thousandsEnabled = [] { return true; },
                                       .multiCurrencyOpen = [] { return false; },
                                       .baseCurrency = [] { return QStringLiteral("CNY"); }});
    }
    // Puts the app's own money settings back, so that the fixed answers from SetUp don't reach
    // later tests in the same process.
    void TearDown() override { ports::install(&UserApiConfigs::moneyDisplay()); }
};

} // namespace asset_record_chart_test

using namespace asset_record_chart_test;

// An even count from 4 up has its middle tick at n / 2 - 1: 12 gives 5 and 24 gives 11. For 2 that
// formula gives 0, the first tick again, and it must not appear twice. Odd counts above 1 get the
// two ends, and an empty line gets no tick.
TEST_F(AssetRecordChart, MonthTicksAtTheEndsAndTheMiddleOfAnEvenCount) {
    const struct {
        int n;
        QList<int> ticks;
    } cases[] = {{0, {}}, {1, {0}}, {2, {0, 1}}, {12, {0, 5, 11}}, {13, {0, 12}}, {24, {0, 11, 23}}, {25, {0, 24}}};
    for (const auto& c : cases)
        EXPECT_EQ(asset_record_chart::tickPositions(c.n), c.ticks) << c.n;
    // 24 months from January 2023: months 1, 12 and 24 carry "year/month"; 25 months only the ends.
    EXPECT_EQ(bottomLabels(asset_record_chart::assetLineChart(line(24)), 24),
              (QStringList{"0:2023/01", "11:2023/12", "23:2024/12"}));
    EXPECT_EQ(bottomLabels(asset_record_chart::assetLineChart(line(25)), 25), (QStringList{"0:2023/01", "24:2025/01"}));
}

// The cases sit on both sides of each step: size 5 up to 29 entries, 4 from 30 to 49, 3 from 50.
// The size is a diameter, so 4 means a dot radius of 2 and a line width of 4 / 3.
TEST_F(AssetRecordChart, TheAssetLinesDotsAndWidthShrinkWithItsLength) {
    const struct {
        int n;
        double size;
    } cases[] = {{1, 5}, {29, 5}, {30, 4}, {35, 4}, {49, 4}, {50, 3}, {60, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(asset_record_chart::pointSize(c.n), c.size) << c.n;
        const chart::LineChartData d = asset_record_chart::assetLineChart(line(c.n));
        // Stops the test here if there is no series, because first() below needs one.
        ASSERT_EQ(d.lines.size(), 1);
        EXPECT_DOUBLE_EQ(d.lines.first().dotRadius * 2, c.size) << c.n;
        EXPECT_DOUBLE_EQ(d.lines.first().width, c.size / 3) << c.n;
    }
}

// The inputs carry the opposite sign to the expected points: 500 on a debt plots at -500, and -500
// on a loan at 500. The sub type decides the side of zero, not the sign of the stored value.
TEST_F(AssetRecordChart, ADebtPlotsBelowZeroALoanAboveAndTheTooltipNamesTheBalance) {
    EXPECT_EQ(values(asset_record_chart::assetLineChart(line(2, Asset::Debt, 500))), (QList<double>{-500, -500}));
    EXPECT_EQ(values(asset_record_chart::assetLineChart(line(2, Asset::Loan, -500))), (QList<double>{500, 500}));
    const chart::LineChartData d = asset_record_chart::assetLineChart(line(3, Asset::DefaultSubType, 1'234'567));
    // Index 2 is the third entry, March 2023. The tooltip writes the amount in full, while the
    // axis text below shortens the same number.
    EXPECT_EQ(d.tooltipText({{.index = 2}}), QStringLiteral("2023/03\nBalance: 1,234,567.00"));
    EXPECT_EQ(d.left.text(1'234'567, 0), QStringLiteral("1.23M"));
    // All three values are equal, so the data alone spans no height. The checks ask just that the
    // value lies within the axis, edges included.
    EXPECT_LE(d.minY, 1'234'567) << "a nice range around the values";
    EXPECT_GE(d.maxY, 1'234'567);
}

// The points must come out in the reverse order of the sheets. Mode 2 adds the signed totals: 1000
// - 200 = 800 for January and 2000 - 1500 = 500 for March. A mode without a meaning, here 7, still
// yields one point a month, at zero, with an empty name and the blue colour.
TEST_F(AssetRecordChart, TheTrendRunsFromTheOldestMonthWithTheValueAndColourOfItsMode) {
    // Newest first, as the trend page hands them over.
    const QList<SheetPtr> sheets = {sheet(2024, 3, 2000, -1500), sheet(2024, 2, 1'234'567, 0),
                                    sheet(2024, 1, 1000, -200)};
    const struct {
        int mode;
        QList<double> values;
        QString series;
        QRgb colour;
    } cases[] = {
        {1, {1000, 1'234'567, 2000}, "Assets", 0xFF3792FA},
        {2, {800, 1'234'567, 500}, "Net Assets", 0xFF3792FA},
        {3, {-200, 0, -1500}, "Liabilities", 0xFFFCAD52},
        {7, {0, 0, 0}, "", 0xFF3792FA},
    };
    for (const auto& c : cases) {
        const chart::LineChartData d = asset_record_chart::trendChart(sheets, c.mode);
        EXPECT_EQ(values(d), c.values) << c.mode;
        EXPECT_EQ(asset_record_chart::trendSeriesName(c.mode), c.series) << c.mode;
        EXPECT_EQ(asset_record_chart::trendColor(c.mode), c.colour) << c.mode;
        const chart::LineSeries& l = d.lines.first();
        EXPECT_DOUBLE_EQ(l.width, 1.8) << c.mode;
        EXPECT_DOUBLE_EQ(l.dotRadius * 2, 6) << c.mode;
        EXPECT_DOUBLE_EQ(l.areaOpacity, 208.0 / 255.0) << c.mode;
        EXPECT_TRUE(l.areaGradient) << c.mode;
        EXPECT_TRUE(d.dashedIndicator) << c.mode;
        // Three months are an odd count, so the middle one has no label.
        EXPECT_EQ(bottomLabels(d, 3), (QStringList{"0:2024/01", "2:2024/03"})) << c.mode;
    }
    const chart::LineChartData net = asset_record_chart::trendChart(sheets, 2);
    // Index 1 counts from the oldest month, so it is February in either order, and its net value
    // equals its assets.
    EXPECT_EQ(net.tooltipText({{.index = 1}}), QStringLiteral("2024/02\nNet Assets: 1,234,567.00"));
    EXPECT_EQ(net.left.text(1'234'567, 0), QStringLiteral("1.23M"));
    EXPECT_EQ(net.left.text(0, 0), QStringLiteral("0.00"));
}

// The badge drops the sign: -0.1234 becomes 12.34 and is shown as "12.3%". The debt ratio keeps
// two decimals instead, so 0.375 reads "37.50%".
TEST_F(AssetRecordChart, TheMonthCardsFigures) {
    // The change badge: the absolute ratio with one decimal.
    EXPECT_EQ(asset_record_format::changePercent(-0.1234), QStringLiteral("12.3%"));
    EXPECT_EQ(asset_record_format::changePercent(0.125), QStringLiteral("12.5%"));
    EXPECT_EQ(asset_record_format::changePercent(0), QStringLiteral("0.0%"));
    // Amounts: two decimals, a leading "-", thousands separators, no sign with one currency.
    EXPECT_EQ(asset_record_format::commonMoney(-300), QStringLiteral("-300.00"));
    EXPECT_EQ(asset_record_format::commonMoney(1'234'567.5), QStringLiteral("1,234,567.50"));
    // The timeline's month number in two digits; the debt ratio as a percentage.
    EXPECT_EQ(asset_record_format::monthNumber(monthStart(2024, 3)), QStringLiteral("03"));
    EXPECT_EQ(asset_record_format::monthNumber(monthStart(2024, 12)), QStringLiteral("12"));
    EXPECT_EQ(asset_record_format::percent(0.375), QStringLiteral("37.50%"));
    // The counts are set by hand, as this sheet is not built from accounts.
    BalanceSheet counted(monthStart(2024, 3));
    counted.assetCount = 5;
    counted.liabilityCount = 2;
    EXPECT_EQ(asset_record_format::counts(counted, true), QStringLiteral("5 assets | 2 liabilities"));

    // The bar: assets 1200 against liabilities -300 fill 80 % with the asset colour.
    const SheetPtr march = sheet(2024, 3, 1200, -300);
    // The liabilities count by their size: 1200 / (1200 + 300) = 0.8.
    EXPECT_DOUBLE_EQ(march->getPercent(), 0.8);
    EXPECT_EQ(asset_record_format::kAssetBlue, 0xFF3792FA);
    EXPECT_EQ(asset_record_format::kLiabilityOrange, 0xFFFCAD52);
    // No previous month: a change of 0, no badge.
    EXPECT_EQ(march->getDiffValue(), (std::pair<double, double>{0, 0}));
    march->previousSheet = sheet(2024, 2, 1000, 0);
    // Net values are compared: 1200 - 300 = 900 against 1000 is -100, and -100 / 1000 is -0.1. The
    // badge below shows that ratio without its minus sign.
    EXPECT_EQ(march->getDiffValue(), (std::pair<double, double>{-100, -0.1}));
    EXPECT_EQ(asset_record_format::changePercent(march->getDiffValue().second), QStringLiteral("10.0%"));
}
