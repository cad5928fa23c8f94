/*
 * Paints the category rows, the report table and the link to all records as rows of one item view.
 * The model flattens a result into visible rows, each pointing by index into the category or time
 * list; the delegate looks up a row's kind to choose its height and its painter. The model must be
 * given a new result through setResult, which replaces the lists, total, sign and rows together.
 * Category painting is a free function fed by a look structure, so it needs no model.
 */
#include "ui/statistics/stat_list_view.h"

#include "bean/category.h"
#include "generated/s.h"
#include "logic/statistics/stat_pie_logic.h"
#include "ui/parts/category/category_views.h"
#include "ui/statistics/stat_rows_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/list/row_painter.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractItemView>

#include <algorithm>

namespace stat_list_view_impl {

using stat_list::RowKind;

constexpr int kIcon = 34;
constexpr int kBar = 4;
constexpr int kTimeHeight = 40;
constexpr int kAllRecordsHeight = 48;
// One title line and, below it, 36 pixels for the column names; paintTimeHeader splits the card in
// the same way.
constexpr int kTimeHeaderHeight = metrics::size::groupHeader + 36;

const TextFormat kShareFormat = textformat::bodySmall.in(TextColor::Main);
const TextFormat kHeaderFormat = textformat::bodySmall.bold();
const TextFormat kReportFormat = textformat::bodySmall;

// The report's columns: the title at 2 parts, income, expense and balance at 3 each.
QList<QRect> columns(const QRect& r) {
    // The parts add up to 11. An inner width of 330 gives a unit of 30, so the columns take 60,
    // 90, 90 and 90 pixels, each less the small gap.
    const int inner = r.width() - 2 * metrics::space::m;
    const double unit = inner / 11.0;
    QList<QRect> out;
    double x = r.left() + metrics::space::m;
    for (int part : {2, 3, 3, 3}) {
        const int w = int(unit * part);
        out << QRect(int(x), r.top(), w - metrics::space::xs, r.height());
        // The position advances by the exact fraction, not by the truncated width, so rounding
        // losses do not add up towards the right.
        x += unit * part;
    }
    return out;
}

QRect cardRect(const QRect& r) { return r.adjusted(rowpaint::kCardInset, 0, -rowpaint::kCardInset, 0); }

} // namespace stat_list_view_impl

using namespace stat_list_view_impl;

namespace stat_row_paint {

// The row is laid out from the right: first the amount, then the comparison badge if there is one,
// and the name with its share gets what is left. The bar runs below them, from the icon to the
// card's inner edge.
void paintCategory(QPainter& p, const QRect& r, const CategoryLook& look, QWidget* repaint) {
    const QRect card = cardRect(r);
    rowpaint::card(p, card, rowpaint::groupCorners(look.first, look.last, metrics::radius::m));
    const CategoryStat& c = look.stat;
    const QRect inner = card.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    // The icon, name and colour below all need the category, so a row without one shows an error
    // text and stops.
    if (!c.category) {
        paintText(p, inner, QStringLiteral("出错了"), textformat::body);
        return;
    }
    const QColor colour = QColor::fromRgba(stat_pie::paletteColor(look.side, look.colorIndex));
    const QRectF iconBox(inner.left(), inner.center().y() - kIcon / 2.0, kIcon, kIcon);
    const QString icon = c.category->icon.value_or(QString());
    const QString name = c.category->name.value_or(QString());
    category_item::IconViewOptions iconLook{
        .size = kIcon, .selected = true, .selectedColor = colour, .withBadge = c.hasSubList()};
    // The picture callback may run after the widget is gone; the guarded pointer then turns it
    // into nothing. It also allows a null widget.
    QPointer<QWidget> viewport = repaint;
    // The picture is requested at the device's pixel ratio, or 1 when the painter has no device,
    // and the callback has the viewport painted again.
    const QImage picture =
        category_item::iconPicture(icon, kIcon, category_item::getCategoryIconColor(true),
                                   p.device() ? p.device()->devicePixelRatioF() : 1.0, viewport.data(), [viewport] {
                                       if (viewport) viewport->update();
                                   });
    category_item::paintCategoryIcon(p, iconBox, name, icon, iconLook, picture);

    const int left = int(iconBox.right()) + metrics::space::m;
    // The text takes about the upper half of the card, leaving the lower part for the bar.
    const QRect text(left, inner.top() + metrics::space::s, inner.right() - left, inner.height() / 2);
    const double value = look.value;
    const QString amount = date_utils::formatMoney(value, {.currencySign = look.sign});
    const int amountWidth = rowpaint::amount(p, text, amount, look.side == 1 ? 1 : 0);
    int right = text.right() - amountWidth - metrics::space::s;
    if (const std::optional<double> previous = look.previous) {
        // A badge needs both an earlier value and a result from the comparison; otherwise the name
        // keeps the full width up to the amount.
        if (const auto badge = stat_rows::compareBadge(look.side, value, *previous, look.sign)) {
            const QColor tint = rowpaint::amountColor(badge->colourType);
            const TextFormat f = textformat::caption;
            // The width is the text plus room for the arrow, which is drawn in the icon-wide strip
            // on the left.
            const int w = textWidth(f, badge->text) + metrics::size::icon + metrics::space::xs;
            const QRect box(right - w, text.center().y() - 10, w, 20);
            // The transparency goes on a copy, because the arrow and the text still need the full
            // tint.
            QColor wash = tint;
            wash.setAlphaF(0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(wash);
            p.drawRoundedRect(box, metrics::radius::s, metrics::radius::s);
            QPainterPath arrow;
            const QPointF mid(box.left() + metrics::size::icon / 2.0, box.center().y() + 0.5);
            const double a = 4;
            // Painter y grows downwards, so a rise starts 2 pixels below the middle, peaks 2 above
            // it and comes back: an upward arrow 8 wide and 4 high. A fall is the mirror image.
            if (badge->rose) {
                arrow.moveTo(mid.x() - a, mid.y() + a / 2);
                arrow.lineTo(mid.x(), mid.y() - a / 2);
                arrow.lineTo(mid.x() + a, mid.y() + a / 2);
            } else {
                arrow.moveTo(mid.x() - a, mid.y() - a / 2);
                arrow.lineTo(mid.x(), mid.y() + a / 2);
                arrow.lineTo(mid.x() + a, mid.y() - a / 2);
            }
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(tint, 1.5));
            p.drawPath(arrow);
            paintTextInColor(p, box.adjusted(metrics::size::icon, 0, 0, 0), badge->text, f, tint);
            right = box.left() - metrics::space::s;
        }
    }
    const double share = stat_rows::share(value, look.total);
    // A long amount and a badge can use up the row; the width then stops at 0 instead of going
    // negative.
    paintText(p, QRect(text.left(), text.top(), std::max(0, right - text.left()), text.height()),
              name + stat_rows::shareText(share), kShareFormat);

    const QRectF track(left, text.bottom() + metrics::space::s, inner.right() - left, kBar);
    // The track is the same colour at 15 percent, so the filled part drawn over it stands out in
    // any palette colour.
    QColor hint = colour;
    hint.setAlphaF(0.15);
    p.setPen(Qt::NoPen);
    p.setBrush(hint);
    p.drawRoundedRect(track, kBar / 2.0, kBar / 2.0);
    p.setBrush(colour);
    // The clamp keeps the bar inside its track: on a track of 200 pixels a fraction of 0.25 fills
    // 50, and 1.2 fills 200.
    p.drawRoundedRect(
        QRectF(track.left(), track.top(), track.width() * std::clamp(stat_rows::barFraction(share), 0.0, 1.0), kBar),
        kBar / 2.0, kBar / 2.0);
    if (look.focused) rowpaint::focusRing(p, QRectF(card), metrics::radius::m);
}

} // namespace stat_row_paint

// Categories and times keep their places from the result, and the rows store those places. That is
// why positions must be built from the same result and side as the ones passed here.
void StatRowsModel::setResult(const TimeRangeStatistics& result, int side, const QList<stat_list::Position>& positions,
                              const std::optional<QString>& currency) {
    // The reset encloses all the changes, so attached views drop their old indexes and do not read
    // half-replaced lists.
    beginResetModel();
    _side = side;
    _categories = stat_list::categoryRows(result, side);
    _times = result.timeGroupStats ? *result.timeGroupStats : QList<std::shared_ptr<TimeGroupStat>>();
    _total = side == 1 ? result.getTotalIncome() : result.getTotalSpend();
    _sign = CurrencyHelper::getCurrencySign(currency);
    _titles = stat_list::timeHeaderTitles(result);
    // One entry is added per category, an empty one when nothing matches, so the same index serves
    // both lists.
    _previous.clear();
    for (const CategoryStat& c : _categories)
        _previous << stat_list::previousValue(result, side, c);
    _rows.clear();
    // Model rows are not list positions. With 3 categories, 2 time rows and some bills, the 13
    // positions shrink to 7 rows: 0 to 2 categories, 3 the table header, 4 and 5 times, 6 the
    // link.
    for (const stat_list::Position& p : positions) {
        if (!p.shown) continue;
        switch (p.kind) {
        // The last flag marks the row that closes its card: index 2 of 3 categories, for example.
        case RowKind::Category: _rows.append({p.kind, p.index, p.index == int(_categories.size()) - 1}); break;
        case RowKind::Time: _rows.append({p.kind, p.index, p.index == int(_times.size()) - 1}); break;
        case RowKind::TimeHeader:
        case RowKind::AllRecords: _rows.append({p.kind}); break;
        default: break; // the header cards and the footer are widgets
        }
    }
    endResetModel();
}

// The list is flat, so a valid parent has no children.
int StatRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_rows.size()); }

// The delegate paints from the model's typed values; this text gives the same content in words for
// the display and accessibility roles.
QString StatRowsModel::textOf(int i) const {
    const Row& r = _rows.at(i);
    switch (r.kind) {
    case RowKind::Category: {
        const CategoryStat& c = _categories.at(r.index);
        // This uses the same error text as the painted row, and returns before the title is asked
        // for.
        if (!c.category) return QStringLiteral("出错了");
        const double value = c.getValue();
        return c.title() + stat_rows::shareText(stat_rows::share(value, _total)) + QLatin1Char(' ') +
               date_utils::formatMoney(value, {.currencySign = _sign});
    }
    case RowKind::TimeHeader: return _titles.table;
    case RowKind::Time: {
        const TimeGroupStat& t = *_times.at(r.index);
        const S& s = S::of();
        // The amounts carry their column names, since a listener does not hear the table header
        // along with the row.
        return QStringList{stat_list::timeRowTitle(t),
                           s.income() + QLatin1Char(' ') + stat_rows::reportValue(t.statSet.totalIncome(), _sign),
                           s.spend() + QLatin1Char(' ') + stat_rows::reportValue(t.statSet.totalSpend(), _sign),
                           s.balance() + QLatin1Char(' ') + stat_rows::balanceText(t.statSet.jieYu(), _sign)}
            .join(QStringLiteral(", "));
    }
    case RowKind::AllRecords: return S::of().see_all_bill_records();
    default: return {};
    }
}

QVariant StatRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return textOf(index.row());
    return {};
}

StatRowDelegate::StatRowDelegate(const StatRowsModel* model, QObject* parent)
    : QStyledItemDelegate(parent), _model(model) {}

int StatRowDelegate::heightOf(stat_list::RowKind kind) {
    switch (kind) {
    case RowKind::Category: return stat_row_paint::kCategoryHeight;
    case RowKind::TimeHeader: return kTimeHeaderHeight;
    case RowKind::Time: return kTimeHeight;
    case RowKind::AllRecords: return kAllRecordsHeight;
    // The remaining kinds never get into the model's rows, so 0 is only a fallback.
    default: return 0;
    }
}

QSize StatRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // An index can be older than the last reset, so the row is checked before it is looked up;
    // paint does the same.
    if (!index.isValid() || index.row() >= _model->rowCount()) return {};
    // The height depends on the kind alone, which keeps it independent of text and width.
    return {option.rect.width(), heightOf(_model->row(index.row()).kind)};
}

void StatRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= _model->rowCount()) return;
    // The row painters change pen, brush and font. Restoring the state afterwards keeps those
    // changes out of the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool focused = option.state & QStyle::State_HasFocus;
    const StatRowsModel::Row& row = _model->row(index.row());
    switch (row.kind) {
    case RowKind::Category: paintCategory(*p, option.rect, index.row(), focused); break;
    case RowKind::TimeHeader: paintTimeHeader(*p, option.rect); break;
    case RowKind::Time: paintTime(*p, option.rect, index.row(), focused); break;
    case RowKind::AllRecords: paintAllRecords(*p, option.rect, focused); break;
    default: break;
    }
    p->restore();
}

// The row's place among the categories also picks its palette colour. No row counts as the first,
// not even index 0, because the category pie's position comes directly before it, so the top
// corners are not rounded here.
void StatRowDelegate::paintCategory(QPainter& p, const QRect& r, int i, bool focused) const {
    const StatRowsModel::Row& row = _model->row(i);
    stat_row_paint::paintCategory(p, r,
                                  {.stat = _model->category(row.index),
                                   .side = _model->side(),
                                   .colorIndex = row.index,
                                   .value = _model->category(row.index).getValue(),
                                   .total = _model->sideTotal(),
                                   .previous = _model->previous(row.index),
                                   .sign = _model->sign(),
                                   .first = false,
                                   .last = row.last,
                                   .focused = focused},
                                  _viewport);
}

void StatRowDelegate::paintTimeHeader(QPainter& p, const QRect& r) const {
    const QRect card = cardRect(r);
    // Only the top is rounded: the time rows below continue this card, and the last of them rounds
    // the bottom.
    rowpaint::card(p, card, rowpaint::groupCorners(true, false, metrics::radius::m));
    const QRect title(card.left() + metrics::space::m, card.top(), card.width() - 2 * metrics::space::m,
                      metrics::size::groupHeader);
    paintText(p, title, _model->headerTitles().table, textformat::title.bold());
    // QRect's bottom is its top plus height minus 1, so the next free line is one further down.
    // With the full header height this leaves exactly 36 pixels for the names.
    const QRect head(card.left(), title.bottom() + 1, card.width(), card.bottom() - title.bottom());
    rowpaint::divider(p, QRectF(head.left(), head.top() - 1, head.width(), 1));
    const S& s = S::of();
    const QStringList names{_model->headerTitles().firstColumn, s.income(), s.spend(), s.balance()};
    // The head is as wide as the card, so these columns line up with the ones paintTime takes from
    // its own card.
    const QList<QRect> cols = columns(head);
    // The names are read by column index, so their number must match the four columns.
    for (int i = 0; i < cols.size(); ++i)
        paintText(p, cols[i], names[i], kHeaderFormat, Qt::AlignRight | Qt::AlignVCenter);
    rowpaint::divider(p, QRectF(head));
}

void StatRowDelegate::paintTime(QPainter& p, const QRect& r, int i, bool focused) const {
    const StatRowsModel::Row& row = _model->row(i);
    const QRect card = cardRect(r);
    rowpaint::card(p, card, rowpaint::groupCorners(false, row.last, metrics::radius::m));
    const TimeGroupStat& t = _model->time(row.index);
    const QList<QRect> cols = columns(card);
    const QString& sign = _model->sign();
    const double balance = t.statSet.jieYu();
    paintText(p, cols[0], stat_list::timeRowTitle(t), kReportFormat, Qt::AlignRight | Qt::AlignVCenter);
    paintText(p, cols[1], stat_rows::reportValue(t.statSet.totalIncome(), sign), kReportFormat,
              Qt::AlignRight | Qt::AlignVCenter);
    paintText(p, cols[2], stat_rows::reportValue(t.statSet.totalSpend(), sign), kReportFormat,
              Qt::AlignRight | Qt::AlignVCenter);
    // The balance alone is coloured by its value; income and expense keep the report's plain text
    // colour.
    paintTextInColor(p, cols[3], stat_rows::balanceText(balance, sign), kReportFormat,
                     rowpaint::amountColor(stat_rows::balanceColourType(balance)), Qt::AlignRight | Qt::AlignVCenter);
    // The divider separates neighbouring rows, so the row that ends the card goes without one.
    if (!row.last) rowpaint::divider(p, QRectF(card));
    // The ring follows the card's shape: rounded on the closing row, square on those above it.
    if (focused) rowpaint::focusRing(p, QRectF(card), row.last ? metrics::radius::m : 0);
}

void StatRowDelegate::paintAllRecords(QPainter& p, const QRect& r, bool focused) const {
    const QString text = S::of().see_all_bill_records();
    const TextFormat f = textformat::caption.in(TextColor::Subtitle);
    QFont font = fontOf(f);
    font.setUnderline(true);
    p.setFont(font);
    // The format supplies only the font here; the colour comes from the theme's accent.
    p.setPen(AppTheme::current().scheme.secondary);
    const QFontMetrics fm(font);
    // The box fits the text, not the row: a text 100 pixels wide starts 50 left of the centre,
    // with a small margin on both sides. The focus ring uses this box too, so it surrounds the
    // link only.
    const QRect box(r.center().x() - fm.horizontalAdvance(text) / 2 - metrics::space::s, r.top() + metrics::space::s,
                    fm.horizontalAdvance(text) + 2 * metrics::space::s, r.height() - 2 * metrics::space::s);
    p.drawText(box, Qt::AlignCenter, text);
    if (focused) rowpaint::focusRing(p, QRectF(box), metrics::radius::s);
}
