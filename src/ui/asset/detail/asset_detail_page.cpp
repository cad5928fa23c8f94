/*
 * Builds the detail screen of one asset: a header card, a list of its bills and a bar of actions
 * that gives way while bills are being selected. The presenter holds the asset and the list model,
 * and the widgets are filled from it. Asset and bill events lead to a refresh by the presenter,
 * and rebuild() brings the title, header and bottom bar in line with its state. The derived pages
 * call build() in their own constructors and supply the buttons of the bottom bar. Actions that
 * lead to other screens go through door functions, which may be unset.
 */
#include "ui/asset/detail/asset_detail_page.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/home_routes.h"
#include "ui/asset/detail/asset_info_sheet.h"
#include "ui/asset/detail/bill_group_in_out_widget.h"
#include "ui/asset/detail/shared_limit_asset_list_sheet.h"
#include "ui/asset/preview/asset_top_header_widget.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/bill/batch/bill_batch_list_binding.h"
#include "ui/parts/bill/batch/bill_batch_operation_panel.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshlist/refresh_list_view.h"
#include "ui/widget/text/themed_label.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace asset_detail_page_impl {

// A card behind the header's parts.
class DetailCard : public QWidget {
public:
    // The card paints itself, so a theme change has to ask for a repaint.
    DetailCard() {
        AppTheme::watch(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = metrics::radius::m;
        rowpaint::card(p, QRectF(rect()), RoundCorners{r, r, r, r});
    }
};

// One of the header's equal buttons: icon and label, centred.
QWidget* entryButton(const QString& label, const QString& glyph, std::function<void()> onTap) {
    auto* b = new ZVTapRow;
    b->setObjectName(QStringLiteral("assetDetailEntry"));
    b->setBackground(QColor(Qt::transparent));
    b->setAccessibleName(label);
    b->setOnTap(std::move(onTap));
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(metrics::space::s, metrics::space::s, metrics::space::s, metrics::space::s);
    row->setSpacing(metrics::space::xs);
    // The stretches on both sides of icon and label keep the pair centred at whatever width the
    // row gives the button.
    row->addStretch(1);
    row->addWidget(new IconView({.glyph = glyph, .size = metrics::size::icon}));
    row->addWidget(themedLabel(label, textformat::body, false));
    row->addStretch(1);
    return b;
}

QWidget* verticalDivider() {
    auto* d = new QWidget;
    d->setFixedWidth(1);
    d->setObjectName(QStringLiteral("assetDetailEntryDivider"));
    // A plain QWidget paints its palette's window colour only with this switched on; without it
    // the line would not show.
    d->setAutoFillBackground(true);
    QPalette pal = d->palette();
    pal.setColor(QPalette::Window, AppTheme::color(ColorRole::BaseGrey));
    d->setPalette(pal);
    return d;
}

// A header cell whose unset value shows in the small text style.
QWidget* cell(const QString& title, const QString& value, bool set, bool bold, std::function<void()> onTap) {
    auto* w = new HeaderItemWidget(title, value, false, std::move(onTap));
    // The value label is found by its object name; if there is none, the cell keeps its own style.
    // An unset value takes the small style even when bold is asked for.
    if (QLabel* v = w->findChild<QLabel*>(QStringLiteral("headerValue")))
        bindText(v, !set ? textformat::bodySmall : bold ? textformat::body.bold() : textformat::body);
    return w;
}

} // namespace asset_detail_page_impl

using namespace asset_detail_page_impl;

// build() is left to the derived constructors. Called from here, it would reach
// buildBottomActions() before the derived part exists, and the call would not go to the derived
// class.
AbsAssetDetailPage::AbsAssetDetailPage(Asset asset, QWidget* parent) : BasePage(parent) {
    setObjectName(QStringLiteral("assetDetailPage"));
    _p = std::make_unique<AssetDetailPresenter>(this, std::move(asset));
}

AbsAssetDetailPage::~AbsAssetDetailPage() = default;

void AbsAssetDetailPage::build() {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _bar = new ZVAppBar({.title = _p->asset().name, .actions = getActions(), .tapScrollToTop = true});
    col->addWidget(_bar);
    // Debts get flat bill rows that show their date, other kinds get rows grouped with in and out
    // sums. clickRow() relies on the same split.
    if (_p->kind() == AssetDetailKind::Debt)
        _delegate = new BillItemDelegate({.showDate = true, .inAssetList = true}, this);
    else
        _delegate = new BillGroupInOutDelegate(_p.get(), this);
    RefreshListView::Options o;
    // Reads the presenter when it runs, not when the options are made, so a later run shows the
    // current figures and points _header at the new widget.
    o.headerBuilder = [this](const QWidget*, int) -> QWidget* {
        auto* box = new QWidget;
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, 0);
        _header = buildHeader();
        v->addWidget(_header);
        return box;
    };
    o.headerCount = 1;
    o.model = &_p->model();
    o.delegate = _delegate;
    o.padding = QMargins(0, 0, 0, metrics::space::xxl);
    // The callback brings only the row, so the position comes from the last mouse event that
    // eventFilter() noted.
    o.onItemClick = [this](int row) { clickRow(row, _lastPress); };
    // The binding is created further down; the callback goes through this and looks it up at the
    // time of the press.
    o.onItemLongPress = [this](int row) { _batch->onItemLongPress(row); };
    _list = new RefreshListView(std::move(o), this);
    _list->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    // Mouse events of a scroll area arrive at its viewport, so a filter on the list view itself
    // would miss them.
    _list->listView()->viewport()->installEventFilter(this);
    col->addWidget(_list, 1);
    // Shares the delegate and model with the list, so the selection and the painted rows refer to
    // the same data.
    _batch = new BillBatchListBinding(_delegate, &_p->model(), this);
    connect(_batch, &BillBatchListBinding::selectionChanged, this, [this] {
        // Each change of the selection repaints the rows, but the bottom bar is rebuilt only when
        // selecting starts or ends. Ticking a second bill leaves the bar alone.
        _list->listView()->viewport()->update();
        if (_batch->isSelecting() != _selecting) rebuildBottom();
    });
    col->addWidget(new BillBatchOperationPanel(true, this));
    // The holder stays for the life of the page and keeps the bar's place in the column, while
    // rebuildBottom() exchanges what is in it.
    auto* bottomHolder = new QWidget;
    _bottomBox = new QVBoxLayout(bottomHolder);
    _bottomBox->setContentsMargins(metrics::space::m, metrics::space::s, metrics::space::m, metrics::space::m);
    col->addWidget(bottomHolder);
    rebuildBottom();
}

void AbsAssetDetailPage::rebuildBottom() {
    const bool selecting = _batch && _batch->isSelecting();
    // Remembered so that the selection handler can tell a change of mode from a change of the
    // selected rows.
    _selecting = selecting;
    if (_bottom) {
        // The rebuild may have been set off by a button in this very bar, so the old one is hidden
        // at once and deleted later, when control is back in the event loop.
        _bottom->hide();
        _bottom->deleteLater();
        _bottom = nullptr;
    }
    // Hiding the holder and not just the bar also takes its margins out of the page while bills
    // are selected.
    _bottomBox->parentWidget()->setVisible(!selecting);
    if (selecting) return;
    _bottom = buildBottomActions();
    // A page may return no bar, in which case the holder stays empty.
    if (_bottom) {
        _bottom->setObjectName(QStringLiteral("assetDetailBottomBar"));
        _bottomBox->addWidget(_bottom);
    }
}

void AbsAssetDetailPage::onStart() {
    _list->setFocus(Qt::OtherFocusReason);
    QPointer<AbsAssetDetailPage> self(this);
    // The first refresh waits for the next turn of the event loop, so that onStart() returns
    // before any loading begins.
    QTimer::singleShot(0, this, [self] {
        if (self) self->_p->doRefresh();
    });
}

std::optional<BaseState::Handlers> AbsAssetDetailPage::initEventBus() {
    auto changed = [this](const Asset& a) {
        // The presenter decides whether the changed asset matters to this page; a refresh follows
        // only when it says so.
        if (_p->onChangeAsset(a)) _p->doRefresh();
    };
    // The bill events refresh without looking at which bill changed, so a bill of another asset
    // also causes a reload.
    return Handlers()
        .on(events::assetSubmit, changed)
        .on(events::assetDetailChangeSingle, changed)
        .on(events::billOnSyncSuccess, [this](const QList<int>&) { _p->doRefresh(); })
        .on(events::billAdd, [this](const Bill&) { _p->doRefresh(); })
        .on(events::billEdit, [this](const std::optional<Bill>&) { _p->doRefresh(); })
        .on(events::billDelete, [this](const std::optional<Bill>&) { _p->doRefresh(); });
}

// Notes the position of presses and releases and passes the event on, so the list still handles
// it. The point is in viewport coordinates, the same as visualRect() uses in clickRow().
bool AbsAssetDetailPage::eventFilter(QObject* o, QEvent* e) {
    if (_list && o == _list->listView()->viewport() &&
        (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease))
        _lastPress = static_cast<QMouseEvent*>(e)->position().toPoint();
    return BasePage::eventFilter(o, e);
}

void AbsAssetDetailPage::clickRow(int row, QPoint at) {
    // The batch binding is asked first. While it takes the click, the tap must not also open a
    // bill or fold a group.
    if (_batch->onItemClick(row)) return;
    const BillListRow* r = _p->model().rowAt(row);
    if (!r) return;
    if (!r->isGroup()) {
        _delegate->onItemClick(this, _p->model(), row);
        return;
    }
    // The debt list uses the flat delegate, which has no in and out area to hit and no groups to
    // fold.
    if (_p->kind() == AssetDetailKind::Debt) return;
    QAbstractItemView* view = _list->listView();
    // The presenter's rows do not count the header, the view's rows do: with one header, model row
    // 4 is view row 5.
    const QModelIndex index = view->model()->index(row + _list->options().headerCount, 0);
    const QRect rect = view->visualRect(index);
    const QRect flow = BillGroupInOutDelegate::flowRect(rect);
    // A tap on the in and out figures opens their details next to them; a tap elsewhere on the
    // group row folds or unfolds it.
    if (flow.contains(at)) {
        // The popup is placed on the screen, so the rectangle is moved from viewport to global
        // coordinates.
        const QRect global(view->viewport()->mapToGlobal(flow.topLeft()), flow.size());
        InOutDetailsWidget::popup(this, r->group->statSet, CurrencyHelper::getAssetSign(true, _p->asset().currency),
                                  global);
        return;
    }
    _p->toggleGroup(row);
}

// The presenter exists before build() has made the widgets, so each part is tested before it is
// used.
void AbsAssetDetailPage::rebuild() {
    if (_bar && _bar->titleView()) _bar->setTitle(_p->asset().name);
    // The header and the bottom bar follow the asset and the list's figures.
    if (_list) _list->setOptions(_list->options());
    if (_bottomBox) rebuildBottom();
}

void AbsAssetDetailPage::setRefreshing(bool) {}

// The info sheet and the removal both answer through callbacks that can come after the page is
// gone, so each one tests self again. The page closes only when the removal calls back, not when
// it is asked for.
QList<QWidget*> AbsAssetDetailPage::getActions() {
    QPointer<AbsAssetDetailPage> self(this);
    auto* more = new ZVBarIconButton(
        {.glyph = QStringLiteral("more_vert"), .tooltip = S::of().common_setting(), .onTap = [self] {
             if (!self) return;
             AssetInfoSheet::open(self, self->_p->asset(), [self] {
                 if (!self || !assetDoors().remove) return;
                 assetDoors().remove(self, self->_p->asset(), [self] {
                     if (self) self->closePage();
                 });
             });
         }});
    more->setObjectName(QStringLiteral("assetDetailSettings"));
    more->setAccessibleName(S::of().common_setting());
    return {more};
}

QWidget* AbsAssetDetailPage::buildHeader() { return buildBalanceHeader(); }

// Everything shown comes from one header value fetched at the start, so the parts of the card
// agree with each other. The installment line and the credit cells appear only when that value
// calls for them.
QWidget* AbsAssetDetailPage::buildBalanceHeader() {
    const S& s = S::of();
    const AssetDetailHeader h = _p->header();
    auto* card = new DetailCard;
    card->setObjectName(QStringLiteral("assetDetailHeader"));
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(0, metrics::space::l, 0, 0);
    v->setSpacing(metrics::space::xs);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    top->setSpacing(metrics::space::xs);
    QLabel* label = themedLabel(
        h.label, h.labelSecondary ? textformat::bodySmall.in(TextColor::Accent) : textformat::bodySmall, false);
    label->setObjectName(QStringLiteral("assetDetailLabel"));
    top->addWidget(label);
    QLabel* amount = themedLabel(h.sign + date_utils::formatMoney(h.amount.value()), textformat::headline, false);
    amount->setObjectName(QStringLiteral("assetDetailAmount"));
    top->addWidget(amount);
    if (h.installMoney > Money()) {
        QPointer<AbsAssetDetailPage> self(this);
        auto* line = new ZVTapRow;
        line->setObjectName(QStringLiteral("assetDetailInstallments"));
        line->setBackground(QColor(Qt::transparent));
        const QString text = s.asset_detail_has_installment_prefix() + h.sign +
                             date_utils::formatMoney(h.installMoney.value()) + s.asset_detail_has_installment_suffix();
        line->setAccessibleName(text);
        line->setOnTap([self] {
            if (self && billDoors().repeatTasks) billDoors().repeatTasks(self, 0);
        });
        auto* l = new QHBoxLayout(line);
        l->setContentsMargins(0, 0, 0, 0);
        QLabel* t = themedLabel(text, textformat::bodySmall.in(TextColor::Accent), false);
        // Starts from the label's own font, so the underline is added without losing the size and
        // weight of the text style.
        QFont f = t->font();
        f.setUnderline(true);
        t->setFont(f);
        l->addWidget(t);
        l->addStretch(1);
        top->addWidget(line);
    }
    v->addLayout(top);
    if (h.credit) {
        QPointer<AbsAssetDetailPage> self(this);
        auto* cells = new QHBoxLayout;
        cells->setContentsMargins(metrics::space::s, 0, metrics::space::s, 0);
        // Stays empty unless the limit is shared, and the limit cell then gets no tap action, like
        // the two cells beside it.
        std::function<void()> sharedTap;
        if (h.limitShared)
            sharedTap = [self] {
                if (self)
                    SharedLimitAssetListSheet::open(self, S::of().account_credit_limit_shared_list_title(),
                                                    self->_p->asset());
            };
        QWidget* limit = cell(h.limitLabel, h.limitValue, h.limitSet, true, sharedTap);
        limit->setObjectName(QStringLiteral("assetDetailLimit"));
        QWidget* state = cell(s.account_state_date_short(), h.stateValue, h.stateSet, true, {});
        state->setObjectName(QStringLiteral("assetDetailStatement"));
        QWidget* pay = cell(s.account_pay_date_short(), h.payValue, h.paySet, h.payBold, {});
        pay->setObjectName(QStringLiteral("assetDetailPayDate"));
        // Equal stretch gives the three cells the same share of the width, however long their
        // values are.
        for (QWidget* w : {limit, state, pay})
            cells->addWidget(w, 1);
        v->addLayout(cells);
    }
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setObjectName(QStringLiteral("assetDetailHeaderDivider"));
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, AppTheme::color(ColorRole::BaseGrey));
    line->setPalette(pal);
    v->addSpacing(metrics::space::s);
    v->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    QPointer<AbsAssetDetailPage> self(this);
    QList<QWidget*> entries;
    // The door is tested twice: here to decide whether the button appears, and in the tap because
    // it may have been unset since. The edit button is added without the first test.
    if (UserApiConfigs::isAssetRecordOpened() && assetDoors().line)
        entries << entryButton(s.asset_line_title_short(), QStringLiteral("show_chart"), [self] {
            if (self && assetDoors().line) assetDoors().line(self, self->_p->asset());
        });
    if (assetDoors().stat)
        entries << entryButton(s.stat_title(), QStringLiteral("data_usage"), [self] {
            if (self && assetDoors().stat) assetDoors().stat(self, self->_p->asset());
        });
    entries << entryButton(s.common_edit(), QStringLiteral("edit"), [self] {
        if (self && assetDoors().edit) assetDoors().edit(self, self->_p->asset());
    });
    // Dividers go between the buttons, not around them: three entries get two, a single entry
    // none.
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0) buttons->addWidget(verticalDivider());
        buttons->addWidget(entries[i], 1);
    }
    v->addLayout(buttons);
    return card;
}

// The same stretch for each button makes them equally wide, whatever their labels.
QWidget* AbsAssetDetailPage::buttonRow(const QList<QWidget*>& buttons) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::m);
    for (QWidget* b : buttons)
        row->addWidget(b, 1);
    return w;
}

void AbsAssetDetailPage::closePage() {
    // Closes the route this page belongs to, which need not be the topmost one. Without a
    // navigator nothing happens.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

// ---- common and credit ----

CommonAssetDetailPage::CommonAssetDetailPage(Asset asset, QWidget* parent)
    : AbsAssetDetailPage(std::move(asset), parent) {
    // Replaces the object name the base constructor gave, so a lookup or style rule by name must
    // use this one.
    setObjectName(QStringLiteral("commonAssetDetailPage"));
    build();
}

QWidget* CommonAssetDetailPage::buildBottomActions() {
    const S& s = S::of();
    QPointer<CommonAssetDetailPage> self(this);
    // The id is copied when the bar is built. rebuild() makes a new bar, so the buttons do not
    // keep an id from an earlier state.
    const qint64 id = asset().id;
    auto* add = new ZVButtonCommon({.text = s.add_new_bill(), .icon = QStringLiteral("add"), .onPressed = [self, id] {
                                        if (self) home_routes::openBillEntry(self.data(), {.initAssetId = id});
                                    }});
    add->setObjectName(QStringLiteral("assetDetailAddBill"));
    auto* transfer =
        new ZVButtonCommon({.text = s.tranfser(), .onPressed = [self, id] {
                                if (self)
                                    home_routes::openBillEntry(self.data(), {.initType = 2, .transferInAssetId = id});
                            }});
    transfer->setObjectName(QStringLiteral("assetDetailTransfer"));
    return buttonRow({add, transfer});
}

CreditAssetDetailPage::CreditAssetDetailPage(Asset asset, QWidget* parent)
    : AbsAssetDetailPage(std::move(asset), parent) {
    setObjectName(QStringLiteral("creditAssetDetailPage"));
    build();
}

QWidget* CreditAssetDetailPage::buildBottomActions() {
    const S& s = S::of();
    QPointer<CreditAssetDetailPage> self(this);
    const qint64 id = asset().id;
    auto* add = new ZVButtonCommon({.text = s.add_new_bill(), .icon = QStringLiteral("add"), .onPressed = [self, id] {
                                        if (self) home_routes::openBillEntry(self.data(), {.initAssetId = id});
                                    }});
    add->setObjectName(QStringLiteral("assetDetailAddBill"));
    auto* repay =
        new ZVButtonCommon({.text = s.tranfser_credit_simple(), .onPressed = [self, id] {
                                if (self)
                                    home_routes::openBillEntry(self.data(), {.initType = 2, .transferInAssetId = id});
                            }});
    repay->setObjectName(QStringLiteral("assetDetailRepayment"));
    return buttonRow({add, repay});
}
