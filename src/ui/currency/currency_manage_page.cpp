/*
 * Shows the currencies with a search field and a switch per row, beneath a row for choosing the
 * base currency. Refreshes and searches go out through _presenter, and their results come in
 * through onGetCurrencyList() and onSearch(). _full keeps the whole list, while the model keeps
 * the rows on show, either all of them or the matches of a search, so a toggle has to be written
 * to both. The rows are not widgets: a delegate paints them, switch included, from the model's
 * roles. The base currency row works on its own and asks for confirmation before it changes
 * anything.
 */
#include "ui/currency/currency_manage_page.h"

#include "core/api_configs.h"
#include "core/goto_handler.h"
#include "generated/s.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/icons/icon_set.h"
#include "ui/icons/icon_view.h"
#include "ui/parts/currency/base_currency_provider.h"
#include "ui/parts/currency/currency_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/refreshbutton/zv_refresh_appbar_button.h"
#include "ui/widget/refreshindicator/zv_refresh_indicator.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"
#include "ui/widget/zelvo_dialog.h"
#include "utils/app_config.h"
#include "utils/crash/detach.h"
#include "utils/events.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace currency_manage_page {
constexpr int kSwitchW = 36;
constexpr int kSwitchH = 20;

QRect switchRect(const QRect& row) {
    // Centres the switch vertically: half of kSwitchH is 10, so a row centred at y = 30 gets a
    // switch starting at y = 20.
    return {row.right() - metrics::space::l - kSwitchW, row.center().y() - kSwitchH / 2, kSwitchW, kSwitchH};
}

void paintSwitch(QPainter& p, const QRect& r, bool on) {
    const ThemeData& t = AppTheme::current();
    p.setPen(Qt::NoPen);
    p.setBrush(on ? t.scheme.secondary : t.dividerColor);
    p.drawRoundedRect(r, r.height() / 2.0, r.height() / 2.0);
    // Leaves 2 pixels above and below the knob: a height of 20 gives a diameter of 16.
    const int d = r.height() - 4;
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1. For a switch at x
    // = 0 to 35, the knob covers 18 to 33 when on and 2 to 17 when off, so the gap is 2 pixels on
    // either side.
    const QRect knob(on ? r.right() - d - 1 : r.left() + 2, r.top() + 2, d, d);
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

QString glyphOf(const QString& asset) {
    const auto a = IconSet::asset(asset);
    // An unknown asset gives an empty glyph, so callers can pass the result on without a test.
    return a ? a->glyph : QString();
}
} // namespace currency_manage_page

using namespace currency_manage_page;

// ---- base currency row ----

BaseCurrencyWidget::BaseCurrencyWidget(bool inManager, QWidget* parent) : QWidget(parent), _inManager(inManager) {
    setObjectName(QStringLiteral("baseCurrency"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(metrics::space::xs);
    auto* row = new ZVTapRow;
    row->setObjectName(QStringLiteral("baseCurrencyRow"));
    row->setCorners({metrics::radius::m, metrics::radius::m, metrics::radius::m, metrics::radius::m});
    row->setAccessibleName(S::of().currency_base());
    row->setOnTap([this] { openChooser(); });
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    h->setSpacing(metrics::space::m);
    // The icon appears only where the row stands outside the manager page; inside it the title is
    // bold instead.
    if (!inManager)
        h->addWidget(new IconView({.glyph = glyphOf(QStringLiteral("setting_currency_base.svg")),
                                   .size = metrics::size::iconLarge,
                                   .role = QStringLiteral("secondary")}));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(metrics::space::hair);
    texts->addWidget(
        themedLabel(S::of().currency_base(), inManager ? textformat::body.bold() : textformat::body, false));
    texts->addWidget(themedLabel(S::of().currency_base_hint(), textformat::caption, true));
    h->addLayout(texts, 1);
    _code = themedLabel(QString(), textformat::body.bold().in(TextColor::Accent), false);
    _code->setObjectName(QStringLiteral("baseCurrencyCode"));
    h->addWidget(_code);
    h->addWidget(buildArrowIndicator(this));
    _row = row;
    col->addWidget(row);
    auto* guide = new ZVTapRow;
    guide->setObjectName(QStringLiteral("baseCurrencyGuide"));
    guide->setBackground(QColor(Qt::transparent));
    guide->setAccessibleName(S::of().currency_base_guide());
    auto* gh = new QHBoxLayout(guide);
    gh->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    gh->addWidget(themedLabel(S::of().currency_base_guide(), textformat::caption.in(TextColor::Accent), false));
    gh->addStretch(1);
    guide->setOnTap([this] {
        openSheet(this, [] {
            const S& t = S::of();
            return new IndexTipsListSheet({.title = t.currency_base(),
                                           .items = {t.currency_base_guide_message1(), t.currency_base_guide_message2(),
                                                     t.currency_base_guide_message3()},
                                           .confirmText = t.common_i_see(),
                                           .onConfirm = [](QWidget* sheet) {
                                               if (Navigator* nav = Navigator::of(sheet)) nav->closeRouteOf(sheet);
                                           }});
        });
    });
    col->addWidget(guide);
    // Also picks up a change of the base currency made elsewhere, not just one made through this
    // row.
    _base = watchState(this, base_currency::current(), [this] { refresh(); });
    // Fills in the code label, which was created empty.
    refresh();
}

void BaseCurrencyWidget::refresh() { _code->setText(UserApiConfigs::getBaseCurrency()); }

void BaseCurrencyWidget::openChooser() {
    QPointer<BaseCurrencyWidget> self(this);
    // The chooser can outlive this widget, so the callback holds a guarded pointer and drops the
    // pick once the widget is gone.
    ChooseCurrencyListSheet::open(this, S::of().currency_base_choose(), [self](const Currency& c) {
        if (self) self->onPicked(c);
    });
}

void BaseCurrencyWidget::onPicked(const Currency& c) {
    // Picking the currency already in use ends here, without a question.
    if (c.symbol == UserApiConfigs::getBaseCurrency()) return;
    QPointer<BaseCurrencyWidget> self(this);
    // Copied because the callback below may run after the reference c has ended.
    const QString code = c.symbol;
    detach(platform_utils::showDialogReact(
               this, S::of().common_tips(), S::of().currency_base_change_tips(),
               {.confirmCallback =
                    [self, code] {
                        if (!self) return;
                        // The coroutine takes its values as parameters, not captures. Parameters
                        // are copied into the coroutine's frame, whereas captures would live in
                        // the lambda object, which is destroyed at the end of this statement while
                        // the coroutine may still be suspended.
                        detach(
                            [](QPointer<BaseCurrencyWidget> self, QString code) -> QCoro::Task<void> {
                                RouteHandle loading = self ? showLoadingDialog(self) : RouteHandle();
                                // The change goes ahead even when the widget has gone; only the
                                // loading dialog and the refresh depend on it.
                                co_await base_currency::change(code);
                                // The dialog may already have been closed by the time the change
                                // ends.
                                if (loading.isOpen()) loading.close();
                                if (self) self->refresh();
                            }(self, code),
                            QStringLiteral("base currency change"));
                    },
                .confirmText = S::of().currency_base_change_confirm(),
                .themeColor = AppTheme::current().scheme.error}),
           QStringLiteral("base currency question"));
}

// ---- model and delegate ----

void CurrencyListModel::setRows(QList<Currency> rows, std::shared_ptr<CurrencyPriceMap> map) {
    // Rows and prices are swapped within one reset because PriceRole reads _map: a view must not
    // combine new rows with old prices.
    beginResetModel();
    _rows = std::move(rows);
    _map = std::move(map);
    endResetModel();
}

void CurrencyListModel::updateRow(int row, const Currency& c) {
    if (row < 0 || row >= _rows.size()) return;
    _rows[row] = c;
    // Announcing one changed row, not a reset, lets the view keep its scroll position and current
    // row.
    emit dataChanged(index(row), index(row));
}

QVariant CurrencyListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const Currency& c = _rows.at(index.row());
    switch (role) {
    case CurrencyRole: return QVariant::fromValue(c);
    // The price is not stored in the row but looked up by symbol at each read, so it follows the
    // map given to setRows().
    case PriceRole: return CurrencyConvertor::getCurrencyPrice(_map.get(), c.symbol);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return c.name + QStringLiteral(" ") + c.symbol;
    // Only the value 1 counts as on; any other value reads as off, as in the delegate and in
    // _toggleSelected().
    case Qt::CheckStateRole: return c.iscommon == 1 ? Qt::Checked : Qt::Unchecked;
    default: return {};
    }
}

void CurrencyManageItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const {
    const Currency c = index.data(CurrencyListModel::CurrencyRole).value<Currency>();
    const double price = index.data(CurrencyListModel::PriceRole).toDouble();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The last row closes the card: it is reported to groupCorners() and gets no divider below it.
    const bool last = index.row() == index.model()->rowCount() - 1;
    rowpaint::card(*p, QRectF(opt.rect), rowpaint::groupCorners(false, last, metrics::radius::m));
    const QRect sw = switchRect(opt.rect);
    const QRect content = opt.rect.adjusted(metrics::space::l, 0, 0, 0);
    // The last argument is the switch's left edge less a gap, the limit that keeps the row's
    // content clear of the switch.
    currency_paint::paintRow(*p, content, c, price, sw.left() - metrics::space::m);
    paintSwitch(*p, sw, c.iscommon == 1);
    if (!last) rowpaint::divider(*p, QRectF(opt.rect).adjusted(metrics::space::l, 0, -metrics::space::l, 0));
    // Drawn last so that the card and the row's content do not cover it.
    if (opt.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, QRectF(opt.rect), metrics::radius::s);
    p->restore();
}

// The size does not depend on the row, which is what setUniformItemSizes(true) on the list
// requires.
QSize CurrencyManageItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {metrics::size::minSheetWidth, metrics::size::rowTwoLine + metrics::space::m};
}

// ---- the page ----

CurrencyManagePage::CurrencyManagePage(bool inSheet, QWidget* parent)
    : BasePage(parent), _presenter(this), _map(std::make_shared<CurrencyPriceMap>()) {
    setObjectName(QStringLiteral("currencyManagePage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _refreshButton = new ZVRefreshAppBarButton(
        {.onRefresh = [this] { detach(_startRefresh(), QStringLiteral("currency refresh")); }});
    auto* help = new ZVBarIconButton(
        {.glyph = glyphOf(QStringLiteral("ic_help_outline.svg")), .tooltip = S::of().common_help(), .onTap = [this] {
             GotoHandler::instance().open(this, AppConfig::string("links.docs_host") +
                                                    QStringLiteral("/multiple_currency.html"));
         }});
    help->setObjectName(QStringLiteral("currencyHelp"));
    col->addWidget(new ZVAppBar({.closeIcon = inSheet ? std::optional<QString>(QStringLiteral("close")) : std::nullopt,
                                 .title = S::of().currency_manage_title(),
                                 .actions = {_refreshButton, help},
                                 .centerTitle = true}));
    auto* body = new QWidget;
    auto* bc = new QVBoxLayout(body);
    bc->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, 0);
    bc->setSpacing(metrics::space::s);
    bc->addWidget(new BaseCurrencyWidget(true));
    auto* head = new QWidget;
    auto* hc = new QVBoxLayout(head);
    hc->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, 0);
    hc->setSpacing(metrics::space::hair);
    hc->addWidget(themedLabel(S::of().currency_list(), textformat::body.bold(), false));
    hc->addWidget(themedLabel(S::of().currency_list_switch_hint(), textformat::caption, true));
    bc->addWidget(head);
    auto* searchRow = new QWidget;
    auto* sh = new QHBoxLayout(searchRow);
    sh->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    sh->addWidget(new IconView({.glyph = QStringLiteral("search"), .size = metrics::size::icon}));
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("currencySearch"));
    _search->setPlaceholderText(S::of().common_search());
    _search->setAccessibleName(S::of().common_search());
    _search->setFrame(false);
    AppTheme::watch(_search, [f = _search] {
        f->setFont(fontOf(textformat::body));
        QPalette pal = f->palette();
        pal.setColor(QPalette::Text, colorOf(textformat::body));
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, AppTheme::current().hintColor);
        f->setPalette(pal);
    });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& t) { _doSearch(t); });
    sh->addWidget(_search, 1);
    bc->addWidget(searchRow);

    _model = new CurrencyListModel(this);
    _list = new QListView;
    _list->setObjectName(QString::fromLatin1(ZVAppBar::kPrimaryScrollName));
    _list->setModel(_model);
    _list->setItemDelegate(new CurrencyManageItemDelegate(_list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setUniformItemSizes(true);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->viewport()->setAutoFillBackground(false);
    // Lets eventFilter() see key presses before the list handles them itself.
    _list->installEventFilter(this);
    // A click anywhere in the row toggles it, since the switch is only painted and takes no clicks
    // of its own.
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& i) { _toggleSelected(i.row()); });
    _refresh = new ZVRefreshIndicator(
        {.child = _list, .onRefresh = [this]() -> QCoro::Task<void> { return _startRefresh(); }});
    bc->addWidget(_refresh, 1);
    col->addWidget(body, 1);
    // The rows and the price map stay as they are; the visible rows are just painted again.
    _base = watchState(this, base_currency::current(), [this] { _list->viewport()->update(); });
    if (inSheet) setMinimumSize(metrics::size::minSheetWidth * 3 / 2, metrics::size::minSheetWidth * 3 / 2);
}

CurrencyManagePage::~CurrencyManagePage() = default;

void CurrencyManagePage::show(const QWidget* context) {
    // On a desktop the page opens in a dialog and gets a close icon and a minimum size through
    // inSheet; elsewhere it becomes a route of its own.
    if (Responsive::isDesktop(context))
        openSheet(context, [] { return new CurrencyManagePage(true); }, {.showAsDialog = true});
    else
        gotoPage(context, new CurrencyManagePage(false), QStringLiteral("currency_manage"));
}

void CurrencyManagePage::onStart() {
    QPointer<CurrencyManagePage> self(this);
    // A zero timer puts the first load off until onStart() has returned and the event loop runs
    // again.
    QTimer::singleShot(0, this, [self] {
        if (self) detach(self->_startRefresh(), QStringLiteral("currency first load"));
    });
}

QCoro::Task<void> CurrencyManagePage::_startRefresh() {
    QPointer<CurrencyManagePage> self(this);
    _refreshButton->updateRefreshState(true);
    // The flag is cleared before the await, so a second refresh started while the first is still
    // loading is already a forced one.
    const bool force = !_firstRefresh;
    _firstRefresh = false;
    co_await _presenter.startRefresh(force);
    // The spinner stops when the download has ended, also when it failed.
    if (self) self->_refreshButton->updateRefreshState(false);
}

void CurrencyManagePage::onGetCurrencyList(const std::optional<QList<Currency>>& list, bool finished) {
    if (finished) _refreshButton->updateRefreshState(false);
    // Without a list the rows on show and their prices stay in place.
    if (!list) return;
    _full = *list;
    // A new map is made instead of changing the old one, which the model may still share.
    _map = std::make_shared<CurrencyPriceMap>(CurrencyPriceMap::ofRows(_full));
    // During a search the model keeps its matches; the new list appears once the search text is
    // cleared.
    if (_search->text().trimmed().isEmpty()) _model->setRows(_full, _map);
}

void CurrencyManagePage::onSearch(const QList<Currency>& list) { _model->setRows(list, _map); }

void CurrencyManagePage::_doSearch(const QString& text) {
    // Surrounding spaces do not count, so a text of spaces alone shows the full list again.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // A later search of the same text runs again.
        _presenter.clearSearch();
        _model->setRows(_full, _map);
        return;
    }
    detach(_presenter.search(t), QStringLiteral("currency search"));
}

void CurrencyManagePage::_toggleSelected(int row) {
    // Also catches -1, the row of an invalid index, which the key handler passes when the list has
    // no current row.
    if (row < 0 || row >= _model->rows().size()) return;
    Currency c = _model->rows().at(row);
    c.setSelected(c.iscommon != 1);
    _model->updateRow(row, c);
    // Matched by symbol because a row number in the search results is not a position in _full:
    // match 0 may be entry 12 there. Without this step, clearing the search would bring back the
    // old switch state.
    for (Currency& f : _full)
        if (f.symbol == c.symbol) f.iscommon = c.iscommon;
    // The presenter is told after the model has changed, so the switch on screen does not wait for
    // it.
    _presenter.setSelect(c);
    send(events::currencySelectChange);
}

bool CurrencyManagePage::eventFilter(QObject* o, QEvent* e) {
    if (o == _list && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            _toggleSelected(_list->currentIndex().row());
            // Consuming the key keeps the list from acting on it as well.
            return true;
        }
    }
    return BasePage::eventFilter(o, e);
}
