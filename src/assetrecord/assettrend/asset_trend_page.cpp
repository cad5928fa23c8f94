/*
 * Shows the balance sheets of a chosen period as a chart with one card per sheet below it, and a
 * tips card when the presenter has a tip. The picker in the bar and the filter drawer both end in
 * setPeriod, which hands the period to the presenter and starts a reload from the database.
 * Sheets, loading state and tips are read from the presenter at each rebuild, which clears and
 * refills the column; the chart mode is kept here. Callbacks hold the page through a QPointer,
 * since it may be closed before they run.
 */
#include "assetrecord/assettrend/asset_trend_page.h"

#include "assetrecord/assetline/card/asset_record_chart_logic.h"
#include "assetrecord/balancesheet/home/balance_sheet_widgets.h"
#include "assetrecord/balancesheet/start/asset_record_start_pages.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "core/server_host_config.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/parts/date/date_filter_drawer.h"
#include "ui/parts/date/date_filter_pick_widget.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/chart/line_chart_view.h"
#include "ui/widget/cupertino_segmented_control_item_widget.h"
#include "ui/widget/image/network_image_wrapper.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/sliding_segmented_control.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/kv.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace asset_trend_page_impl {

constexpr auto kInitTimeKey = "asset_record_init_time";

// Gives a title only for a range that isThis2Year does not cover, as its start and end month
// joined by a tilde; for other periods nullopt leaves the title to the picker.
std::optional<QString> periodTitle(const DateFilter& f) {
    if (f.isRange() && !f.isThis2Year())
        return DateTimeExtension::formattedMonth(*f.start) + QStringLiteral(" ~ ") +
               DateTimeExtension::formattedMonth(*f.end);
    return std::nullopt;
}

} // namespace asset_trend_page_impl

using namespace asset_trend_page_impl;

// The presenter is made first because the period picker takes its initial filter from it; rebuild
// comes last because it fills _column.
AssetTrendPage::AssetTrendPage(std::shared_ptr<BalanceSheet> liveSheet, QWidget* parent)
    : BasePage(parent), _p(std::make_shared<AssetTrendPresenter>(std::move(liveSheet), this)) {
    setObjectName(QStringLiteral("assetTrendPage"));
    setFocusPolicy(Qt::StrongFocus);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<AssetTrendPage> self(this);
    // The picker may not switch while a load is running, and its latest date is today.
    _period = new DateFilterPickWidget({.filter = _p->dateFilter(),
                                        .onChange =
                                            [self](const DateFilter& f) {
                                                if (self) self->setPeriod(f);
                                            },
                                        .maxDate = Clock::now().date(),
                                        .beforeSwitch = [self](bool) { return self && !self->_p->loading(); },
                                        .titleBuilder = periodTitle});
    _period->setObjectName(QStringLiteral("assetTrendPeriod"));
    QList<QWidget*> actions;
    _filterButton =
        ZVAppBar::buildSimpleBarAction(this,
                                       [self] {
                                           if (self) self->openFilterDrawer();
                                       },
                                       {.icon = QStringLiteral("filter_list"), .tooltips = s.search_more_title()});
    _filterButton->setObjectName(QStringLiteral("assetTrendFilter"));
    actions << _filterButton;
    // Without a login there is no refresh button, which is why setRefreshing checks for one.
    if (AccountManager::instance().isLogin()) {
        _refresh = new ZVRefreshAppBarButton({.onRefresh = [self] {
            if (self) detach(self->_p->refreshFromAPI(), "asset trend refresh");
        }});
        _refresh->setObjectName(QStringLiteral("assetTrendRefresh"));
        actions << _refresh;
    }
    QWidget* help = ZVAppBar::buildSimpleBarAction(
        this,
        [self] {
            if (self)
                detach(GotoHandler::instance().openGoto(
                           self, AppConfig::docsUrl(QStringLiteral("/assetrecord/balance_sheet.html"))),
                       "balance sheet help");
        },
        {.icon = QStringLiteral("help_outline"), .tooltips = s.common_help()});
    help->setObjectName(QStringLiteral("assetTrendHelp"));
    actions << help;
    col->addWidget(new ZVAppBar({.titleWidget = _period,
                                 .actions = actions,
                                 .withDivider = false,
                                 .centerTitle = true,
                                 .tapScrollToTop = true}));
    _column = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::xl));
    rebuild();
}

AssetTrendPage::~AssetTrendPage() {
    // The presenter is shared and was given a bare pointer to this page, so it has to drop it in
    // case it lives longer.
    if (_p) _p->detachView();
}

// Does nothing while the asset record is not opened. With an init time of 0 or none stored, the
// setting page comes first and its callback opens the trend page; otherwise the trend page opens
// at once.
void AssetTrendPage::start(const QWidget* context, std::shared_ptr<BalanceSheet> liveSheet) {
    if (!UserApiConfigs::isAssetRecordOpened()) return;
    if (KV::getUserInt(QString::fromLatin1(kInitTimeKey)).value_or(0) == 0) {
        QPointer<const QWidget> from(context);
        gotoPage(context, new AssetRecordSettingPage([from, liveSheet] {
                     // The widget start was called with may be gone by the time the settings are
                     // done; the link context then takes its place, and without one nothing opens.
                     const QWidget* c = from ? from.data() : linkContext(nullptr);
                     if (c) gotoPage(c, new AssetTrendPage(liveSheet));
                 }));
        return;
    }
    gotoPage(context, new AssetTrendPage(std::move(liveSheet)));
}

void AssetTrendPage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetTrendPage> self(this);
    // Waits for the next turn of the event loop, so that onStart has returned before the load
    // begins.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_p->refreshFromDB(true), "asset trend load");
    });
}

std::optional<BaseState::Handlers> AssetTrendPage::initEventBus() {
    QPointer<AssetTrendPage> self(this);
    // The asset line page's presenter sends this after a save or a reset. The asset id is ignored:
    // a sheet adds up many assets, so the whole period is read again.
    return Handlers().on(events::assetTrendRefresh, [self](qint64) {
        if (self) detach(self->_p->refreshFromDB(false), "asset trend reload");
    });
}

void AssetTrendPage::setRefreshing(bool busy) {
    if (_refresh) _refresh->updateRefreshState(busy);
}

// The presenter gets the filter before the reload that depends on it. The picker is set as well,
// because the filter may come from the drawer.
void AssetTrendPage::setPeriod(const DateFilter& filter) {
    _p->setDateFilter(filter);
    _period->setDateFilter(filter);
    detach(_p->refreshFromDB(false), "asset trend period");
}

void AssetTrendPage::openFilterDrawer() {
    QPointer<AssetTrendPage> self(this);
    DateFilterDrawer::open(this, _p->dateFilter(), [self](const DateFilter& f) {
        if (self) self->setPeriod(f);
    });
}

// Needs no reload: the chart is drawn anew from the sheets the presenter already holds.
void AssetTrendPage::setChartMode(int mode) {
    _mode = mode;
    rebuild();
}

QWidget* AssetTrendPage::buildChartCard() {
    const S& s = S::of();
    const double r = metrics::radius::m;
    auto* card = new ZVTapRow;
    card->setObjectName(QStringLiteral("assetTrendChartCard"));
    card->setCorners(RoundCorners{r, r, r, r});
    card->setPressable(false);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::s);
    QPointer<AssetTrendPage> self(this);
    // Chart modes in the order of the segments below: balance is 2, total amount 1, total debt 3.
    // Both lists must keep the same order, since a tap only reports an index: the third segment
    // has index 2 and gives mode 3.
    static constexpr int kModes[] = {2, 1, 3};
    // A _mode that is not in the list falls back to the first segment.
    int selected = 0;
    for (int i = 0; i < 3; ++i) {
        if (kModes[i] == _mode) selected = i;
    }
    auto* seg = new SlidingSegmentedControl({new CupertinoSegItem({.text = s.balance_sheet_balance()}),
                                             new CupertinoSegItem({.text = s.asset_total_amount()}),
                                             new CupertinoSegItem({.text = s.asset_total_debt()})},
                                            selected, [self](int index) {
                                                // The switch is put off to the event loop because
                                                // setChartMode clears the column this control sits
                                                // in, and the control's callback would still be
                                                // running. self is checked again, as the page can
                                                // close in between.
                                                if (self)
                                                    QTimer::singleShot(0, self, [self, index] {
                                                        if (self) self->setChartMode(kModes[index]);
                                                    });
                                            });
    seg->setObjectName(QStringLiteral("assetTrendModes"));
    col->addWidget(seg);
    QWidget* body = nullptr;
    // Sheets go before the loading state, so a reload with sheets at hand keeps the chart instead
    // of showing the spinner. The no-data text needs both no sheets and no running load.
    if (!_p->sheets().isEmpty()) {
        auto* view = new chart::LineChartView;
        view->setObjectName(QStringLiteral("assetTrendChart"));
        view->setAccessibleName(asset_record_chart::trendSeriesName(_mode));
        view->setData(asset_record_chart::trendChart(_p->sheets(), _mode));
        body = view;
    } else if (_p->loading()) {
        auto* box = new QWidget;
        auto* l = new QVBoxLayout(box);
        l->addWidget(new ActivityIndicator(metrics::size::spinner), 0, Qt::AlignCenter);
        body = box;
    } else {
        QLabel* none = themedLabel(s.common_no_data(), textformat::bodySmall, false);
        none->setObjectName(QStringLiteral("assetTrendNoData"));
        none->setAlignment(Qt::AlignCenter);
        body = none;
    }
    col->addWidget(new chart::ChartAspectBox(body, 0));
    return card;
}

// Returns null when there is no tips code, which rebuild takes as no card. The card and its close
// button both open the sheet; neither dismisses the tip by itself.
QWidget* AssetTrendPage::buildTipsCard() {
    if (!_p->tipsCode()) return nullptr;
    const S& s = S::of();
    const double r = metrics::radius::m;
    auto* card = new ZVTapRow;
    card->setObjectName(QStringLiteral("assetTrendTips"));
    card->setCorners(RoundCorners{r, r, r, r});
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::s, metrics::space::s);
    row->setSpacing(metrics::space::s);
    auto* alert = new NetworkImageWrapper({.url = ServerHostConfig::getResUrl(QStringLiteral("app/ic_alert_round.svg")),
                                           .width = double(metrics::size::iconLarge),
                                           .height = double(metrics::size::iconLarge)});
    alert->setObjectName(QStringLiteral("assetTrendTipsIcon"));
    row->addWidget(alert, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(themedLabel(s.asset_record_tips_debtloan_no_finish_date(), textformat::body.bold()));
    texts->addWidget(themedLabel(s.asset_record_tips_debtloan_no_finish_date_hint(), textformat::bodySmall));
    row->addLayout(texts, 1);
    QPointer<AssetTrendPage> self(this);
    QWidget* close = ZVAppBar::buildSimpleBarAction(this,
                                                    [self] {
                                                        if (self) self->showTipsSheet();
                                                    },
                                                    {.icon = QStringLiteral("close"), .tooltips = s.common_close()});
    close->setObjectName(QStringLiteral("assetTrendTipsClose"));
    row->addWidget(close, 0, Qt::AlignTop);
    card->setAccessibleName(s.asset_record_tips_debtloan_no_finish_date());
    card->setOnTap([self] {
        if (self) self->showTipsSheet();
    });
    return card;
}

// Only the confirm button calls dismissTips, so merely opening the sheet leaves the tip in place.
void AssetTrendPage::showTipsSheet() {
    QPointer<AssetTrendPage> self(this);
    openSheet(this, [self] {
        const S& t = S::of();
        return new IndexTipsListSheet({.title = t.common_tips(),
                                       .items = {t.asset_record_tips_debtloan_no_finish_date_tips1(),
                                                 t.asset_record_tips_debtloan_no_finish_date_tips2()},
                                       .confirmText = t.common_i_see(),
                                       .onConfirm = [self](QWidget* sheet) {
                                           // The sheet is closed through its own navigator, which
                                           // works even when the page is gone; only the dismissal
                                           // needs the page.
                                           if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                           if (self) self->_p->dismissTips();
                                       }});
    });
}

// Fills the column from the top: chart card, tips, then the sheets in the presenter's order. The
// kept widget pointers are replaced on the way, as they would otherwise refer to widgets cleared
// from the column.
void AssetTrendPage::rebuild() {
    kit::clearLayout(_column);
    _cards.clear();
    _chartCard = buildChartCard();
    _column->addWidget(_chartCard);
    _column->addSpacing(metrics::space::m);
    _tips = buildTipsCard();
    if (_tips) {
        _column->addWidget(_tips);
        _column->addSpacing(metrics::space::m);
    }
    const QList<SheetPtr>& sheets = _p->sheets();
    for (int i = 0; i < sheets.size(); ++i) {
        // The second argument is true while another sheet follows, the third just for the first
        // sheet: three sheets get true, true, false and true, false, false.
        auto* card = new BalanceSheetWidgetStyle1(sheets[i], i + 1 < sheets.size(), i == 0);
        _cards << card;
        _column->addWidget(card);
    }
    _column->addSpacing(metrics::space::xl);
    // The stretch takes the spare height, so a few cards stay at the top.
    _column->addStretch(1);
}
