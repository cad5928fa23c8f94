/*
 * Shows the list of debts or loans of one stype and status, with a painted summary header above
 * tappable rows. The page owns a presenter and asks it to load, either quietly after start and on
 * asset events, or when the user pulls to refresh. A loaded list enters through _updateList, which
 * has the presenter fill _stat and then calls redraw to rebuild the scroll column from it. Header
 * and rows are therefore throwaway widgets: they are replaced on each redraw and not updated in
 * place.
 */
#include "ui/asset/debtloan/debt_loan_home_page.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "responsive/responsive.h"
#include "ui/asset/debtloan/debt_forms.h"
#include "ui/base/base.h"
#include "ui/base/clear_layout.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/empty/empty_list_hint_widget.h"
#include "ui/widget/label/list_label_widget.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/text/themed_label.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace debt_loan_home_page_impl {

// The ring size feeds both sizeHint and paintEvent, so changing it here keeps the reserved height
// and the drawing in step.
constexpr int kRingSize = 84;
constexpr int kRingWidth = 8;
constexpr int kBottomSpace = 64;

QColor billColor(int type) { return rowpaint::amountColor(type); }

} // namespace debt_loan_home_page_impl

using namespace debt_loan_home_page_impl;

// ---- a row ----

DebtLoanItemWidget::DebtLoanItemWidget(const Asset& asset, std::optional<int> sortIndex, QWidget* parent)
    : ZVTapRow(parent), _asset(asset), _sortIndex(sortIndex) {
    setObjectName(QStringLiteral("debtLoanItem"));
    const double r = metrics::radius::m;
    setCorners({r, r, r, r});
    // One accessible name joins asset name and amount, which are separate labels on screen.
    setAccessibleName(asset.name + QStringLiteral(": ") + amountText());
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    row->setSpacing(metrics::space::s);
    auto* left = new QVBoxLayout;
    left->setSpacing(metrics::space::hair);
    QLabel* name = themedLabel(asset.name, textformat::body, false);
    name->setObjectName(QStringLiteral("debtLoanName"));
    left->addWidget(name);
    auto* sub = new QHBoxLayout;
    sub->setSpacing(metrics::space::xs);
    // A missing loanInfo and a missing startdate both end up as an empty string, so one isEmpty
    // test covers both cases below.
    const QString start = asset.loanInfo ? asset.loanInfo->startdate.value_or(QString()) : QString();
    if (!start.isEmpty()) sub->addWidget(themedLabel(start, textformat::bodySmall, false));
    if (asset.incount != 1) sub->addWidget(new AssetNotInCountLabel);
    sub->addStretch(1);
    if (!start.isEmpty() || asset.incount != 1) left->addLayout(sub);
    // Joining the row layout gives the nested labels their parent widget. The stretch of 1 hands
    // spare width to this column, which pushes the amount to the right edge.
    row->addLayout(left, 1);
    QLabel* amount = themedLabel(amountText(), textformat::body.withWeight(600), false);
    amount->setObjectName(QStringLiteral("debtLoanAmount"));
    row->addWidget(amount);
    // With a sort index the row gets a drag handle and returns early, so it has neither a chevron
    // nor a tap handler and cannot open the details while being sorted.
    if (_sortIndex) {
        row->addWidget(new SortHandleWidget);
        return;
    }
    row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    // The tap goes through a guarded pointer, and the details door is looked up at tap time, so a
    // tap does nothing when no door is installed.
    QPointer<DebtLoanItemWidget> self(this);
    setOnTap([self] {
        if (self && assetDoors().details) assetDoors().details(self, self->_asset);
    });
}

// The sign is dropped: balances of -120 and 120 give the same text. Whether the money is owed or
// due has to come from the page around the row.
QString DebtLoanItemWidget::amountText() const {
    return date_utils::formatMoney(Money::of(_asset.getDebtLoanMoney()).abs().value());
}

// ---- the header ----

DebtLoanHeaderWidget::DebtLoanHeaderWidget(int stype, const AssetStat& stat, QWidget* parent)
    : QWidget(parent), _stype(stype), _f(DebtLoanHomePresenterImpl::header(stat, stype == Asset::Debt)) {
    // The figures in _f were computed once in the initializer list, and painting only reads them.
    // New numbers therefore need a new header, which redraw creates.
    setObjectName(QStringLiteral("debtLoanHeader"));
    const S& s = S::of();
    // Colours are looked up during painting, so a repaint is enough to follow a theme change.
    AppTheme::watch(this, [this] { update(); });
    _summary = s.debtloan_summary_prefix() + QStringLiteral(" ") + QString::number(_f.items) + QStringLiteral(" ") +
               s.debtloan_summary_suffix() + QStringLiteral(", ") +
               (stype == Asset::Debt ? s.title_total_debt() : s.title_total_loan()) + QStringLiteral(" ") +
               date_utils::formatMoney(_f.total.value());
    // The header paints its text itself and has no child labels, so the remaining amount and the
    // percentage are exposed to assistive tools here.
    setAccessibleName((stype == Asset::Debt ? s.title_debtloan_left_pay_amount() : s.title_debtloan_left_get_amount()) +
                      QStringLiteral(": ") + date_utils::formatMoney(_f.left.value()) + QStringLiteral(", ") +
                      _f.percentText());
}

// The height is the ring plus the same inset above and below that paintEvent takes off. The width
// of 320 is only a hint, as the layout may stretch the widget.
QSize DebtLoanHeaderWidget::sizeHint() const { return {320, kRingSize + 2 * metrics::space::l}; }

void DebtLoanHeaderWidget::paintEvent(QPaintEvent*) {
    const S& s = S::of();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(rect()), RoundCorners{r, r, r, r});
    const QRect inner = rect().adjusted(metrics::space::l, metrics::space::l, -metrics::space::l, -metrics::space::l);
    // The ring sits at the right edge of the inset area and is centred vertically. The text column
    // later takes what is left of it.
    const QRectF ring(inner.right() - kRingSize, inner.center().y() - kRingSize / 2.0, kRingSize, kRingSize);
    // Debt uses the amount colour of type 0 and loan that of type 1. The same colour at 15 percent
    // opacity forms the track under the arc.
    const QColor color = billColor(_stype == Asset::Debt ? 0 : 1);
    QColor back = color;
    back.setAlphaF(0.15);
    // Qt centres a pen on its path, so the path moves in by half the pen width. With a ring of 84
    // and a pen of 8 the path is 76 wide, and the stroke spans exactly 84 outside and 68 inside.
    const QRectF arc = ring.adjusted(kRingWidth / 2.0, kRingWidth / 2.0, -kRingWidth / 2.0, -kRingWidth / 2.0);
    p.setPen(QPen(back, kRingWidth));
    p.drawEllipse(arc);
    p.setPen(QPen(color, kRingWidth, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, starts here at twelve o'clock and runs clockwise
    // for negative spans. A share of 0.25 gives -1440, a quarter turn ending at three o'clock. A
    // share of zero leaves just the track.
    if (_f.share > 0) p.drawArc(arc, 90 * 16, -int(_f.share * 360 * 16));
    paintAmountText(p, ring.toRect().adjusted(kRingWidth, 0, -kRingWidth, 0), _f.percentText(),
                    textformat::bodySmall.bold(), colorOf(textformat::body), Qt::AlignCenter);
    // The column ends one medium gap before the ring, so long amounts cannot be laid out over it.
    const QRect text(inner.left(), inner.top(), int(ring.left()) - inner.left() - metrics::space::m, inner.height());
    const TextFormat big{TextRole::Headline, TextColor::Main, 700};
    const int h1 = QFontMetrics(fontOf(textformat::bodySmall)).height();
    const int h2 = QFontMetrics(fontOf(big)).height();
    // Centres the block of two small lines, one big line and two gaps. With heights of 16 and 30
    // and gaps of 4 the block is 70 high, so it starts 35 above the centre.
    int y = text.center().y() - (2 * h1 + h2 + 2 * metrics::space::xs) / 2;
    paintText(p, QRect(text.left(), y, text.width(), h1),
              _stype == Asset::Debt ? s.title_debtloan_left_pay_amount() : s.title_debtloan_left_get_amount(),
              textformat::bodySmall);
    y += h1 + metrics::space::xs;
    paintAmountText(p, QRect(text.left(), y, text.width(), h2), date_utils::formatMoney(_f.left.value()), big,
                    colorOf(big));
    y += h2 + metrics::space::xs;
    paintText(p, QRect(text.left(), y, text.width(), h1), _summary, textformat::bodySmall);
}

// ---- the page ----

DebtLoanHomePage::DebtLoanHomePage(int stype, int status, QWidget* parent)
    : BasePage(parent), _stype(stype), _status(status) {
    setObjectName(QStringLiteral("debtLoanHomePage"));
    setFocusPolicy(Qt::StrongFocus);
    // The presenter receives the page as its view and must exist before any refresh, since both
    // refresh methods dereference _p unchecked.
    _p = std::make_unique<DebtLoanHomePresenterImpl>(this, stype, status);
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QList<QWidget*> actions;
    // The callbacks below capture this guarded pointer instead of a bare this, so one that fires
    // after the page is gone does nothing.
    QPointer<DebtLoanHomePage> self(this);
    if (!isFinishedList()) {
        // The button is only created if a sort door is installed by now. The tap checks again,
        // because the door is read afresh at that moment.
        if (assetDoors().sort) {
            auto* sort = new ZVBarIconButton(
                {.glyph = QStringLiteral("sort"), .tooltip = s.common_sort(), .onTap = [self] {
                     if (self && assetDoors().sort)
                         assetDoors().sort(self,
                                           {.type = Asset::DebtLoan, .stype = self->_stype, .status = self->_status});
                 }});
            sort->setObjectName(QStringLiteral("debtLoanSort"));
            sort->setAccessibleName(s.common_sort());
            actions << sort;
        }
        auto* help = new ZVBarIconButton(
            {.glyph = QStringLiteral("help_outline"), .tooltip = s.title_help(), .onTap = [self] {
                 if (self)
                     detach(GotoHandler::instance().openGoto(self, AppConfig::docsUrl(QStringLiteral("/zhaiwu.html"))),
                            "debt help");
             }});
        help->setObjectName(QStringLiteral("debtLoanHelp"));
        help->setAccessibleName(s.title_help());
        actions << help;
    }
    // The finished state wins over the stype, so finished debts and finished loans share one
    // title.
    const QString title = isFinishedList()       ? s.title_debtloan_finished()
                          : stype == Asset::Debt ? s.title_debt_list()
                                                 : s.title_loan_list();
    col->addWidget(new ZVAppBar({.title = title, .actions = actions, .tapScrollToTop = true}));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    // This column is the part redraw empties and refills. The scroll area around it stays, along
    // with the bars.
    _column = new QVBoxLayout(body);
    _column->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, kBottomSpace);
    _column->setSpacing(metrics::space::m);
    // QScrollArea needs the widget's layout to be in place before setWidget, so the column is
    // created first.
    scroll->setWidget(body);
    col->addWidget(new ZVRefreshIndicator({.child = scroll,
                                           .onRefresh = [self]() -> QCoro::Task<void> {
                                               // Awaiting the load makes the indicator's task last
                                               // as long as the refresh itself. If the page is
                                               // gone, the task ends at once.
                                               if (self) co_await self->_refreshByUser();
                                           }}),
                   1);
    if (!isFinishedList()) {
        auto* bar = new QWidget;
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
        row->setSpacing(metrics::space::m);
        // No asset is passed, so the form opens for a new entry of this page's stype.
        auto* add = new ZVButtonCommon({.text = QStringLiteral("+ ") + s.title_add_new_debtloan(), .onPressed = [self] {
                                            if (self) SubmitLoanPage::show(self, self->_stype);
                                        }});
        add->setObjectName(QStringLiteral("debtLoanAdd"));
        // Opens this same page class with status 1, keeping the stype.
        auto* finished = new ZVButtonCommon({.text = s.title_debtloan_finished(), .onPressed = [self] {
                                                 if (self) DebtLoanHomePage::open(self, self->_stype, 1);
                                             }});
        finished->setObjectName(QStringLiteral("debtLoanFinished"));
        row->addWidget(add, 1);
        row->addWidget(finished, 1);
        _add = add;
        _finished = finished;
        col->addWidget(bar);
    }
    // Draws once from _stat before any load has run, so the column is not blank while the first
    // one is pending.
    redraw();
}

DebtLoanHomePage::~DebtLoanHomePage() { _closed = true; }

void DebtLoanHomePage::open(const QWidget* context, int stype, int status) {
    gotoPage(context, new DebtLoanHomePage(stype, status));
}

void DebtLoanHomePage::onStart() {
    setFocus(Qt::OtherFocusReason);
    QPointer<DebtLoanHomePage> self(this);
    // The zero timer puts the first load off until control returns to the event loop, after
    // onStart has finished. Passing this as context cancels it if the page is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_autoRefresh();
    });
}

std::optional<BaseState::Handlers> DebtLoanHomePage::initEventBus() {
    // Filters on the asset type alone, so a changed loan also reloads an open debt page. The local
    // refresh event below carries an stype and is matched more narrowly.
    auto onAsset = [this](const Asset& a) {
        if (a.type == Asset::DebtLoan) _autoRefresh();
    };
    return Handlers()
        .on(events::assetSubmit, onAsset)
        .on(events::assetDelete, onAsset)
        .on(events::assetDetailChangeSingle, onAsset)
        .on(events::assetRefreshDebtLocal, [this](int stype) {
            if (stype == _stype) _autoRefresh();
        });
}

// Event handlers cannot await, so the load is detached here, while _refreshByUser awaits it. The
// flag given to loadList tells the presenter which of the two asked.
void DebtLoanHomePage::_autoRefresh() { detach(_p->loadList(false), "debt list refresh"); }

QCoro::Task<void> DebtLoanHomePage::_refreshByUser() { co_await _p->loadList(true); }

void DebtLoanHomePage::_updateList(const QList<Asset>& list) {
    // The fill has to come before redraw, which reads nothing but _stat.
    DebtLoanHomePresenterImpl::fill(_stat, list, isFinishedList());
    redraw();
}

void DebtLoanHomePage::redraw() {
    kit::clearLayout(_column);
    // These point to widgets just cleared from the column, so they are reset before anything can
    // follow them.
    _header = nullptr;
    _rows.clear();
    QList<Asset> shown;
    for (const AssetItem& item : _stat.items) {
        // Entries without an asset are skipped, so a list made up only of those counts as empty
        // and shows the hint.
        if (item.asset) shown << *item.asset;
    }
    if (shown.isEmpty()) {
        auto* empty = new EmptyListHintWidget(
            {.hint = isFinishedList() ? S::of().empty_debtloan_finished() : S::of().empty_debtloan_list()});
        empty->setObjectName(QStringLiteral("debtLoanEmpty"));
        _column->addWidget(empty);
        _column->addStretch(1);
        return;
    }
    // Finished lists show rows alone, and _header stays null for them as it does for an empty
    // list.
    if (!isFinishedList()) {
        _header = new DebtLoanHeaderWidget(_stype, _stat);
        _column->addWidget(_header);
    }
    for (const Asset& a : shown) {
        auto* row = new DebtLoanItemWidget(a);
        _rows << row;
        _column->addWidget(row);
    }
    // The trailing stretch takes up spare height, keeping a short list at the top instead of
    // spreading its rows.
    _column->addStretch(1);
}
