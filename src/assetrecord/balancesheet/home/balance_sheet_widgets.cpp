/*
 * Draws month balance sheets for the timeline and the analysis card that leads to them. A timeline
 * tile paints the month circle and its connecting lines and, for a sheet that is set, holds a card
 * with the net worth, its change and both sides; tapping the card opens the month's detail page.
 * The analysis card follows two shared states, the module switch and amount visibility, and opens
 * the trend page. Hiding it goes through two dialogs and then turns the switch off, which comes
 * back to the card as a rebuild.
 */
#include "assetrecord/balancesheet/home/balance_sheet_widgets.h"

#include "assetrecord/assettrend/asset_trend_page.h"
#include "assetrecord/balancesheet/detail/balance_sheet_detail_page.h"
#include "assetrecord/data/asset_record_format_logic.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/network/api/user_api.h"
#include "generated/s.h"
#include "logic/state/home_state_provider.h"
#include "ui/base/base.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/local_time.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace balance_sheet_widgets_impl {

using namespace asset_record_format;

// The colour of income (rise) or spending (fall), by the user's colour switch.
ColorRole flowRole(bool up) {
    // With the flag on, a rise is green and a fall red; with it off the two are swapped. A rise
    // and a fall therefore differ in either setting.
    const bool on = UserApiConfigs::getMoneyColorFlag();
    return up ? (on ? ColorRole::AmountGreen : ColorRole::AmountRed)
              : (on ? ColorRole::AmountRed : ColorRole::AmountGreen);
}

QFont smallFont(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(int(metrics::font::caption));
    return f;
}

// The tile's layout keeps this strip free on the left and its paint code draws the circle and
// lines into it, so both have to use the one value.
constexpr int kTimelineWidth = 40;

} // namespace balance_sheet_widgets_impl

using namespace balance_sheet_widgets_impl;

// ---- share bar

BalanceSheetShareBar::BalanceSheetShareBar(double share, QWidget* parent) : QWidget(parent), _share(share) {
    setObjectName(QStringLiteral("sheetShareBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BalanceSheetShareBar::sizeHint() const { return {120, metrics::space::s}; }

void BalanceSheetShareBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, r.height() / 2, r.height() / 2);
    // The fills below are plain rectangles; the clip gives the bar its round ends while the border
    // between the two colours stays straight.
    p.setClipPath(clip);
    // Orange goes under the full width and blue over the left part: a share of 0.7 on a bar 200
    // wide leaves 140 blue and 60 orange. The clamp keeps a share outside 0 to 1 from reversing or
    // overrunning the bar.
    p.fillRect(r, QColor::fromRgba(kLiabilityOrange));
    p.fillRect(QRectF(r.left(), r.top(), r.width() * std::clamp(_share, 0.0, 1.0), r.height()),
               QColor::fromRgba(kAssetBlue));
}

// ---- change badge

BalanceSheetChangeLabelWidget::BalanceSheetChangeLabelWidget(double ratio, bool isUp, QWidget* parent)
    : QWidget(parent), _text(changePercent(ratio)), _up(isUp) {
    // The text comes from ratio and the arrow from isUp, so the caller has to pass a matching
    // pair.
    setObjectName(QStringLiteral("sheetChangeLabel"));
    setAccessibleName(_text);
    AppTheme::watch(this, [this] { update(); });
}

QSize BalanceSheetChangeLabelWidget::sizeHint() const {
    const QFontMetrics fm(smallFont(this));
    // Room for the text, a square of the font's height for the arrow and a margin at either end;
    // the paint code relies on this split.
    return {fm.horizontalAdvance(_text) + fm.height() + metrics::space::s * 2, fm.height() + metrics::space::xs};
}

void BalanceSheetChangeLabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = colorOf(flowRole(_up), AppTheme::current().isDark());
    QColor bg = c;
    bg.setAlphaF(0.1f);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), metrics::radius::s, metrics::radius::s);
    p.setFont(smallFont(this));
    p.setPen(c);
    const QFontMetrics fm(p.font());
    const QRect text = rect().adjusted(metrics::space::s, 0, -fm.height() - metrics::space::xs, 0);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, _text);
    // The arrow.
    const double h = fm.height() * 0.4;
    // A font height of 15 gives h = 6, so the triangle is 12 wide and 7 high, centred half a font
    // height in from the right margin.
    const double cx = width() - metrics::space::s - fm.height() / 2.0, cy = height() / 2.0;
    QPainterPath arrow;
    // y grows downwards: for an h of 6 the rising arrow has its base at cy + 3 and its tip at cy -
    // 4, and the falling one is its mirror image.
    if (_up) {
        arrow.moveTo(cx - h, cy + h / 2);
        arrow.lineTo(cx + h, cy + h / 2);
        arrow.lineTo(cx, cy - h / 2 - 1);
    } else {
        arrow.moveTo(cx - h, cy - h / 2);
        arrow.lineTo(cx + h, cy - h / 2);
        arrow.lineTo(cx, cy + h / 2 + 1);
    }
    p.fillPath(arrow, c);
}

// ---- real-time badge

BalanceSheetRealTimeLabel::BalanceSheetRealTimeLabel(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("sheetRealtimeLabel"));
    const S& s = S::of();
    setAccessibleName(s.balance_sheet_realtime());
    setToolTip(s.balance_sheet_realtime());
    AppTheme::watch(this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        const S& t = S::of();
        detach(platform_utils::showDialogReact(this, t.common_tips(),
                                               t.balance_sheet_realtime_ms1() + QStringLiteral("\n\n") +
                                                   t.balance_sheet_realtime_ms2(),
                                               {.confirmText = t.common_close(), .withCancel = false}),
               "realtime sheet tips");
    });
}

QSize BalanceSheetRealTimeLabel::sizeHint() const {
    const QFontMetrics fm(smallFont(this));
    // Three s gaps: before the text, between text and mark, and after the mark. The mark is drawn
    // at 0.8 of the font height that is reserved for it.
    return {fm.horizontalAdvance(S::of().balance_sheet_realtime()) + fm.height() + metrics::space::s * 3,
            fm.height() + metrics::space::xs * 2};
}

void BalanceSheetRealTimeLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = AppTheme::current().scheme.secondary;
    QColor bg = c;
    bg.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect()), metrics::radius::s, metrics::radius::s);
    p.setFont(smallFont(this));
    p.setPen(c);
    const QFontMetrics fm(p.font());
    p.drawText(rect().adjusted(metrics::space::s, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               S::of().balance_sheet_realtime());
    // The help mark: a ring with a question mark.
    const double d = fm.height() * 0.8;
    // The ring is placed from the right edge. A font height of 20 gives a ring 16 across and a
    // question mark in a 12 pixel font.
    const QRectF ring(width() - metrics::space::s - d, (height() - d) / 2, d, d);
    p.setPen(QPen(c, 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    QFont q = p.font();
    q.setPixelSize(int(d * 0.75));
    p.setFont(q);
    p.drawText(ring, Qt::AlignCenter, QStringLiteral("?"));
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s);
}

// ---- month card

BalanceSheetWidgetContent::BalanceSheetWidgetContent(std::shared_ptr<BalanceSheet> sheet, bool, QWidget* parent)
    : ZVTapRow(parent) {
    // The content is built once from the sheet, which must not be null. The unnamed bool has no
    // influence on it.
    setObjectName(QStringLiteral("sheetCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const S& s = S::of();
    const double r = metrics::radius::m;
    setCorners(RoundCorners{r, r, r, r});
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::m);
    col->setSpacing(metrics::space::xs);

    auto* top = new QHBoxLayout;
    top->setSpacing(metrics::space::s);
    top->addWidget(themedLabel(s.balance_sheet_balance(), textformat::bodySmall, false));
    top->addStretch(1);
    const QDate now = Clock::now().date();
    const QDate month = local_time::dateOf(sheet->timeInSec);
    // Year and month are both compared, so a sheet of January 2024 gets no real-time badge in
    // January 2025.
    if (now.year() == month.year() && now.month() == month.month()) {
        _realtime = new BalanceSheetRealTimeLabel;
        top->addWidget(_realtime, 0, Qt::AlignTop);
    }
    col->addLayout(top);

    const auto [change, ratio] = sheet->getDiffValue();
    auto* net = new QHBoxLayout;
    net->setSpacing(metrics::space::s);
    QLabel* balance = fitLabel(commonMoney(sheet->getTotalBalance()), textformat::headline);
    balance->setObjectName(QStringLiteral("sheetNet"));
    net->addWidget(balance);
    if (ratio != 0) {
        _change = new BalanceSheetChangeLabelWidget(ratio, ratio > 0);
        net->addWidget(_change, 0, Qt::AlignVCenter);
    }
    net->addStretch(1);
    col->addLayout(net);

    auto* changeRow = new QHBoxLayout;
    changeRow->setSpacing(metrics::space::xs);
    // The words carry the direction and the amount goes without a sign: a change of -250 reads as
    // reduced by 250. A change of 0 counts as an increase in both wording and colour.
    changeRow->addWidget(themedLabel(change >= 0 ? s.balance_sheet_add_by() : s.balance_sheet_reduce_by(),
                                     textformat::bodySmall, false));
    QLabel* changeValue = fitLabel(commonMoney(std::fabs(change)), textformat::bodySmall.in(flowRole(change >= 0)));
    changeValue->setObjectName(QStringLiteral("sheetChange"));
    changeRow->addWidget(changeValue);
    changeRow->addStretch(1);
    col->addLayout(changeRow);

    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("sheetDivider"));
    col->addWidget(line);

    auto* sides = new QHBoxLayout;
    // Builds one side as a title over its amount. The returned layout has no parent until
    // addLayout() takes it over.
    auto side = [](const QString& title, double value, const char* name, Qt::Alignment align) {
        auto* box = new QVBoxLayout;
        box->setSpacing(0);
        QLabel* t = themedLabel(title, textformat::bodySmall, false);
        t->setAlignment(align);
        box->addWidget(t);
        QLabel* v = fitLabel(commonMoney(value), textformat::body.bold());
        v->setObjectName(QString::fromLatin1(name));
        v->setAlignment(align);
        box->addWidget(v);
        return box;
    };
    sides->addLayout(side(s.balance_sheet_asset(), sheet->totalAsset, "sheetAssets", Qt::AlignLeft));
    sides->addStretch(1);
    sides->addLayout(side(s.balance_sheet_liability(), sheet->totalLiability, "sheetLiabilities", Qt::AlignRight));
    col->addLayout(sides);
    col->addWidget(new BalanceSheetShareBar(sheet->getPercent()));

    setAccessibleName(s.balance_sheet_balance() + QStringLiteral(" ") + monthDash(sheet->timeInSec) +
                      QStringLiteral(": ") + commonMoney(sheet->getTotalBalance()));
    setOnTap([this, sheet] { BalanceSheetDetailPage::start(this, sheet); });
}

// ---- timeline tile

BalanceSheetWidgetStyle1::BalanceSheetWidgetStyle1(std::shared_ptr<BalanceSheet> sheet, bool hasNext, bool isFirst,
                                                   QWidget* parent)
    : QWidget(parent), _sheet(std::move(sheet)), _hasNext(hasNext), _isFirst(isFirst) {
    setObjectName(QStringLiteral("sheetTimelineTile"));
    AppTheme::watch(this, [this] { update(); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kTimelineWidth, metrics::space::s, 0, metrics::space::s);
    row->setSpacing(0);
    // A sheet that is not set leaves a tile without a card. Only the margins would then give it
    // height, so a minimum keeps room for the month circle.
    if (_sheet->isSet()) {
        _content = new BalanceSheetWidgetContent(_sheet, isFirst);
        row->addWidget(_content, 1);
    } else {
        setMinimumHeight(kTimelineWidth);
    }
}

void BalanceSheetWidgetStyle1::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    // With a strip of 40 the centre is at 20 and the circle is 24 across, so it covers 8 to 32.
    // The first s in cy is the layout's top margin; the second sets the circle a little below the
    // card's upper edge.
    const double cx = kTimelineWidth / 2.0;
    const double d = kTimelineWidth * 0.6;
    const double cy = metrics::space::s + d / 2 + metrics::space::s;
    p.setPen(QPen(t.dividerColor, 2));
    // Each half of the line ends at the circle's centre and at the tile's edge, so the halves of
    // neighbouring tiles meet. The first tile has none above, and a tile without a next one has
    // none below.
    if (!_isFirst) p.drawLine(QPointF(cx, 0), QPointF(cx, cy));
    if (_hasNext) p.drawLine(QPointF(cx, cy), QPointF(cx, height()));
    p.setPen(Qt::NoPen);
    // The circle is drawn after the lines to cover the ends that run into its centre.
    p.setBrush(t.scheme.secondary);
    const QRectF circle(cx - d / 2, cy - d / 2, d, d);
    p.drawEllipse(circle);
    QFont f = font();
    f.setPixelSize(int(metrics::font::caption));
    f.setBold(true);
    p.setFont(f);
    p.setPen(t.scheme.onSecondary);
    p.drawText(circle, Qt::AlignCenter, monthNumber(_sheet->timeInSec));
}

// ---- analysis card

BalanceSheetEntryPercentWidget::BalanceSheetEntryPercentWidget(double ratio, QWidget* parent)
    : QWidget(parent), _ratio(ratio) {
    setObjectName(QStringLiteral("debtRatioBar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    AppTheme::watch(this, [this] { update(); });
}

// Limits the width alone. fillColor() uses the unlimited ratio, so 1.3 fills the whole bar and
// takes the level for 1.3, not the one for 1.
double BalanceSheetEntryPercentWidget::filled() const { return std::clamp(_ratio, 0.0, 1.0); }

QRgb BalanceSheetEntryPercentWidget::fillColor() const { return DebtRatio::getLevel(_ratio).color; }

QSize BalanceSheetEntryPercentWidget::sizeHint() const { return {120, metrics::space::s}; }

void BalanceSheetEntryPercentWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QPainterPath clip;
    clip.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setClipPath(clip);
    p.fillRect(r, AppTheme::current().dividerColor);
    p.fillRect(QRectF(r.left(), r.top(), r.width() * filled(), r.height()), QColor::fromRgba(fillColor()));
}

AssetBalanceSheetWidget::AssetBalanceSheetWidget(std::shared_ptr<BalanceSheet> sheet, QWidget* parent)
    : ZVTapRow(parent), _sheet(std::move(sheet)) {
    setObjectName(QStringLiteral("assetAnalysisCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const double r = metrics::radius::m;
    setCorners(RoundCorners{r, r, r, r});
    QPointer<AssetBalanceSheetWidget> self(this);
    // rebuild() reads _switchWatch, so the watch has to be set up before the first call at the end
    // of the constructor.
    _switchWatch = home_providers::balanceSheetSwitchProvider().watch(this, [self] {
        if (self) self->rebuild();
    });
    connect(&home_providers::assetAmountVisibleProvider(), &StateNode::changed, this, [self] {
        if (self) self->rebuild();
    });
    setOnTap([self] {
        if (self) AssetTrendPage::start(self, self->_sheet);
    });
    rebuild();
}

QString AssetBalanceSheetWidget::countsText() const { return _counts ? _counts->text() : QString(); }
QString AssetBalanceSheetWidget::ratioText() const { return _ratio ? _ratio->text() : QString(); }

// Builds the layout on the first call and afterwards only updates it, with layout() telling the
// two apart. Visibility is set in both cases, so switching the module on again shows the same card
// with its widgets intact.
void AssetBalanceSheetWidget::rebuild() {
    const bool on = _switchWatch->value();
    setVisible(on);
    const S& s = S::of();
    if (layout()) {
        const bool visible = home_providers::assetAmountVisibleProvider().value();
        _counts->setText(counts(*_sheet, visible));
        // Hidden amounts also hide the ratio behind a fixed mask, whose length says nothing about
        // the number.
        _ratio->setText(visible ? percent(_sheet->getCardRatio()) : QStringLiteral("****"));
        return;
    }
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::s, metrics::space::m);
    col->setSpacing(metrics::space::s);
    auto* top = new QHBoxLayout;
    top->addWidget(themedLabel(s.asset_balance_sheet_title(), textformat::body.bold(), false));
    top->addStretch(1);
    QPointer<AssetBalanceSheetWidget> self(this);
    _menu = ZVAppBar::buildSimpleBarAction(this,
                                           [self] {
                                               if (self) self->askHide();
                                           },
                                           {.icon = QStringLiteral("more_vert"), .tooltips = s.common_more()});
    _menu->setObjectName(QStringLiteral("assetAnalysisMenu"));
    top->addWidget(_menu);
    col->addLayout(top);
    _bar = new BalanceSheetEntryPercentWidget(_sheet->getCardRatio());
    col->addWidget(_bar);
    auto* bottom = new QHBoxLayout;
    _counts = themedLabel(QString(), textformat::bodySmall, false);
    _counts->setObjectName(QStringLiteral("assetAnalysisCounts"));
    bottom->addWidget(_counts);
    bottom->addStretch(1);
    bottom->addWidget(themedLabel(s.debt_ratio(), textformat::bodySmall, false));
    _ratio = fitLabel(QString(), textformat::body.bold());
    _ratio->setObjectName(QStringLiteral("assetAnalysisRatio"));
    bottom->addWidget(_ratio);
    col->addLayout(bottom);
    // The two labels were created empty and get their text here by the same expressions as in the
    // branch above; a change to one place has to be made in the other.
    const bool visible = home_providers::assetAmountVisibleProvider().value();
    _counts->setText(counts(*_sheet, visible));
    _ratio->setText(visible ? percent(_sheet->getCardRatio()) : QStringLiteral("****"));
    setAccessibleName(s.asset_balance_sheet_title() + QStringLiteral(", ") + s.debt_ratio() + QStringLiteral(" ") +
                      _ratio->text());
}

// Asks in two steps: an options dialog with the single entry to hide the card, then a confirmation
// whose callback calls hideModule(). The card can be destroyed while a dialog is open, so both
// callbacks test the pointer before using it.
void AssetBalanceSheetWidget::askHide() {
    const S& s = S::of();
    QPointer<AssetBalanceSheetWidget> self(this);
    showSimpleOptionsDialog(this, s.asset_balance_sheet_title(), std::nullopt,
                            {{.text = s.asset_balance_sheet_entry_hide_title(), .onTap = [self] {
                                  if (!self) return;
                                  const S& t = S::of();
                                  detach(platform_utils::showDialogReact(self, std::nullopt,
                                                                         t.asset_balance_sheet_entry_hide_msg1() +
                                                                             QStringLiteral("\n") +
                                                                             t.asset_balance_sheet_entry_hide_msg2(),
                                                                         {.confirmCallback =
                                                                              [self] {
                                                                                  if (self) self->hideModule();
                                                                              },
                                                                          .confirmText = t.common_confirm()}),
                                         "hide asset records");
                              }}});
}

void AssetBalanceSheetWidget::hideModule() {
    // Takes effect locally first: the shared switch goes off, the user switch is updated to 0, and
    // then the same key and value go to the server. The request is detached, so the card
    // disappears without waiting for the reply.
    home_providers::balanceSheetSwitchProvider().get()->set(false);
    UserApiConfigs::updateUserSwitch(QStringLiteral("assetrecord"), 0);
    detach(
        UserAPI().updateConfig(AccountManager::instance().getLoginUserId(), nlohmann::ordered_json{{"assetrecord", 0}}),
        "hide asset records");
}
