/*
 * Shows one asset's month line as a chart above a table of months, and lets the user adjust the
 * month balances. The presenter holds the state, and rebuild draws it again from nothing: a
 * spinner before the load, a hint for an empty line, or else the chart and the rows. Taps go back
 * to the presenter, for saving and resetting after a question. Callbacks hold the page through a
 * QPointer and test it first, since dialogs, sheets and timers can outlast the page.
 */
#include "assetrecord/assetline/list/asset_line_page.h"

#include "assetrecord/assetline/card/asset_record_chart_logic.h"
#include "assetrecord/data/asset_record_format_logic.h"
#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/stat_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/activity_indicator.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/chart/chart_ratio_box.h"
#include "ui/widget/chart/line_chart_view.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/status_badge_widget.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/yearswitch/range_year_switch_widget.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_process_button.h"
#include "utils/app_config.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_line_page_impl {

using namespace asset_record_format;

// The user's flag swaps the two colours: a flow of 120 is green with the flag on and red with it
// off, and -120 the other way round. Zero has a role of its own in both cases.
ColorRole diffRole(double diff) {
    const bool on = UserApiConfigs::getMoneyColorFlag();
    if (diff > 0) return on ? ColorRole::AmountGreen : ColorRole::AmountRed;
    if (diff < 0) return on ? ColorRole::AmountRed : ColorRole::AmountGreen;
    return ColorRole::AmountRefund;
}

QString sign(const Asset& a) { return CurrencyHelper::getAssetSign(true, a.currency); }

QWidget* titleOf(const Asset& a) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(themedLabel(S::of().asset_line(), textformat::barTitle, false));
    col->addWidget(elidedLabel(a.name, textformat::bodySmall));
    return box;
}

// A cell of the table that can be pressed: its text at the end.
ZVTapRow* cell(QWidget* content, const char* name) {
    auto* c = new ZVTapRow;
    c->setObjectName(QString::fromLatin1(name));
    c->setBackground(QColor(Qt::transparent));
    auto* l = new QHBoxLayout(c);
    l->setContentsMargins(metrics::space::xs, metrics::space::xs, metrics::space::xs, metrics::space::xs);
    l->addWidget(content);
    return c;
}

} // namespace asset_line_page_impl

using namespace asset_line_page_impl;

// The presenter gets a plain pointer to the page, which the destructor takes back. The year
// switch, the scroll column and the bottom bar must exist before the closing rebuild, which uses
// all three. That first rebuild does not load anything; the load is started from onStart.
AssetLinePage::AssetLinePage(Asset asset, QWidget* parent)
    : BasePage(parent), _p(std::make_shared<AssetLinePagePresenter>(std::move(asset), this)) {
    setObjectName(QStringLiteral("assetLinePage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QPointer<AssetLinePage> self(this);
    // The highest year is read from the clock once, when the page is made.
    _years = new RangeYearSwitchWidget({.onChange =
                                            [self](std::pair<int, int> years) {
                                                if (self) self->_p->setYears(years.first, years.second);
                                            },
                                        .maxYear = Clock::now().date().year()});
    _years->setObjectName(QStringLiteral("assetLineYears"));
    col->addWidget(new ZVAppBar(
        {.titleWidget = titleOf(_p->asset()), .actions = {_years}, .withDivider = true, .tapScrollToTop = true}));
    _column = page_parts::primaryScrollColumn(
        col, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    _bottom = new QHBoxLayout;
    _bottom->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::m);
    _bottom->setSpacing(metrics::space::m);
    col->addLayout(_bottom);
    rebuild();
}

// The presenter is shared and may live on while something else holds it, so it is told to let go
// of the page here.
AssetLinePage::~AssetLinePage() {
    if (_p) _p->detachView();
}

void AssetLinePage::start(const QWidget* context, const Asset& asset) { gotoPage(context, new AssetLinePage(asset)); }

void AssetLinePage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<AssetLinePage> self(this);
    // The load waits for the next turn of the event loop, so it does not run inside onStart. With
    // the page as the timer's context, the call is dropped if the page is destroyed before that.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_p->load();
    });
}

// Replaces the whole content of the column, so no widget in it may be counted on after a call. The
// bottom bar is rebuilt before the early returns and therefore matches the state while loading and
// for an empty line too.
void AssetLinePage::rebuild() {
    const S& s = S::of();
    const AssetLinePagePresenter& p = *_p;
    // The year switch is hidden during an adjustment, so the window cannot be changed from it
    // while there are edits.
    _years->setVisible(!p.adjusting());
    kit::clearLayout(_column);
    // The rows and the chart belong to the content just cleared, so the references to them are
    // dropped with it. They are filled again further down, if the state has them.
    _rows.clear();
    _chart = nullptr;
    rebuildBottom();
    if (!p.loaded()) {
        auto* spin = new ActivityIndicator(metrics::size::spinner);
        spin->setObjectName(QStringLiteral("assetLineLoading"));
        _column->addStretch(1);
        _column->addWidget(spin, 0, Qt::AlignCenter);
        _column->addStretch(1);
        return;
    }
    QPointer<AssetLinePage> self(this);
    const QList<SnapshotPtr>& line = p.line();
    const double r = metrics::radius::m;
    if (line.isEmpty()) {
        QLabel* empty = themedLabel(s.asset_lien_empty_hint(), textformat::body.in(TextColor::Hint), false);
        empty->setObjectName(QStringLiteral("assetLineEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        auto* box = new chart::ChartAspectBox(empty, 0);
        // In the empty state the hint's box stands in as the chart, so the pointer is set for a
        // loaded page with or without months.
        _chart = box;
        _column->addWidget(box);
        _column->addStretch(1);
        return;
    }
    auto* view = new chart::LineChartView;
    view->setObjectName(QStringLiteral("assetLineChart"));
    view->setAccessibleName(s.asset_line());
    // The chart takes the line as it is, oldest first, whatever order the table is sorted in.
    view->setData(asset_record_chart::assetLineChart(line));
    auto* card = new ZVTapRow;
    card->setObjectName(QStringLiteral("assetLineChartCard"));
    card->setCorners(RoundCorners{r, r, r, r});
    // The tap row serves here just as a card with rounded corners, so pressing is turned off.
    card->setPressable(false);
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(metrics::space::s, metrics::space::m, metrics::space::m, metrics::space::s);
    cardCol->addWidget(new chart::ChartAspectBox(view, 0));
    _chart = view;
    _column->addWidget(card);
    _column->addSpacing(metrics::space::m);

    // The header.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("assetLineHeader"));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);
    auto* month = new ZVTapRow;
    month->setObjectName(QStringLiteral("assetLineSort"));
    month->setBackground(QColor(Qt::transparent));
    auto* ml = new QHBoxLayout(month);
    ml->setContentsMargins(metrics::space::xs, metrics::space::xs, metrics::space::xs, metrics::space::xs);
    ml->addWidget(themedLabel(s.month_full(), textformat::body.bold(), false));
    // The arrow shows the current order, down for newest first, not the order a tap would give.
    ml->addWidget(
        new IconView({.glyph = p.newestFirst() ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"),
                      .size = metrics::size::icon}));
    ml->addStretch(1);
    month->setAccessibleName(s.month_full());
    month->setOnTap([self] {
        if (self) self->_p->toggleSort();
    });
    h->addWidget(month, 2);
    auto* diff = new ZVTapRow;
    diff->setObjectName(QStringLiteral("assetLineDiffInfo"));
    diff->setBackground(QColor(Qt::transparent));
    auto* dl = new QHBoxLayout(diff);
    dl->setContentsMargins(metrics::space::xs, metrics::space::xs, metrics::space::xs, metrics::space::xs);
    dl->addStretch(1);
    dl->addWidget(themedLabel(s.asset_line_diff(), textformat::body.bold(), false));
    dl->addWidget(new IconView({.glyph = QStringLiteral("info_outline"), .size = metrics::size::icon}));
    diff->setAccessibleName(s.asset_line_diff_what());
    diff->setOnTap([self] {
        if (!self) return;
        const S& t = S::of();
        detach(platform_utils::showDialogReact(self, t.asset_line_diff_what(), t.asset_line_diff_tips(),
                                               {.confirmText = t.common_close(), .withCancel = false}),
               "asset line discrepancy");
    });
    h->addWidget(diff, 3);
    QLabel* bal = themedLabel(s.asset_line_balance_of_month(), textformat::body.bold(), false);
    bal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(bal, 3);
    _column->addWidget(header);

    // Sorting works on a copy, as reversing must not touch the presenter's list. The row loop
    // below still relies on line.first() being the oldest month.
    QList<SnapshotPtr> shown = line;
    if (p.newestFirst()) std::reverse(shown.begin(), shown.end());
    for (const SnapshotPtr& e : shown) {
        // The hint goes to the oldest month in either order: at the top when the oldest is first,
        // at the bottom when the newest is.
        QWidget* row = buildRow(e, p.clickHint() && e == line.first());
        _rows << row;
        _column->addWidget(row);
    }
    _column->addSpacing(metrics::space::l);
    _column->addStretch(1);
}

// Builds one month's row from three equal parts: the month, its flow and its balance. The flow can
// be pressed in each row, while what a press on the balance does depends on the snapshot and on
// whether an adjustment is running. The callbacks capture the shared snapshot itself, so it stays
// alive even if the presenter's line is replaced meanwhile.
QWidget* AssetLinePage::buildRow(const SnapshotPtr& e, bool hint) {
    const S& s = S::of();
    const Asset& a = _p->asset();
    QPointer<AssetLinePage> self(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("assetLineRow"));
    row->setProperty("dataid", e->dataid);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);

    auto* monthBox = new QWidget;
    auto* mh = new QHBoxLayout(monthBox);
    mh->setContentsMargins(metrics::space::xs, 0, 0, 0);
    mh->setSpacing(metrics::space::xs);
    mh->addWidget(themedLabel(monthSlash(e->time), textformat::body, false));
    if (e->isRealtimeValue)
        mh->addWidget(
            new StatusBadgeWidget({.text = s.balance_sheet_realtime(), .color = AppTheme::current().scheme.secondary}));
    mh->addStretch(1);
    h->addWidget(monthBox, 1);

    // The month's flow.
    auto* diffBox = new QWidget;
    auto* dv = new QVBoxLayout(diffBox);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->setSpacing(0);
    // The live snapshot shows this placeholder instead of a flow, in the normal text colour. For
    // the other months a flow above zero gets a plus in front, and zero gets none.
    QString diffText = QStringLiteral("--");
    if (!e->isRealtimeValue)
        diffText = (e->diff > 0 ? QStringLiteral("+") : QString()) +
                   date_utils::formatMoney(e->diff, {.currencySign = sign(a)});
    QLabel* dl = fitLabel(diffText, e->isRealtimeValue ? textformat::body : textformat::body.in(diffRole(e->diff)));
    dl->setObjectName(QStringLiteral("diffText"));
    dl->setAlignment(Qt::AlignRight);
    dv->addWidget(dl, 0, Qt::AlignRight);
    if (hint) {
        QLabel* click = themedLabel(s.common_click_see(), textformat::caption, false);
        click->setObjectName(QStringLiteral("clickHint"));
        dv->addWidget(click, 0, Qt::AlignRight);
    }
    ZVTapRow* diffCell = cell(diffBox, "diffCell");
    diffCell->setAccessibleName(monthSlash(e->time) + QStringLiteral(" ") + s.asset_line_diff() + QStringLiteral(" ") +
                                diffText);
    // The live row opens its month's bills as well, although its flow reads as dashes. Using the
    // cell also puts the click hint away, since the user has now found what it points to.
    diffCell->setOnTap([self, e] {
        if (!self) return;
        self->showMonthBills(e);
        self->_p->hideClickHint();
    });
    h->addWidget(diffCell, 1);

    // The balance.
    auto* balBox = new QWidget;
    auto* bh = new QHBoxLayout(balBox);
    bh->setContentsMargins(0, 0, 0, 0);
    bh->setSpacing(0);
    bh->addStretch(1);
    // Computed balances have the normal colour, the others the accent colour, which sets a value
    // stored by the user apart from those that follow from the bills.
    QLabel* bl = fitLabel(date_utils::formatMoney(e->getDisplayValue(), {.currencySign = sign(a)}),
                          e->isComputed ? textformat::body : textformat::body.in(TextColor::Accent));
    bl->setObjectName(QStringLiteral("balanceText"));
    bh->addWidget(bl);
    if (_p->adjusting())
        bh->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    ZVTapRow* balCell = cell(balBox, "balanceCell");
    balCell->setAccessibleName(monthSlash(e->time) + QStringLiteral(" ") + s.asset_line_balance_of_month() +
                               QStringLiteral(" ") + bl->text());
    // The live case must be tested before the adjusting one: the live balance is explained by a
    // dialog and cannot be edited, even during an adjustment. Other months open the input while
    // adjusting and do not react otherwise.
    if (e->isRealtimeValue) {
        balCell->setOnTap([self] {
            if (!self) return;
            const S& t = S::of();
            detach(platform_utils::showDialogReact(self, t.common_tips(),
                                                   t.asset_line_realtime_ms1() + QStringLiteral("\n\n") +
                                                       t.asset_line_realtime_ms2(),
                                                   {.confirmText = t.common_close(), .withCancel = false}),
                   "asset line live value");
        });
    } else if (_p->adjusting()) {
        balCell->setOnTap([self, e] {
            if (self) self->showInputMoney(e);
        });
    } else {
        balCell->setPressable(false);
    }
    h->addWidget(balCell, 1);
    return row;
}

// Draws the buttons for the current mode: rules and adjust in normal use, or reset and cancel
// during an adjustment, with save in front once something has changed. It clears its own layout
// and list first, so it can be called without rebuilding the column.
void AssetLinePage::rebuildBottom() {
    const S& s = S::of();
    kit::clearLayout(_bottom);
    _buttons.clear();
    QPointer<AssetLinePage> self(this);
    const AssetLinePagePresenter& p = *_p;
    // Gives each button the same stretch, so two or three of them share the width evenly, and
    // records it in the list of buttons.
    auto add = [this](QWidget* b, const char* name) {
        b->setObjectName(QString::fromLatin1(name));
        _bottom->addWidget(b, 1);
        _buttons << b;
    };
    if (!p.adjusting()) {
        add(new ZVButtonCommon({.text = s.asset_line_see_rules(),
                                .onPressed =
                                    [self] {
                                        if (self) self->showRules();
                                    }}),
            "assetLineRules");
        add(new ZVButtonCommon({.text = s.asset_line_adjust_by_user(),
                                .onPressed =
                                    [self] {
                                        if (self) self->_p->startAdjust();
                                    }}),
            "assetLineAdjust");
        return;
    }
    // Save is left out until there is a change to store. Its busy state, like that of reset, is
    // read from the presenter when the button is made, so a later change shows after the next
    // rebuild.
    if (p.changed())
        add(new ProcessButton(s.common_save(),
                              [self] {
                                  if (self) self->saveAdjust();
                              },
                              {.loading = p.saving()}),
            "assetLineSave");
    add(new ProcessButton(s.common_reset(),
                          [self] {
                              if (self) self->resetAdjust();
                          },
                          {.alert = true, .loading = p.resetting()}),
        "assetLineReset");
    // Cancel ends the adjustment at once, while save and reset ask the user first.
    add(new ZVButtonCommon({.text = s.common_cancel(),
                            .onPressed =
                                [self] {
                                    if (self) self->_p->clearAdjust();
                                },
                            .backgroundColor = AppTheme::current().hintColor}),
        "assetLineCancel");
}

// Asks for a month's new balance and passes the text on unparsed, so reading the number is the
// presenter's part. The dialog is given the snapshot's own value, not the display value seen in
// the row; the two can differ in sign for a debt. The keyboard is a signed one, so a negative
// amount can be typed.
void AssetLinePage::showInputMoney(const SnapshotPtr& e) {
    const S& s = S::of();
    QPointer<AssetLinePage> self(this);
    const QString title = monthSlash(e->time) + s.asset_line_adjust_title();
    openTextFieldAlertDialog(this, title, QString(), date_utils::formatMoney(e->value),
                             [self, e](const QString& text) {
                                 if (self) self->_p->inputMoney(e, text);
                             },
                             {.barrierDismissible = true,
                              .inputFormatters = ZVMoneyFormatter::getInputFormatterForMoney(),
                              .keyboardType = KeyboardType::SignedDecimal});
}

// Nothing is stored until the user confirms. The question and the save are two separate detached
// tasks, and the page is tested again in the callback because it may have closed while the dialog
// was open.
void AssetLinePage::saveAdjust() {
    const S& s = S::of();
    QPointer<AssetLinePage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_line_save_confirm_msg(),
                                           {.confirmCallback =
                                                [self] {
                                                    if (self) detach(self->_p->doSave(), "asset line save");
                                                },
                                            .confirmText = s.common_confirm()}),
           "asset line save question");
}

// Asks in the same way as saving does, with the error colour to mark the dialog as the graver one.
void AssetLinePage::resetAdjust() {
    const S& s = S::of();
    QPointer<AssetLinePage> self(this);
    detach(platform_utils::showDialogReact(this, s.common_tips(), s.asset_line_reset_confirm_msg(),
                                           {.confirmCallback =
                                                [self] {
                                                    if (self) detach(self->_p->doReset(), "asset line reset");
                                                },
                                            .confirmText = s.common_confirm(),
                                            .themeColor = AppTheme::current().scheme.error}),
           "asset line reset question");
}

void AssetLinePage::showRules() {
    QPointer<AssetLinePage> self(this);
    // The sheet is made inside the callback, so its texts are read when it is built.
    openSheet(this, [self] {
        const S& t = S::of();
        return new IndexTipsListSheet(
            {.title = t.common_tips(),
             .items = {t.asset_line_tips_1(), t.asset_line_tips_2(), t.asset_line_tips_3()},
             .confirmText = t.common_see_more(),
             .onConfirm = [self](QWidget* sheet) {
                 // The sheet is closed before the help opens, so it does not stay up over the
                 // page. The help is then opened from the page, which is why the page has to be
                 // tested once more after the close.
                 if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                 if (self)
                     detach(GotoHandler::instance().openGoto(
                                self, AppConfig::docsUrl(QStringLiteral("/assetrecord/asset_line.html"))),
                            "asset line help");
             }});
    });
}

// Turns the snapshot's time into its local calendar month and opens the bills of that whole month:
// a time on 31 March 2024 gives the filter 2024 and 3, and a title made from 1 March. The
// presenter also tells whether it is the asset's creation month, and that is passed along.
void AssetLinePage::showMonthBills(const SnapshotPtr& e) {
    const QDate d = local_time::dateOf(e->time);
    DateFilter month;
    month.setMonthFilter(d.year(), d.month());
    const bool creation = _p->isCreationMonth(*e);
    const QString title = DateTimeExtension::formattedMonth(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)));
    // The page of bills is reached through a function that is set elsewhere. While it is not set,
    // the tap does nothing.
    if (statDoors().assetBills) statDoors().assetBills(this, _p->asset(), month, creation, title);
}
