/*
 * Checks the statistics charts by painting them without a visible window and reading pixels, hit
 * tests, accessible texts and callbacks. Small builders (mayRows, threeRods, pieResult) supply
 * figures simple enough to work out expected positions and percentages by hand. Theme, stored
 * chart mode and money colour switch are process-wide, so the fixture resets them around the
 * tests. Where a test animates a chart, it calls finishAnimation before taking a shot, because a
 * picture from the middle of a transition could not be compared. The last test builds whole scenes
 * for a set of themes and window sizes, checks their layout and saves them as pictures.
 */
#include "support/screenshot_forms.h"
#include "ui/kit_fixture.h"
#include "ui/layout_check_fixture.h"

#include "bean/billlist/abs_range_bill_list.h"
#include "core/api_configs.h"
#include "logic/statistics/stat_pie_logic.h"
#include "ui/base/base.h"
#include "ui/home_page/dashboard/daily_bar_chart_dashboard.h"
#include "ui/parts/statistics/stat_chart_views.h"
#include "ui/parts/statistics/stat_pie_charts.h"
#include "ui/statistics/base_chart_wrapper.h"
#include "ui/statistics/category/single_bar_charts.h"
#include "ui/theme/app_theme.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/chart/pie_chart_view.h"
#include "ui/widget/elided_label.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/zv_listtile_long_trailing.h"
#include "utils/events.h"
#include "utils/kv.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QVBoxLayout>

namespace stat_chart_view_test {

// Noon local time keeps the timestamp well away from midnight, so a clock change of an hour cannot
// move it to a neighbouring day.
qint64 noonOf(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0)).toSecsSinceEpoch(); }

std::shared_ptr<TimeGroupStat> mayDay(int d, double spend, double income = 0) {
    auto r = std::make_shared<DayStat>();
    r->time = noonOf(2024, 5, d);
    r->statSet.addPureSpend(spend);
    r->statSet.addPureIncome(income);
    return r;
}

// Rows run from the newest day to the oldest, with the average row last. Spending is ten times the
// day, 120 on 12 May down to 10 on 1 May, and days 3, 6, 9 and 12 also have an income of 40. Days
// 13 to 31 have no row.
stat_chart::TimeRows mayRows() {
    QList<std::shared_ptr<TimeGroupStat>> rows;
    for (int d = 12; d >= 1; --d)
        rows << mayDay(d, d * 10, d % 3 == 0 ? 40 : 0);
    // The average row gets nothing but its flag; its time and sums stay as DayStat creates them.
    auto avg = std::make_shared<DayStat>();
    avg->isAverage = true;
    rows << avg;
    return rows;
}

// Three rods 50, 0 and 100 on a plain plot without titles.
chart::BarChartData threeRods(double radius) {
    chart::BarChartData d;
    for (double v : {50.0, 0.0, 100.0}) {
        chart::BarGroup g;
        g.x = v;
        chart::BarRod r;
        r.value = v;
        // The 50 rod alone grows when touched, to 60; the other two keep their height, so a raised
        // top can be measured on group 0.
        r.touchedValue = v == 50 ? 60 : v;
        r.width = 12;
        r.corners = {radius, true};
        r.color = chart::ChartColor::bill(0);
        r.touchedColor = chart::ChartColor::bill(0, true);
        g.rods << r;
        d.groups << g;
    }
    // The fixed range of 0 to 100 makes heights easy to compute: in a view 120 pixels high, one
    // unit is 1.2 pixels.
    d.minY = 0;
    d.maxY = 100;
    d.grid.horizontal = true;
    d.grid.interval = 25;
    d.grid.color = chart::ChartColor::rgb(0xFF0000FF);
    d.grid.width = 2;
    d.tooltipText = [](int g) { return QString("group %1").arg(g); };
    return d;
}

// The shots share one pixel format because comparing two QImages with == also compares their
// formats.
QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// A difference of up to 6 per channel is accepted, so slight blending or rounding does not fail a
// colour check. Alpha is not compared.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// Expense Food 50, Rent 30, Fun 20 and income Pay 80; Ann spent 100 and earned 30, Bob only
// earned 50.
TimeRangeStatistics pieResult(bool withIncome = true) {
    TimeRangeStatistics r;
    QList<CategoryStat> spend;
    // Category type 0 goes with spending and type 1 with income, as with Pay below.
    for (const auto& [name, v] : {std::pair{"Food", 50.0}, std::pair{"Rent", 30.0}, std::pair{"Fun", 20.0}}) {
        CategoryStat c(std::make_shared<const Category>(QString(name), 0));
        c.statSet.addPureSpend(v);
        spend << c;
    }
    r.spendCateStats = spend;
    // The total is entered by hand and has to match the categories: 50 + 30 + 20 = 100. Change one
    // and the expected percentages no longer hold.
    r.statSet.addPureSpend(100);
    // Without income, the Pay category and the income total are left out, but the members below
    // keep theirs: Ann 30 and Bob 50.
    if (withIncome) {
        CategoryStat pay(std::make_shared<const Category>(QString("Pay"), 1));
        pay.statSet.addPureIncome(80);
        r.incomeCateStats = QList<CategoryStat>{pay};
        r.statSet.addPureIncome(80);
    }
    MemberStat ann;
    ann.userid = "u1";
    ann.userName = "Ann";
    ann.statSet.addPureSpend(100);
    ann.statSet.addPureIncome(30);
    MemberStat bob;
    bob.userid = "u2";
    bob.userName = "Bob";
    bob.statSet.addPureIncome(50);
    r.memberStats = QList<MemberStat>{ann, bob};
    return r;
}

// Joins each row as title=value, such as "Ann=100.00", in the order of rows(), so that one
// comparison covers the names, the amounts and their order.
QStringList rowTexts(const MemberPieChartWrapper& card) {
    QStringList out;
    for (ListTileWithLongTrailing* row : card.rows())
        out << row->titleLabel()->fullText() + "=" + row->trailingLabel()->fullText();
    return out;
}

} // namespace stat_chart_view_test

using namespace stat_chart_view_test;

// Puts the shared settings back before and after a test, so that a theme, a chart mode or a colour
// switch left by one test does not decide the result of the next.
class StatChartViews : public ::testing::Test {
protected:
    void SetUp() override {
        themeProvider().set("white");
        // With no stored mode a card starts with its default, which the keyboard test expects to
        // be bars.
        KV::removeSys(chart_wrapper::kModeKey);
    }
    void TearDown() override {
        themeProvider().set("white");
        KV::removeSys(chart_wrapper::kModeKey);
        UserApiConfigs::updateUserSwitch("moneycolor", 1);
        // Clearing the caches follows the change of the switch, here and in the tests, so that
        // later reads see the new value and not a cached one.
        UserApiConfigs::resetCaches();
    }
};

TEST_F(StatChartViews, RodsArePaintedAtTheirValuesInTheirColours) {
    // Square and rounded rods must have the same top and colours; they differ just in the corner
    // pixel.
    for (const double radius : {0.0, 5.0}) {
        chart::BarChartView view;
        view.setData(threeRods(radius));
        // The plot has no titles and fills the height, so value v lies at y = 120 - 1.2 * v.
        view.resize(300, 120);
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        const QColor normal = getBillColor(&view, 0);
        const QColor dark = getBillColor(&view, 0, {.isDark = true});
        QImage img = shot(&view);
        const QRectF rod = view.rodRect(0, 0);
        const int cx = int(rod.center().x());
        // The top of the 50 rod lies at half height, within a pixel.
        int top = -1;
        // Walks down the rod's middle column; the first pixel in the rod's colour is its painted
        // top. If none matches, top stays -1 and the check below fails.
        for (int y = 0; y < img.height(); ++y) {
            if (near(img.pixelColor(cx, y), normal)) {
                top = y;
                break;
            }
        }
        EXPECT_NEAR(top, 60, 1) << radius;
        // y 100 lies inside the rod, which reaches from 60 down to 120. The touched check reads
        // the same pixel again.
        EXPECT_TRUE(near(img.pixelColor(cx, 100), normal));
        // Rounded corners leave the corner pixel empty; square ones fill it.
        const QColor corner = img.pixelColor(int(rod.left()) + 1, int(rod.top()) + 1);
        // Comparing the two conditions covers both radii: at 0 the corner must have the rod's
        // colour, at 5 it must not.
        EXPECT_EQ(near(corner, normal), radius == 0) << radius;
        // The grid lies at the interval: 25, 50, 75 give lines at y 90, 60, 30 between rods.
        const int gapX = int((view.rodRect(0, 0).right() + view.rodRect(1, 0).left()) / 2);
        // y 45 is midway between the lines at 30 and 60, so it shows the bare background.
        EXPECT_NE(img.pixelColor(gapX, 30), img.pixelColor(gapX, 45));
        EXPECT_EQ(img.pixelColor(gapX, 30), img.pixelColor(gapX, 90));

        // Touched: the dark colour at the raised height.
        view.setTouchedIndex(0);
        // Jumps to the end of the growth to the touched height; without it the shot could still
        // show the old height and colour.
        view.finishAnimation();
        img = shot(&view);
        EXPECT_TRUE(near(img.pixelColor(cx, 100), dark));
        // The touched value 60 gives 120 - 1.2 * 60 = 48.
        EXPECT_NEAR(view.rodRect(0, 0).top(), 48, 1);
    }
}

TEST_F(StatChartViews, FaintColumnsNoLeftBorderThemeAndMoneyColourRepaint) {
    RangeBillListDay none;
    // An empty bill list: the chart must still offer a column for each day, drawn faintly.
    none.refresh({});
    std::unique_ptr<QWidget> box(daily_bar_chart_helper::buildDayBarChart(nullptr, 0, 2024, 4, none));
    box->resize(340, 200);
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->show();
    // The helper returns a plain QWidget, but the chart itself is the child of the ChartAspectBox.
    // The static_cast relies on the helper building exactly that box; the qobject_cast then checks
    // the child.
    auto* view = qobject_cast<chart::BarChartView*>(static_cast<chart::ChartAspectBox*>(box.get())->child());
    ASSERT_TRUE(view);
    view->finishAnimation();
    const QRectF faint = view->rodRect(3, 0);
    // April has 30 days, so there are 30 groups although no bill exists.
    EXPECT_EQ(view->data().groups.size(), 30);
    QImage img = shot(view);
    // The faint column stands from the bottom to the maximum in the hint colour at 5 %.
    const QRectF plot = view->plotRect();
    // Pixels are taken 4 above and 4 below the height of the value 1000. They must differ, which
    // shows that the faint column ends there and not at the top of the view.
    const double fullTop = chart::yOf(1000, 0, view->data().maxY, plot);
    const QColor bg = img.pixelColor(int(faint.center().x()), int(fullTop) - 4);
    const QColor col = img.pixelColor(int(faint.center().x()), int(fullTop) + 4);
    EXPECT_NE(bg, col);

    // The dashboard's configuration: no left border line.
    stat_chart::BarModel m = stat_chart::buildDailyBar(DateFilter::newMonthFilter({.month = 5, .year = 2024}), nullptr,
                                                       mayRows(), -1, 3.5, ChartConfigs{false, 1, 5, 1.5, 3.5});
    StatBarChartView dash(m);
    dash.resize(600, 170);
    dash.setAttribute(Qt::WA_DontShowOnScreen);
    dash.show();
    img = shot(&dash);
    const QRectF dp = dash.plotRect();
    const int midY = int(dp.top() + dp.height() * 0.37);
    // A border line would colour the plot's left edge differently from the pixel to its right.
    EXPECT_EQ(img.pixelColor(int(dp.left()), midY), img.pixelColor(int(dp.left()) + 1, midY));

    // Theme and money colour: the same rod repaints in the new colour.
    const QRectF rod = dash.rodRect(11, 0);
    // Two pixels above the base lies inside the rod, clear of its rounded top.
    const QPoint inRod(int(rod.center().x()), int(rod.bottom()) - 2);
    const QColor lightSpend = img.pixelColor(inRod);
    themeProvider().set("dblack");
    // Lets queued events run, so that the theme change has reached the widget before the next
    // shot.
    QCoreApplication::processEvents();
    EXPECT_NE(shot(&dash), img);
    // lightSpend was read before the theme changed, so this checks the white theme: with the money
    // colour switch at 1, spending is red.
    EXPECT_TRUE(near(lightSpend, colorOf(ColorRole::AmountRed, false)));
    themeProvider().set("white");
    UserApiConfigs::updateUserSwitch("moneycolor", 0);
    UserApiConfigs::resetCaches();
    // The chart learns of the new switch through this event, so it is sent after the value is
    // stored and the caches are cleared. Sent earlier, it could repaint with the old colour.
    send(events::moneyColorSwitch);
    EXPECT_TRUE(near(shot(&dash).pixelColor(inRod), colorOf(ColorRole::AmountGreen, false)));
}

// The line chart keeps its lines, areas and titles as a picture between paints: after new data,
// a new size, a theme or a money colour switch, a touch and its end, it must look exactly like a
// chart freshly made in that state.
TEST_F(StatChartViews, AKeptLinePictureNeverOutlivesWhatItShows) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    // Makes the reference picture from a new chart that has nothing kept from earlier paints. It
    // takes on the theme and money colour in force at the moment of the call, so it must be called
    // after a switch and not before.
    const auto fresh = [&](int series, QSize size) {
        StatLineChartView v(stat_chart::buildDailyLine(may, nullptr, mayRows(), series));
        v.resize(size);
        v.finishAnimation();
        return shot(&v);
    };
    StatLineChartView view(stat_chart::buildDailyLine(may, nullptr, mayRows(), -1));
    view.resize(500, 200);
    view.finishAnimation();
    const QImage both = shot(&view);
    EXPECT_EQ(both, fresh(-1, {500, 200}));

    view.setModel(stat_chart::buildDailyLine(may, nullptr, mayRows(), 0));
    view.finishAnimation();
    // Shows that dropping to one series really changes the picture; otherwise the equality below
    // could pass with a stale one.
    EXPECT_NE(shot(&view), both);
    EXPECT_EQ(shot(&view), fresh(0, {500, 200}));

    view.resize(420, 180);
    // No finishAnimation here: the new size must show at once, in the very next paint.
    EXPECT_EQ(shot(&view), fresh(0, {420, 180}));

    view.setTouchedIndex(5);
    view.finishAnimation();
    // A touch has to be visible, or the return to the untouched picture below would prove nothing.
    EXPECT_NE(shot(&view), fresh(0, {420, 180}));
    view.setTouchedIndex(-1);
    EXPECT_EQ(shot(&view), fresh(0, {420, 180}));

    themeProvider().set("dblack");
    QCoreApplication::processEvents();
    EXPECT_EQ(shot(&view), fresh(0, {420, 180}));
    // Back to the white theme first, so that the money colour switch is tested by itself.
    themeProvider().set("white");
    QCoreApplication::processEvents();
    UserApiConfigs::updateUserSwitch("moneycolor", 0);
    UserApiConfigs::resetCaches();
    send(events::moneyColorSwitch);
    EXPECT_EQ(shot(&view), fresh(0, {420, 180}));
}

TEST_F(StatChartViews, HitTestsFindGroupsAndPointsWithinTenPixels) {
    chart::BarChartView bars;
    bars.setData(threeRods(2));
    bars.resize(300, 120);
    const QList<double> centres = chart::groupCentres(bars.data(), bars.plotRect());
    ASSERT_EQ(centres.size(), 3);
    EXPECT_EQ(bars.groupAt(centres[1]), 1);
    // 40 pixels beside the centre is far outside the 12 pixel rod, and this rod has the value 0.
    // The hit goes to the group's share of the width, not to the painted rod.
    EXPECT_EQ(bars.groupAt(centres[1] + 40), 1);
    EXPECT_EQ(bars.groupAt(centres[2] + 30), 2);
    // Positions outside the view, left of 0 or right of 300, belong to no group and give -1.
    EXPECT_EQ(bars.groupAt(-1), -1);
    EXPECT_EQ(bars.groupAt(301), -1);

    chart::LineChartView lines;
    chart::LineChartData d;
    chart::LineSeries s;
    // Five points over the full x range lie far enough apart that 11 pixels beside one does not
    // reach the next.
    for (int i = 0; i < 5; ++i)
        s.points << chart::LinePoint{double(i), double(i * 10)};
    d.lines << s;
    d.minX = 0;
    d.maxX = 4;
    d.maxY = 40;
    lines.setData(d);
    lines.resize(400, 100);
    const double x2 = lines.pixelOf(0, 2).x();
    // The limit is inclusive on both sides: 10 pixels away still hits point 2, 11 pixels gives -1.
    // Height plays no part, as pointAt takes just an x.
    EXPECT_EQ(lines.pointAt(x2 + 10), 2);
    EXPECT_EQ(lines.pointAt(x2 - 10), 2);
    EXPECT_EQ(lines.pointAt(x2 + 11), -1);
}

TEST_F(StatChartViews, KeyboardMovesTheTouchAndTheModeButtonSwitchesToLines) {
    KitWindow win(1200, 700);
    auto* card =
        new DailyChartWrapper(0, DateFilter::newMonthFilter({.month = 5, .year = 2024}), std::nullopt, mayRows());
    win.root->setLayout(new QVBoxLayout);
    win.root->layout()->addWidget(card);
    KitWindow::settle();
    // Focus and key checks need an active window, so the window is activated and settled before
    // the first key is sent.
    win.window->activateWindow();
    KitWindow::settle();
    EXPECT_EQ(card->mode(), 1); // nobody signed in: bars
    card->modeButton()->setFocus();
    QTest::keyClick(card->modeButton(), Qt::Key_Tab);
    chart::ChartViewBase* view = card->chartView();
    ASSERT_TRUE(view);
    EXPECT_EQ(QApplication::focusWidget(), view);
    EXPECT_EQ(view->accessibleName(), card->title());
    // Nothing is touched at first (-1), so three steps to the right go over 0 and 1 to 2, which is
    // 3 May.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->touchedIndex(), 2);
    const auto* bars = qobject_cast<StatBarChartView*>(view);
    ASSERT_TRUE(bars);
    // The touched group's tooltip text doubles as the accessible description, so a keyboard user
    // gets the same details as a mouse user. Escape clears both.
    EXPECT_EQ(view->accessibleDescription(), stat_chart::barTooltip(bars->model(), 2));
    EXPECT_TRUE(view->accessibleDescription().startsWith("2024-05-03"));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->touchedIndex(), -1);
    EXPECT_EQ(view->accessibleDescription(), "");
    // Tab leaves the chart for the switch instead of moving between groups, so the focus is not
    // caught inside it.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card->switchButton()->segments().first());

    // New data keeps the touched group.
    view->setTouchedIndex(4);
    card->setTimeStats(DateFilter::newMonthFilter({.month = 5, .year = 2024}), std::nullopt, mayRows());
    // The same pointer shows that new data goes into the existing chart view; a new view would
    // lose both touch and focus.
    EXPECT_EQ(card->chartView(), view);
    EXPECT_EQ(view->touchedIndex(), 4);

    // The same series changes nothing; another rebuilds.
    const int builds = card->rebuildCount();
    // The card was created with series 0, so choosing 0 again must not count as a rebuild.
    card->onSwitchType(0);
    EXPECT_EQ(card->rebuildCount(), builds);
    card->onSwitchType(-1);
    EXPECT_EQ(card->rebuildCount(), builds + 1);
    // Series -1 is the third segment here, index 2; on the year card further down it is the
    // fourth, index 3.
    EXPECT_EQ(card->switchButton()->selectedIndex(), 2);

    // Return on the mode button changes bars (1) to lines (0) and stores the choice. The chart is
    // fetched from the card again afterwards, because the view now has another type.
    QTest::keyClick(card->modeButton(), Qt::Key_Return);
    EXPECT_EQ(card->mode(), 0);
    EXPECT_EQ(KV::getSysInt(chart_wrapper::kModeKey), 0);
    EXPECT_TRUE(qobject_cast<StatLineChartView*>(card->chartView()));

    // The year card has no mode button and starts on All.
    auto* years = new YearChartWrapper(-1, DateFilter::newAllFilter(), std::nullopt);
    win.root->layout()->addWidget(years);
    EXPECT_FALSE(years->modeButton());
    EXPECT_EQ(years->switchButton()->selectedIndex(), 3);
}

TEST_F(StatChartViews, PieSelectsBySlicesAndKeyboard) {
    QList<CategoryStat> stats;
    for (const auto& [name, v] : {std::pair{"Food", 50.0}, std::pair{"Rent", 30.0}, std::pair{"Fun", 20.0}}) {
        CategoryStat s(std::make_shared<const Category>(QString(name), 0));
        s.statSet.addPureSpend(v);
        stats << s;
    }
    std::unique_ptr<QWidget> box(CategoryPieChartWrapperState::buildCategoryPieChart(
        nullptr, stats, 0, 100, {.chartRatio = 1.5, .withTotal = true}));
    box->resize(360, 240);
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->show();
    auto* pie = qobject_cast<chart::PieChartView*>(static_cast<chart::ChartAspectBox*>(box.get())->child());
    ASSERT_TRUE(pie);
    // With no slice touched, the description lists the share of each one against the total of 100;
    // after a touch it names that slice alone.
    EXPECT_EQ(pie->accessibleDescription(), "Food 50.00%, Rent 30.00%, Fun 20.00%");
    const QRectF circle = chart::pieCircle(QRectF(pie->rect()));
    // Slightly right of the top and 6 pixels inside the rim, so the point falls on the coloured
    // ring and not in the hole. The hit test, the painted colour and the click all use this same
    // point.
    const QPoint inFood(int(circle.center().x() + 20), int(circle.top() + 6));
    EXPECT_EQ(pie->sliceAt(inFood), 0);
    const QImage img = shot(pie);
    EXPECT_TRUE(near(img.pixelColor(inFood), QColor::fromRgba(0xFFFD663F)));
    QTest::mouseClick(pie, Qt::LeftButton, {}, inFood);
    EXPECT_EQ(pie->touchedIndex(), 0);
    // From the clicked slice 0 the Right key moves on to slice 1, Rent: mouse and keyboard share
    // one touched index.
    QTest::keyClick(pie, Qt::Key_Right);
    EXPECT_EQ(pie->touchedIndex(), 1);
    EXPECT_EQ(pie->accessibleDescription(), "Rent 30.00%");
}

TEST_F(StatChartViews, CategoryCardOffersTheSwitchOnlyWithBothSidesAndReportsEveryTap) {
    KitWindow win(1200, 700);
    auto* col = new QVBoxLayout(win.root);
    QList<int> picked;
    // This result still contains income for the members, but no income category, so the category
    // card must hide its switch.
    auto* expenseOnly = new CategoryPieChartWrapper(stat_pie::switchOffered(pieResult(false)), 0, pieResult(false),
                                                    [&](int side) { picked << side; });
    auto* both = new CategoryPieChartWrapper(stat_pie::switchOffered(pieResult()), 1, pieResult(),
                                             [&](int side) { picked << side; });
    col->addWidget(expenseOnly);
    col->addWidget(both);
    KitWindow::settle();
    EXPECT_FALSE(expenseOnly->switchButton()->isVisible());
    EXPECT_EQ(expenseOnly->pie()->data().centreValue, "100.00");
    ASSERT_TRUE(both->switchButton()->isVisible());
    EXPECT_EQ(both->switchButton()->selectedIndex(), 1);
    // The income side: one slice of the income palette, the income total in the hole.
    ASSERT_EQ(both->pie()->data().slices.size(), 1);
    // Pay is the only income category, so 80 of 80 gives 100 %.
    EXPECT_EQ(both->pie()->data().slices[0].label, "Pay 100.00%");
    EXPECT_EQ(both->pie()->data().slices[0].color, stat_pie::paletteColor(1, 0));
    EXPECT_EQ(both->pie()->data().centreValue, "80.00");
    const QList<SwitchButtonSegment*> segments = both->switchButton()->segments();
    ASSERT_EQ(segments.size(), 2);
    segments[1]->click(); // the selected side is reported too
    segments[0]->click();
    // One report per click, in click order.
    EXPECT_EQ(picked, (QList<int>{1, 0}));
}

TEST_F(StatChartViews, MemberCardListsEveryMemberAndSwitchesItsOwnSide) {
    KitWindow win(1200, 700);
    QList<std::pair<QString, int>> tapped;
    auto* card = new MemberPieChartWrapper(pieResult(), [&](const MemberStat& m, int side) {
        tapped << std::pair{m.userName, side};
    });
    (new QVBoxLayout(win.root))->addWidget(card);
    KitWindow::settle();
    // Expense first: Bob has none, so one slice, but both rows.
    EXPECT_EQ(card->side(), 0);
    ASSERT_EQ(card->pie()->data().slices.size(), 1);
    EXPECT_EQ(card->pie()->data().slices[0].label, "Ann 100.00%");
    EXPECT_EQ(rowTexts(*card), (QStringList{"Ann=100.00", "Bob=0.00"}));
    // Bob has no slice on the expense side, yet his row must still react and report side 0.
    QTest::mouseClick(card->rows()[1], Qt::LeftButton, {}, card->rows()[1]->rect().center());
    // value(0) gives a default pair if nothing was reported, so a missing tap fails the check
    // instead of reading past the end of the list.
    EXPECT_EQ(tapped.value(0), (std::pair<QString, int>{"Bob", 0}));

    // This card changes its side by itself, without its owner; the callback is for taps on member
    // rows.
    card->switchButton()->segments()[1]->click();
    KitWindow::settle();
    EXPECT_EQ(card->side(), 1);
    EXPECT_EQ(card->switchButton()->selectedIndex(), 1);
    ASSERT_EQ(card->pie()->data().slices.size(), 2);
    // Shares of the members' income of 30 + 50 = 80: 30 / 80 = 37.5 % and 50 / 80 = 62.5 %.
    EXPECT_EQ(card->pie()->data().slices[0].label, "Ann 37.50%");
    EXPECT_EQ(card->pie()->data().slices[1].label, "Bob 62.50%");
    EXPECT_EQ(rowTexts(*card), (QStringList{"Ann=30.00", "Bob=50.00"})); // same order, new values
    card->rows()[0]->setFocus();
    // Return on a focused row does the same as a click, and now reports side 1.
    QTest::keyClick(card->rows()[0], Qt::Key_Return);
    EXPECT_EQ(tapped.value(1), (std::pair<QString, int>{"Ann", 1}));

    // Without members: the chart's defaults, no rows.
    TimeRangeStatistics empty;
    MemberPieChartWrapper none(empty, {});
    EXPECT_TRUE(none.pie()->data().slices.isEmpty());
    EXPECT_FALSE(none.pie()->data().ringWidth);
    EXPECT_TRUE(none.rows().isEmpty());
}

// The day titles under a line chart stay inside it: the last day's title is moved in rather
// than cut by the right edge, so no ink of the title row touches the edge.
TEST_F(StatChartViews, DayTitlesOfALineChartStayInsideIt) {
    const DateFilter may = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    // A narrow and a wide chart, since the room for the last title depends on the width.
    for (const int width : {340, 900}) {
        SCOPED_TRACE(width);
        StatLineChartView view(stat_chart::buildDailyLine(may, nullptr, mayRows(), -1));
        view.resize(width, 200);
        view.finishAnimation();
        QImage img(view.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        // Draws without the window background onto a transparent image, so a pixel with some alpha
        // is something the chart painted.
        view.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        // Starts 2 pixels below the plot, so that the plot's own lower edge is not counted as
        // title ink.
        const int titlesTop = int(view.plotRect().bottom()) + 2;
        int inkAtEdge = 0, inkInRow = 0;
        for (int y = titlesTop; y < img.height(); ++y) {
            if (qAlpha(img.pixel(width - 1, y)) > 0) ++inkAtEdge;
            for (int x = 0; x < width; ++x)
                if (qAlpha(img.pixel(x, y)) > 0) ++inkInRow;
        }
        // Without this check a chart with no titles would pass the edge check below.
        EXPECT_GT(inkInRow, 0); // the titles are drawn
        EXPECT_EQ(inkAtEdge, 0);
    }
}

TEST_F(StatChartViews, Screenshots) {
    const QString dir = screenshots::dir();
    RangeBillListDay none;
    none.refresh({});
    Bill b;
    b.id = 1;
    b.money = 35;
    b.time = noonOf(2024, 5, 6);
    RangeBillListDay some;
    some.refresh({b});
    RangeBillListMonth year;
    year.refresh({b});
    QList<CategoryStat> stats;
    for (const auto& [name, v] : {std::pair{"Food", 50.0}, std::pair{"Rent", 30.0}, std::pair{"Fun", 20.0}}) {
        CategoryStat s(std::make_shared<const Category>(QString(name), 0));
        s.statSet.addPureSpend(v);
        stats << s;
    }
    dashboard_bar::HomeSeries home;
    home.period = DateFilter::newMonthFilter({.month = 5, .year = 2024});
    home.hasBills = true;
    for (int d = 12; d >= 1; --d) {
        StatSet s;
        s.addPureSpend(d * 7);
        s.addPureIncome(d % 4 == 0 ? 60 : 0);
        home.dayGroups << dashboard_bar::GroupSums{noonOf(2024, 5, d), s};
    }
    screenshots::forEachForm([&](const char* theme, const screenshots::Size& s) {
        for (const char* scene : {"card_bars", "card_lines", "dashboard", "single", "pies"}) {
            const QString name(scene);
            // Stored before the card is built, so that the card starts in the wanted mode: 0 for
            // lines, 1 for bars.
            KV::saveSysInt(chart_wrapper::kModeKey, name == "card_lines" ? 0 : 1);
            KitWindow win(s.w, s.h);
            auto* col = new QVBoxLayout(win.root);
            // Stays null for the scenes without a touch, "single" and "pies".
            chart::ChartViewBase* touched = nullptr;
            if (name.startsWith("card")) {
                auto* card = new DailyChartWrapper(-1, DateFilter::newMonthFilter({.month = 5, .year = 2024}),
                                                   std::nullopt, mayRows());
                col->addWidget(card);
                touched = card->chartView();
            } else if (name == "pies") {
                auto* grid = new QGridLayout;
                // From a width of 800 the two pie cards stand side by side, 3 to 2; below that the
                // member card goes underneath.
                const bool wide = s.w >= 800;
                grid->addWidget(new CategoryPieChartWrapper(true, 0, pieResult(), {}), 0, 0, Qt::AlignTop);
                grid->addWidget(new MemberPieChartWrapper(pieResult(), {}), wide ? 0 : 1, wide ? 1 : 0, Qt::AlignTop);
                if (wide) {
                    grid->setColumnStretch(0, 3);
                    grid->setColumnStretch(1, 2);
                }
                col->addLayout(grid);
            } else if (name == "dashboard") {
                auto* dash = new DailyBarChartDashBoard;
                dash->setSeries(home, std::nullopt);
                col->addWidget(dash);
                touched = chartViewIn(dash->chartBox());
            } else {
                auto* grid = new QGridLayout;
                grid->addWidget(daily_bar_chart_helper::buildDayBarChart(nullptr, 0, 2024, 5, some), 0, 0);
                grid->addWidget(daily_bar_chart_helper::buildDayBarChart(nullptr, 1, 2024, 5, none), 0, 1);
                QWidget* months = month_bar_chart_helper::buildMonthBarChart(nullptr, 0, year);
                months->setMinimumHeight(120);
                grid->addWidget(months, 1, 0);
                grid->addWidget(CategoryPieChartWrapperState::buildCategoryPieChart(
                                    nullptr, stats, 0, 100, {.chartRatio = 1.5, .withTotal = true}),
                                1, 1);
                col->addLayout(grid);
            }
            col->addStretch();
            // The scene is laid out before the touch is set, so the chart has its final size by
            // then.
            KitWindow::settle();
            if (touched) {
                touched->setTouchedIndex(5);
                touched->finishAnimation();
            }
            KitWindow::settle();
            const QString path = QString("%1/stat_charts_%2_%3_%4x%5.png").arg(dir, scene, theme).arg(s.w).arg(s.h);
            // An empty description means that the layout check found nothing to report. The path
            // is added to a failure so that the picture can be found.
            EXPECT_EQ(layoutcheck::describe(layoutcheck::checkAndSave(win.window.get(), path)), "")
                << path.toStdString();
        }
    });
}
