/*
 * Draws currencies and lets the user pick one: a button showing the current code, rows for
 * currencies and conversions, and the sheets that list them. paintRow() is the shared painter
 * behind both the row widget and the list delegate, so the two look alike. The selection sheets
 * load through a presenter, close their own route when a row is chosen and then hand the currency
 * to the caller. The detail sheet loads nothing from storage; it shows the sums and rates it was
 * given, with its rows sharing one price map.
 */
#include "ui/parts/currency/currency_views.h"

#include "core/api_configs.h"
#include "generated/s.h"
#include "logic/currency/currency_manage_presenter.h"
#include "logic/doors/picker_doors.h"
#include "responsive/responsive.h"
#include "ui/base/base.h"
#include "ui/base/navigator.h"
#include "ui/parts/currency/base_currency_provider.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/image/network_image_cache.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/sheet/sheets.h"
#include "utils/crash/detach.h"
#include "utils/currency_helper.h"
#include "utils/decimal.h"
#include "utils/events.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <qcoro/qcorotask.h>

namespace currency_views {
constexpr int kLogoWide = 64;
constexpr int kLogoNarrow = 42;
constexpr int kPriceShare = 3; // the price block takes at most a third of the row

// Paints a currency row directly in an item view, without a widget per row. It expects the
// Currency under Qt::UserRole, which ChooseCurrencyListSheet::rowData() supplies.
class CurrencyRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const Currency c = index.data(Qt::UserRole).value<Currency>();
        // The view uses one painter for many rows, so changes made here must not leak into the
        // next one.
        p->save();
        currency_paint::paintRow(*p, opt.rect.adjusted(metrics::space::l, 0, -metrics::space::l, 0), c, std::nullopt,
                                 opt.rect.right() - metrics::space::l);
        rowpaint::divider(*p, QRectF(opt.rect).adjusted(metrics::space::l, 0, -metrics::space::l, 0));
        if (opt.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, QRectF(opt.rect), metrics::radius::s);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The same size as CurrencySimpleItemWidget, so rows have equal height whichever way they
        // are drawn.
        return {metrics::size::minSheetWidth, metrics::size::rowTwoLine + metrics::space::s};
    }
};
} // namespace currency_views

using namespace currency_views;

// ---- the choose button ----

CurrencyChooseWidget::CurrencyChooseWidget(QString code, std::function<void()> onChange, bool enabled, QWidget* parent)
    : PressableWidget(parent), _code(std::move(code)) {
    setObjectName(QStringLiteral("currencyChoose"));
    setAccessibleName(S::of().a11_switch_currency());
    setToolTip(S::of().a11_switch_currency());
    setEnabled(enabled);
    setPressable(enabled);
    setRing({.radius = double(metrics::radius::s)});
    // The handler is copied into the connection and may be empty, in which case a click does
    // nothing.
    connect(this, &QAbstractButton::clicked, this, [onChange] {
        if (onChange) onChange();
    });
}

void CurrencyChooseWidget::setCode(const QString& code) {
    _code = code;
    // The preferred width depends on the code, so the layout has to be told as well as the
    // painting.
    updateGeometry();
    update();
}

QSize CurrencyChooseWidget::sizeHint() const {
    // Room for the text, the arrow area and a small space on both sides. paintEvent() takes one
    // space at the left and the icon width at the right, which leaves the text its own width plus
    // one space.
    return {textWidth(textformat::body, _code) + metrics::size::icon + 2 * metrics::space::s,
            QFontMetrics(fontOf(textformat::body)).height() + 2 * metrics::space::xs};
}

void CurrencyChooseWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    QPainterPath path;
    // The half-pixel inset keeps the smoothed edge of the rounded shape inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::s, metrics::radius::s);
    p.fillPath(path, t.canvasColor);
    const TextFormat f = isEnabled() ? textformat::body : textformat::body.in(TextColor::Disabled);
    const QRect textRect = rect().adjusted(metrics::space::s, 0, -metrics::size::icon, 0);
    paintText(p, textRect, _code, f);
    // The arrow: a small chevron at the right.
    const QColor c = colorOf(f);
    p.setPen(QPen(c, 1.5));
    // The arrow is centred in the icon-wide strip that the text rectangle leaves free.
    const double cx = width() - metrics::size::icon / 2.0, cy = height() / 2.0, s = metrics::space::xs;
    // Two strokes meet at the tip right of the centre. With s = 4 the first runs from 2 left and 4
    // above to 2 right at centre height, and the second mirrors it downwards.
    p.drawLine(QPointF(cx - s / 2, cy - s), QPointF(cx + s / 2, cy));
    p.drawLine(QPointF(cx + s / 2, cy), QPointF(cx - s / 2, cy + s));
    paintFocusRing(p);
}

// ---- painting ----

namespace currency_paint {

// For example "USD($)".
QString codeLine(const Currency& c) { return c.symbol + QStringLiteral("(") + c.sign + QStringLiteral(")"); }

// A fixed six decimals keep small prices readable and rows comparable: 7.2 becomes "≈7.200000".
QString priceText(double price) { return QStringLiteral("≈") + QString::number(price, 'f', 6); }

// Names the unit of the price above it, such as "1.0 USD/CNY" when the base currency is CNY.
QString unitLine(const QString& code) {
    return QStringLiteral("1.0 ") + code + QStringLiteral("/") + UserApiConfigs::getBaseCurrency();
}

// Fills the row from both ends: the logo from the left, the price block ending at priceRight, and
// the name with its code line in what remains. Without a price the block has no width and the text
// may run almost to priceRight.
void paintRow(QPainter& p, const QRect& rect, const Currency& c, std::optional<double> price, int priceRight) {
    int left = rect.left();
    if (c.logo && !c.logo->isEmpty()) {
        const int w = kLogoNarrow;
        // A 3:2 logo: 42 wide gives a height of 28.
        const int h = w * 2 / 3;
        const QRect logo(left, rect.center().y() - h / 2, w, h);
        const QImage img = NetworkImageCache::instance().peek(ImageRequest(*c.logo, logo.size()));
        // When no image is available the logo's space stays reserved, so the text stands in the
        // same place with or without it.
        if (!img.isNull()) p.drawImage(logo, img);
        left = logo.right() + metrics::space::m;
    }
    int priceWidth = 0;
    if (price) {
        const QString top = priceText(*price);
        const QString bottom = unitLine(c.symbol);
        // As wide as the longer of the two lines, measured in the formats they are painted with,
        // but capped: a row 360 wide gives the price at most 120, so the name keeps its room.
        priceWidth = std::min(rect.width() / kPriceShare, std::max(textWidth(textformat::body.bold(), top),
                                                                   textWidth(textformat::caption, bottom)));
        const QRect block(priceRight - priceWidth, rect.top(), priceWidth, rect.height());
        const int lineH = QFontMetrics(fontOf(textformat::body)).height();
        // The two lines meet at the vertical centre of the row. Both use the body line height,
        // although the lower one is painted in the smaller caption format.
        const QRect topRect(block.left(), block.center().y() - lineH, block.width(), lineH);
        const QRect bottomRect(block.left(), block.center().y(), block.width(), lineH);
        paintText(p, topRect, top, textformat::body.bold());
        paintText(p, bottomRect, bottom, textformat::caption);
    }
    // On a very narrow row the subtraction can go below zero; the limit keeps the rectangle's
    // width valid.
    const QRect text(left, rect.top(), std::max(0, priceRight - priceWidth - metrics::space::m - left), rect.height());
    rowpaint::titleSubtitle(p, text, c.name, codeLine(c));
}

} // namespace currency_paint

// ---- simple row ----

CurrencySimpleItemWidget::CurrencySimpleItemWidget(Currency c, std::function<void()> onTap, std::optional<double> price,
                                                   QWidget* parent)
    : PressableWidget(parent), _c(std::move(c)), _onTap(std::move(onTap)), _price(price) {
    setObjectName(QStringLiteral("currencySimpleItem"));
    // The text is only painted, with no child labels, so the name has to carry it for assistive
    // tools.
    setAccessibleName(_c.name + QStringLiteral(" ") + _c.symbol);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setRing({.radius = double(metrics::radius::s)});
    // An empty handler is allowed; ChooseCurrencyListSheet::buildItem() passes one.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) _onTap();
    });
}

QSize CurrencySimpleItemWidget::sizeHint() const {
    return {metrics::size::minSheetWidth, metrics::size::rowTwoLine + metrics::space::s};
}

void CurrencySimpleItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect r = rect().adjusted(metrics::space::l, 0, -metrics::space::l, 0);
    currency_paint::paintRow(p, r, _c, _price, r.right());
    rowpaint::divider(p, QRectF(r));
    paintFocusRing(p);
}

// ---- conversion detail row ----

CurrencyConvertItemWidget::CurrencyConvertItemWidget(QString code, double amount, std::shared_ptr<CurrencyPriceMap> map,
                                                     QWidget* parent)
    : QWidget(parent), _code(std::move(code)), _amount(amount), _map(std::move(map)) {
    setObjectName(QStringLiteral("currencyConvertItem"));
    // Set once from the amount and rates at construction, whereas paintEvent() works the formula
    // out again on each paint.
    setAccessibleName(_code + QStringLiteral(" ") + formulaText());
}

QString CurrencyConvertItemWidget::amountText() const {
    return date_utils::formatMoney(_amount, {.currencySign = CurrencyHelper::getCurrencySign(_code)});
}

QString CurrencyConvertItemWidget::formulaText() const {
    // Gives 0 when the map holds no usable rate, and the formula then shows a product of zero.
    const double price = CurrencyConvertor::getCurrencyPrice(_map.get(), _code);
    QString priceText = QString::number(price, 'g', 12);
    // Whole rates get a decimal part, so 1 reads "1.0". A value in exponent form such as 1e-05 is
    // left alone, as a suffix there would spoil the number.
    if (!priceText.contains(QLatin1Char('.')) && !priceText.contains(QLatin1Char('e')))
        priceText += QStringLiteral(".0");
    const QString base = UserApiConfigs::getBaseCurrency();
    // Amount, rate and rounded result in one line: 10 at 7.2 reads as 10 * 7.2 ≈ 72, with each
    // amount carrying its own currency sign.
    return amountText() + QStringLiteral(" * ") + priceText + QStringLiteral(" ≈ ") +
           date_utils::formatMoney(Decimal::multiple(_amount, price),
                                   {.currencySign = CurrencyHelper::getCurrencySign(base)});
}

QSize CurrencyConvertItemWidget::sizeHint() const {
    return {metrics::size::minSheetWidth, metrics::size::rowTwoLine + metrics::space::m};
}

void CurrencyConvertItemWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(metrics::space::m, metrics::space::s, -metrics::space::m, -metrics::space::s);
    const int half = r.height() / 2;
    // The code takes the left third over the full height, while amount and formula share the rest,
    // one above the other.
    paintText(p, QRect(r.left(), r.top(), r.width() / 3, r.height()), _code, textformat::body.bold());
    // The width is taken by subtraction so that integer division loses no pixel: 100 splits into
    // 33 and 67.
    const QRect right(r.left() + r.width() / 3, r.top(), r.width() - r.width() / 3, half);
    paintText(p, right, amountText(), textformat::body, Qt::AlignRight | Qt::AlignVCenter);
    paintText(p, right.translated(0, half), formulaText(), textformat::caption, Qt::AlignRight | Qt::AlignVCenter);
    rowpaint::divider(p, QRectF(rect()));
}

// ---- sheets ----

SelectedCurrencyListSheet::SelectedCurrencyListSheet(std::function<void(const Currency&)> onSelect, QString title,
                                                     QWidget* parent)
    : AbsListSheetState<Currency>(
          {.onSelect = [onSelect](const Currency& c, int) { onSelect(c); }, .title = title, .shrinkWrap = true},
          parent),
      _presenter(std::make_unique<CurrencyManagePresenterImpl>()) {
    setObjectName(QStringLiteral("selectedCurrencySheet"));
    // The prices in the rows are relative to the base currency, so a change of it makes each of
    // them stale and the rows are built again.
    _base = watchState(this, base_currency::current(), [this] { rebuild(); });
}

SelectedCurrencyListSheet::~SelectedCurrencyListSheet() = default;

void SelectedCurrencyListSheet::open(const QWidget* context, const QString& title,
                                     std::function<void(const Currency&)> onSelect) {
    // The row callback needs the route number, but openSheet() returns it only after it has been
    // given the builder. The shared integer bridges this: the callback holds it and reads the
    // number when a row is tapped.
    auto route = std::make_shared<int>(0);
    // The opening widget may be gone by the time a currency is picked. Closing is then skipped,
    // but the choice is still reported.
    QPointer<QWidget> ctx(const_cast<QWidget*>(context));
    *route = openSheet(context, [=] {
        return new SelectedCurrencyListSheet(
            [ctx, route, onSelect](const Currency& c) {
                if (ctx)
                    if (auto* nav = Navigator::of(ctx)) nav->closeRoute(*route);
                // Reported after the close request, so whatever the caller opens next does not
                // come up before this sheet has been told to go. The function is called without a
                // test and must not be empty.
                onSelect(c);
            },
            title);
    });
}

std::optional<BaseState::Handlers> SelectedCurrencyListSheet::initEventBus() {
    // Changing the selection elsewhere reloads the open sheet. The handler is an ordinary
    // function, so the loading coroutine is detached rather than awaited.
    return Handlers().on(events::currencySelectChange,
                         [this] { detach(loadData(), QStringLiteral("currency sheet")); });
}

QCoro::Task<std::optional<QList<Currency>>> SelectedCurrencyListSheet::loadFromDB() {
    co_return _presenter->listSelected();
}

QCoro::Task<bool> SelectedCurrencyListSheet::needRefresh(std::optional<QList<Currency>>) {
    co_return _presenter->needRefresh();
}

QCoro::Task<std::optional<QList<Currency>>> SelectedCurrencyListSheet::loadFromAPI() {
    // The sheet can be closed during the download, and the presenter goes with it; the check after
    // the await prevents its use.
    QPointer<SelectedCurrencyListSheet> self(this);
    co_await CurrencyManagePresenterImpl::loadFromAPI();
    if (!self) co_return std::nullopt;
    // The downloaded list itself is not used. This sheet shows only the selected currencies, so
    // they are read again through the presenter.
    co_return self->_presenter->listSelected();
}

QWidget* SelectedCurrencyListSheet::buildItem(const Currency& item, int index) {
    // The price needs the base row as well as the item's own, so the map is made from the whole
    // list. If the base currency is not among the items, the stored price is shown undivided.
    const CurrencyPriceMap map = CurrencyPriceMap::ofRows(items());
    const double price = CurrencyConvertor::getCurrencyPrice(&map, item.symbol);
    return new CurrencySimpleItemWidget(
        item,
        [this, item, index] {
            if (widget().onSelect) widget().onSelect(item, index);
        },
        price);
}

QList<ActionItem> SelectedCurrencyListSheet::buildActions() {
    return {{.text = S::of().common_manage(), .onPressed = [this] { currency_screens::showManager(this); }}};
}

ChooseCurrencyListSheet::ChooseCurrencyListSheet(std::function<void(const Currency&)> onSelect, QString title,
                                                 QWidget* parent)
    : AbsListSheetState<Currency>({.onSelect = [onSelect](const Currency& c, int) { onSelect(c); }, .title = title},
                                  parent),
      _presenter(std::make_unique<CurrencyManagePresenterImpl>()) {
    setObjectName(QStringLiteral("chooseCurrencySheet"));
}

ChooseCurrencyListSheet::~ChooseCurrencyListSheet() = default;

QSize ChooseCurrencyListSheet::sizeHint() const {
    // A long list: as tall as a sheet may be, within what the window leaves.
    const QSize base = AbsListSheetState<Currency>::sizeHint();
    // At least one and a half times the minimum sheet width: a width of 320 would give a height of
    // 480.
    return {base.width(), std::max(base.height(), metrics::size::minSheetWidth * 3 / 2)};
}

void ChooseCurrencyListSheet::open(const QWidget* context, const QString& title,
                                   std::function<void(const Currency&)> onSelect) {
    // As in the other selection sheet, the number is filled in after openSheet() returns and read
    // when a row is chosen.
    auto route = std::make_shared<int>(0);
    QPointer<QWidget> ctx(const_cast<QWidget*>(context));
    *route = openSheet(context, [=] {
        return new ChooseCurrencyListSheet(
            [ctx, route, onSelect](const Currency& c) {
                if (ctx)
                    if (auto* nav = Navigator::of(ctx)) nav->closeRoute(*route);
                // Must be a callable function, since it is not tested here; it runs even when the
                // opening widget no longer exists.
                onSelect(c);
            },
            title);
    });
}

QCoro::Task<std::optional<QList<Currency>>> ChooseCurrencyListSheet::loadFromDB() {
    co_return _presenter->loadFromDB();
}

QCoro::Task<bool> ChooseCurrencyListSheet::needRefresh(std::optional<QList<Currency>>) {
    co_return _presenter->needRefresh();
}

QCoro::Task<std::optional<QList<Currency>>> ChooseCurrencyListSheet::loadFromAPI() {
    // Unlike the selected-currency sheet, this one passes on the downloaded list as it came,
    // because it is not limited to selected currencies.
    co_return co_await CurrencyManagePresenterImpl::loadFromAPI();
}

QWidget* ChooseCurrencyListSheet::buildItem(const Currency& item, int) {
    // No tap handler and no price: choosing is handled by rowClicked(), and the rows show only the
    // name and code.
    return new CurrencySimpleItemWidget(item, {}, std::nullopt);
}

// The sheet is the delegate's parent, so Qt deletes it together with the sheet.
QAbstractItemDelegate* ChooseCurrencyListSheet::buildDelegate() { return new CurrencyRowDelegate(this); }

QVariant ChooseCurrencyListSheet::rowData(int index, int role) const {
    // An index outside the current list gives an empty value instead of reading past the end.
    if (index < 0 || index >= items().size()) return {};
    const Currency& c = items().at(index);
    // The delegate paints from this role; the text roles below provide name and code in plain
    // form.
    if (role == Qt::UserRole) return QVariant::fromValue(c);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return c.name + QStringLiteral(" ") + c.symbol;
    return {};
}

void ChooseCurrencyListSheet::rowClicked(int index) {
    // Checked again because a click may carry an index that the current list does not have.
    if (index < 0 || index >= items().size()) return;
    if (widget().onSelect) widget().onSelect(items().at(index), index);
}

// The map is moved into shared ownership so that the rows use the same rates without copying them,
// and it lives as long as any row still holds it.
CurrencySetDetailSheet::CurrencySetDetailSheet(CurrencySums sums, CurrencyPriceMap map, QString title, QString subTitle,
                                               QWidget* parent)
    : AbsListSheetState<QString>({.title = title, .subTitle = subTitle, .shrinkWrap = true}, parent),
      _sums(std::move(sums)), _map(std::make_shared<CurrencyPriceMap>(std::move(map))) {
    setObjectName(QStringLiteral("currencySetDetailSheet"));
}

void CurrencySetDetailSheet::open(const QWidget* context, CurrencySums sums, CurrencyPriceMap map) {
    // Sums and map are captured by value, so the builder does not depend on the caller's
    // variables.
    openSheet(context, [=] {
        return new CurrencySetDetailSheet(sums, map, S::of().currency_convert_detail_title(),
                                          S::of().currency_update_tips());
    });
}

QCoro::Task<std::optional<QList<QString>>> CurrencySetDetailSheet::loadFromDB() {
    QList<QString> codes;
    // The sheet's items are just the codes, in the order of the sums; buildItem() looks up the
    // amounts.
    for (const auto& [code, amount] : _sums)
        codes << code;
    co_return codes;
}

QWidget* CurrencySetDetailSheet::buildItem(const QString& item, int) {
    double amount = 0;
    // The scan does not stop at a match, so the sums should hold each code once: with a repeated
    // code the last amount is the one shown.
    for (const auto& [code, v] : _sums)
        if (code == item) amount = v;
    return new CurrencyConvertItemWidget(item, amount, _map);
}

QList<ActionItem> CurrencySetDetailSheet::buildActions() {
    return {{.text = S::of().currency_price(), .onPressed = [this] { currency_screens::showManager(this); }}};
}

namespace currency_screens {
void showManager(const QWidget* context) {
    // The manager is reached through a registered function, and nothing happens while none is set.
    if (pickerDoors().currencyManager) pickerDoors().currencyManager(context);
}
} // namespace currency_screens
