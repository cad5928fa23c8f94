/*
 * Builds the dashboard column of the desktop home and keeps it in step with the home data. The
 * page watches the data provider, and rebuild() hands the same list to the total tiles, the bar
 * card, the pie card and the budget panel. The pie card keeps a running tally of the bills, so a
 * list that grew by one bill costs one addition instead of a new count. Its area is then updated
 * in place where the pie allows it, or cleared and built again. registerSlot() offers the page to
 * the home through a factory.
 */
#include "ui/home_page/dashboard/main_dashboard_page.h"

#include "bean/billlist/home_page_data_list.h"
#include "bean/book.h"
#include "bean/filter/book_filters.h"
#include "bean/stat/time_range_statistics.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/doors/home_routes.h"
#include "logic/state/home_state_provider.h"
#include "logic/statistics/local_stat_engine.h"
#include "logic/statistics/stat_pie_logic.h"
#include "responsive/responsive.h"
#include "ui/base/clear_layout.h"
#include "ui/base/decorations.h"
#include "ui/home_page/budget/budget_category_compare_chart.h"
#include "ui/home_page/budget/home_budget_widget_pc.h"
#include "ui/home_page/dashboard/daily_bar_chart_dashboard.h"
#include "ui/home_page/dashboard/dashboard_bar_chart_logic.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/statistics/stat_pie_charts.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/log_categories.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace main_dashboard_page_impl {

constexpr int kImageBox = 36;
constexpr int kImage = 20;
constexpr int kImageRadius = 8;
constexpr int kTileHeight = 68;
constexpr int kGap = 12;
constexpr double kPieRatio = 3.5;
constexpr int kLegendMin = 100;
constexpr int kLegendMax = 240;
constexpr int kDot = 10;

const TextFormat kLabelFormat = textformat::bodySmall;
const TextFormat kAmountFormat = textformat::title.bold();

// Opens and ends a painter of its own. A widget takes one active painter at a time, so this has to
// be called inside a paint event and before the caller creates its own painter.
void paintCard(QWidget* w) {
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    buildCardBg(w, {.bgColor = AppTheme::current().cardColor}).paint(p, QRectF(w->rect()));
}

// A legend row: the dot in the palette colour, the name and the amount.
class LegendRowWidget : public QWidget {
public:
    // The row never changes during the widget's life, because new figures get a new legend. That
    // is why the accessible name is set just once, here.
    explicit LegendRowWidget(const dashboard_logic::LegendRow& row) : _row(row) {
        setObjectName(QStringLiteral("dashboardLegendRow"));
        setAccessibleName(text());
        // Colours are looked up while painting, so a repaint is enough to follow a theme change.
        AppTheme::watch(this, [this] { update(); });
    }
    QString text() const { return _row.name + QStringLiteral(" ") + amount(); }
    QString amount() const { return date_utils::formatMoney(_row.amount); }
    QSize sizeHint() const override {
        // As the row paints: the name, a gap, the amount.
        const TextFormat f = textformat::bodySmall.in(TextColor::Main);
        // These terms mirror the positions in paintEvent(), so a change there has to be made here
        // too. buildLegend() sizes the whole legend from this width.
        return {kDot + metrics::space::s + textWidth(f, _row.name) + metrics::space::xs + textWidth(f, amount()) + 1,
                QFontMetrics(fontOf(textformat::bodySmall)).height() + metrics::space::xs};
    }
    // Lets a layout squeeze the row to 40 units beside the dot; paintEvent() then shortens the
    // name first and the amount last.
    QSize minimumSizeHint() const override { return {kDot + metrics::space::s + 40, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(stat_pie::paletteColor(_row.side, _row.paletteIndex)));
        // A corner radius of half the side turns the square into a round dot.
        p.drawRoundedRect(QRectF(0, (height() - kDot) / 2.0, kDot, kDot), kDot / 2.0, kDot / 2.0);
        // The name gives way to the amount, which is drawn smaller rather than cut.
        const TextFormat f = textformat::bodySmall.in(TextColor::Main);
        const int x = kDot + metrics::space::s;
        const int room = width() - x;
        const QString money = amount();
        // The amount is measured first and the name gets what is left. In a room of 100, an amount
        // 60 wide leaves the name 40 less the gap; an amount 120 wide is capped at 100 and the
        // name gets 0.
        const int moneyWidth = std::min(textWidth(f, money), room);
        const int nameWidth = std::max(0, room - moneyWidth - metrics::space::xs);
        const int used = paintText(p, QRect(x, 0, nameWidth, height()), _row.name, f);
        // The amount follows the width the name really used, not the width it was allowed. When no
        // name was painted the gap goes too, and the amount starts right after the dot.
        const int mx = x + (used > 0 ? used + metrics::space::xs : 0);
        paintAmountText(p, QRect(mx, 0, width() - mx, height()), money, f, colorOf(f));
    }

private:
    dashboard_logic::LegendRow _row;
};

// Returns a box without a parent; the layout it is added to takes it over. The figures are fixed
// at this moment, so rebuildArea() makes a new legend whenever they change.
QWidget* buildLegend(const QList<CategoryStat>& categories) {
    const dashboard_logic::Legend l = dashboard_logic::legendOf(categories);
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dashboardLegend"));
    box->setMinimumWidth(kLegendMin);
    box->setMaximumWidth(kLegendMax);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // This stretch and the one after the rows share the spare height, which keeps the legend
    // centred beside the pie.
    col->addStretch(1);
    if (l.showTitle) {
        QLabel* title = themedLabel(S::of().top_5(), textformat::body.bold(), false);
        title->setObjectName(QStringLiteral("dashboardLegendTitle"));
        col->addWidget(title);
    }
    col->addSpacing(metrics::space::s);
    for (const auto& row : l.rows)
        col->addWidget(new LegendRowWidget(row));
    col->addStretch(1);
    // Names and amounts whole where the card has the room.
    box->setMinimumWidth(std::clamp(col->sizeHint().width(), kLegendMin, kLegendMax));
    return box;
}

} // namespace main_dashboard_page_impl

using namespace main_dashboard_page_impl;

// ---- SubWidget

SubWidget::SubWidget(const dashboard_logic::Total& total, QWidget* parent) : PressableWidget(parent), _total(total) {
    setObjectName(QStringLiteral("dashboardTotal"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Narrow dashboards share their width between the tiles; the amounts shrink to fit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // _total already holds the value; the call is needed for the accessible name, which setTotal()
    // derives from it.
    setTotal(total);
    AppTheme::watch(this, [this] { update(); });
}

// New amounts change the text width that sizeHint() reports, so the layout is told as well as the
// painter.
void SubWidget::setTotal(const dashboard_logic::Total& total) {
    _total = total;
    setAccessibleName(_total.label + QStringLiteral(" ") + amountText());
    updateGeometry();
    update();
}

// The currency sign is read at each call instead of being stored, so measuring and painting use
// the one in force at that time.
QString SubWidget::amountText() const {
    return date_utils::formatMoney(_total.amount, {.currencySign = CurrencyHelper::getCommonCurrencySign()});
}

// The three spaces stand left of the picture, between picture and text, and right of the text, as
// in paintEvent(). The wider of the two lines decides the width.
QSize SubWidget::sizeHint() const {
    return {kImageBox + metrics::space::m * 3 +
                std::max(textWidth(kAmountFormat, amountText()), textWidth(kLabelFormat, _total.label)),
            kTileHeight};
}

// Keeps 48 units for the text whatever the amount is. DashboardSummaryWidget adds up these widths
// to decide when the tiles must stack.
QSize SubWidget::minimumSizeHint() const { return {kImageBox + metrics::space::m * 3 + 48, kTileHeight}; }

void SubWidget::paintEvent(QPaintEvent*) {
    // The card comes first: it is the background, and its painter has to be finished before the
    // next one opens.
    paintCard(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tint = rowpaint::amountColor(_total.billType);
    const QRectF square(metrics::space::m, (height() - kImageBox) / 2.0, kImageBox, kImageBox);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(square, kImageRadius, kImageRadius);
    // The picture is rendered in device pixels and drawn into a rectangle in layout units. At a
    // ratio of 1.5 the 20-unit picture is rendered 30 pixels wide, so it stays sharp.
    const double dpr = devicePixelRatioF();
    const QImage img = IconSet::renderAsset(_total.image, QSize(qRound(kImage * dpr), qRound(kImage * dpr)),
                                            AppTheme::color(ColorRole::OnAccent));
    p.drawImage(QRectF(square.center().x() - kImage / 2.0, square.center().y() - kImage / 2.0, kImage, kImage), img);
    const int x = int(square.right()) + metrics::space::m;
    const int w = width() - x - metrics::space::m;
    const int lh = QFontMetrics(fontOf(kLabelFormat)).height();
    const int ah = QFontMetrics(fontOf(kAmountFormat)).height();
    // Centres label, gap and amount as one block. With line heights of 16 and 24 in the 68-unit
    // tile, the 28 units left, less the gap, are split between top and bottom.
    const int top = (height() - lh - ah - metrics::space::xs) / 2;
    paintText(p, QRect(x, top, w, lh), _total.label, kLabelFormat);
    paintAmountText(p, QRect(x, top + lh + metrics::space::xs, w, ah), amountText(), kAmountFormat,
                    colorOf(kAmountFormat));
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::m);
}

// ---- DashboardSummaryWidget

DashboardSummaryWidget::DashboardSummaryWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardSummary"));
    // A plain QBoxLayout, since resizeEvent() changes its direction.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGap);
    // Room for a single tile, by the same sum as SubWidget::minimumSizeHint(); keep the two equal.
    // Without it the row's own minimum would hold the widget wide enough for all tiles, and it
    // could not get narrow enough to stack them.
    setMinimumWidth(kImageBox + metrics::space::m * 3 + 48);
    // The number and order of the tiles are settled here, from the totals without data; setData()
    // only refills them by index.
    for (const dashboard_logic::Total& t : dashboard_logic::totalsOf(nullptr)) {
        auto* tile = new SubWidget(t);
        connect(tile, &QAbstractButton::clicked, this, [this] {
            // The period is read at the click, so the statistics open on the one selected then.
            // Without a registered statistics page a click does nothing.
            if (home_routes::hasStatistics())
                home_routes::openStatistics(this, home_providers::homeTimeProvider().value());
        });
        _tiles << tile;
        row->addWidget(tile, 1);
    }
}

void DashboardSummaryWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    int side = 0;
    // Adds the tiles' least widths and the gaps between them. Three tiles of 120 need 360 + 2 * 12
    // = 384: at 383 they stack, at 384 they stand in a row.
    for (const SubWidget* t : _tiles)
        side += t->minimumSizeHint().width();
    side += kGap * std::max(0, int(_tiles.size()) - 1);
    const auto dir = width() < side ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (_row && _row->direction() != dir) _row->setDirection(dir);
}

void DashboardSummaryWidget::setData(const HomePageDataList* data) {
    const QList<dashboard_logic::Total> totals = dashboard_logic::totalsOf(data);
    for (int i = 0; i < _tiles.size() && i < totals.size(); ++i)
        _tiles[i]->setTotal(totals[i]);
}

// ---- CategoryPieChartDashBoard

CategoryPieChartDashBoard::CategoryPieChartDashBoard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardPieCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(kGap);
    auto* inner = new QWidget;
    _area = new QHBoxLayout(inner);
    _area->setContentsMargins(0, 0, 0, 0);
    _areaBox = new chart::ChartAspectBox(inner, kPieRatio);
    col->addWidget(_areaBox);
    // The switch's index is the side itself, 0 for spend and 1 for income, so the order of the two
    // labels matters.
    _switch = new SwitchButtonBase({S::of().spend(), S::of().income()}, 0, [this](int i) { setType(i); });
    _switch->setObjectName(QStringLiteral("dashboardPieSwitch"));
    col->addWidget(_switch, 0, Qt::AlignHCenter);
    AppTheme::watch(this, [this] { update(); });
    rebuildArea();
}

CategoryPieChartDashBoard::~CategoryPieChartDashBoard() = default;

// Needs no new count: the kept statistics hold both sides and rebuildArea() picks one.
void CategoryPieChartDashBoard::setType(int type) {
    _type = type;
    _switch->setSelectedIndex(type);
    rebuildArea();
}

// Lists are compared by address. Holding _shown keeps the old list alive, so its address cannot be
// reused by another list and mistaken for it. A null list is accepted and counts as no bills.
void CategoryPieChartDashBoard::setData(std::shared_ptr<const HomePageDataList> data) {
    // A list made from the shown list: a saved bill adds its own part; without one, the figures
    // are the same. A bill edited or removed counts every bill again (in memory).
    const bool fromShown = _tally && _shown && data && data->grownFrom == _shown.get() && !data->removedBill;
    // The new list still becomes the shown one, though the pie stays as it is. Otherwise the next
    // list, grown from this one, would not match and every bill would be counted again.
    if (fromShown && !data->addedBill) {
        _shown = std::move(data);
        return;
    }
    try {
        if (fromShown) {
            _tally->add(*data->addedBill);
        } else {
            const Book& book = BookManager::instance().currentBook();
            BookFilter books(book);
            _tally = std::make_unique<LocalStatTally>(&books, UserApiConfigs::getBaseCurrency(),
                                                      data ? data->dateFilter : DateFilter());
            if (data && data->billList) data->billList->forEachBill([this](const Bill& b) { _tally->add(b); });
        }
        // The tally stays usable for later additions. The result is prepared while it can still be
        // changed, because it is kept as const from here on.
        TimeRangeStatistics stats = _tally->result();
        stats.prepare();
        _stats = std::make_shared<const TimeRangeStatistics>(std::move(stats));
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "dashboard pie: counting the bills failed:" << e.what();
        // An addition may have stopped halfway, so the tally is dropped with its result; without a
        // tally the next list is counted from the start.
        _tally.reset();
        _stats.reset();
    }
    // Moved only now, because the count above still reads the list.
    _shown = std::move(data);
    _loading = false;
    rebuildArea();
}

void CategoryPieChartDashBoard::rebuildArea() {
    const CategoryPieChartWrapperState::Options pieOptions{.chartRatio = 1.5, .showValueLabel = false};
    // The short way needs a pie and a legend already standing. If the pie refuses the new figures,
    // or the chosen side has none, control falls through to the full build below.
    if (!_loading && _stats && _pieBox && _legend) {
        // A pie with its legend shown takes the new figures in place; only the legend is new.
        const dashboard_logic::PieContent pie = dashboard_logic::pieOf(*_stats, _type);
        if (!pie.noData && !pie.categories.isEmpty() &&
            CategoryPieChartWrapperState::setCategoryPieData(_pieBox, this, pie.categories, _type, pie.total,
                                                             pieOptions)) {
            QWidget* legend = buildLegend(pie.categories);
            // replaceWidget() returns the old layout item, which the caller owns, so the delete
            // frees that item and not the legend. The old legend remains a child widget: it is
            // hidden at once and destroyed later.
            delete _area->replaceWidget(_legend, legend);
            _legend->hide();
            _legend->deleteLater();
            _legend = legend;
            return;
        }
    }
    kit::clearLayout(_area);
    // A QPointer turns null only when its widget is destroyed. Clearing them here keeps the next
    // call from taking the in-place way with widgets that are no longer in the layout.
    _empty = nullptr;
    _legend = nullptr;
    _pieBox = nullptr;
    if (_loading || !_stats) {
        _area->addStretch(1);
        _area->addWidget(new ActivityIndicator);
        _area->addStretch(1);
        return;
    }
    const dashboard_logic::PieContent pie = dashboard_logic::pieOf(*_stats, _type);
    // This is the case where neither side has a category. If only the chosen side is empty, the
    // pie is still built below, without a legend.
    if (pie.noData) {
        _empty = themedLabel(pie.emptyText, textformat::bodySmall, false);
        _empty->setObjectName(QStringLiteral("dashboardPieEmpty"));
        _empty->setAlignment(Qt::AlignCenter);
        _area->addWidget(_empty, 1);
        return;
    }
    // The stretches are 1, 2 and 1, with 0 for the legend. Of 800 units left beside the legend,
    // the pie gets about 400 and each outer stretch 200, unless a size limit intervenes.
    _area->addStretch(1);
    _pieBox = CategoryPieChartWrapperState::buildCategoryPieChart(this, pie.categories, _type, pie.total, pieOptions);
    _area->addWidget(_pieBox, 2);
    if (!pie.categories.isEmpty()) {
        // The legend takes the width its names and amounts need, up to its most; the pie the rest.
        _legend = buildLegend(pie.categories);
        _area->addWidget(_legend, 0);
    }
    _area->addStretch(1);
}

QLabel* CategoryPieChartDashBoard::emptyLabel() const { return _empty; }

void CategoryPieChartDashBoard::paintEvent(QPaintEvent*) { paintCard(this); }

// ---- MainDashBoardPage

MainDashBoardPage::MainDashBoardPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainDashBoardPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width, which is how the summary learns that it has become
    // too narrow for a row of tiles.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Tab brings a control into view by scrolling; the column never moves sideways (a control
    // wider than its column would leave it shifted, its cards cut at the left).
    QScrollBar* sideways = scroll->horizontalScrollBar();
    // The policy above only hides the bar; its value can still change. Setting it back emits the
    // signal again with 0, which the check lets pass, so there is no loop.
    connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int v) {
        if (v != 0) sideways->setValue(0);
    });
    scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop without a name: Tab goes to the cards
    outer->addWidget(scroll);
    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(metrics::space::m, metrics::space::m, 0, metrics::space::m);
    col->setSpacing(kGap);
    _summary = new DashboardSummaryWidget;
    col->addWidget(_summary);
    _bar = new DailyBarChartDashBoard;
    col->addWidget(_bar);
    _pie = new CategoryPieChartDashBoard;
    col->addWidget(_pie);
    _budget = new HomeBudgetWidgetPC;
    col->addWidget(_budget);
    // The chart and the table below it read the set the panel loads.
    auto* compare = new QWidget;
    // The chart and the table share a box without spacing, so the column's gap does not come
    // between them.
    auto* compareCol = new QVBoxLayout(compare);
    compareCol->setContentsMargins(0, 0, 0, 0);
    compareCol->setSpacing(0);
    _compareChart = new BudgetCategoryCompareChart;
    compareCol->addWidget(_compareChart);
    _compareTable = new BudgetCategoryListTableWidget;
    compareCol->addWidget(_compareTable);
    col->addWidget(compare);
    col->addWidget(new ResponsiveListFooter(false));
    col->addStretch(1);
    scroll->setWidget(body);
    // rebuild() reads the data through this handle without checking it, so the handle has to be
    // stored first. The direct call after it shows the data that is already there.
    _data = home_providers::homeDataProvider().watch(this, [this] { rebuild(); });
    rebuild();
}

MainDashBoardPage::~MainDashBoardPage() = default;

void MainDashBoardPage::rebuild() {
    // The cast is unchecked and holds only while _data comes from homeDataProvider(). The value
    // may be null; the local pointer keeps the list alive until every card has been served.
    const auto data = std::static_pointer_cast<home_providers::HomeData>(_data)->value();
    _summary->setData(data.get());
    const Book& book = BookManager::instance().currentBook();
    if (data)
        _bar->setSeries(dashboard_bar::seriesOf(*data), book.config);
    else
        _bar->hide();
    // The pie needs the shared list itself, not a copy, because it recognises the list it showed
    // before by its address.
    _pie->setData(data);
    _budget->setHomeData(data);
}

namespace main_dashboard {

void registerSlot() {
    // Registers a factory; each page it makes has no parent, so the receiver has to adopt it.
    home_routes::registerSlot(QStringLiteral("pc_dashboard"), [] { return new MainDashBoardPage; });
}

} // namespace main_dashboard
