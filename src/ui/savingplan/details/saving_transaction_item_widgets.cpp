/*
 * Draws the two press targets that stand for a plan's deposits, a compact two-line cell for a grid
 * and a wider row for a list. Both constructors turn the entry into ready strings once, so
 * painting only lays out and colours them. The size hints and the paint code take line heights
 * from the same cached helper, so the height asked of the layout matches what is drawn. Whether
 * the entry has a record decides the mark, and a click runs the callback given at construction.
 */
#include "ui/savingplan/details/saving_transaction_item_widgets.h"

#include "core/api_configs.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace saving_transaction_item_widgets_impl {

constexpr double kCellRecordedShade = 0.12;
constexpr double kCellRecordedDate = 0.75;
constexpr int kCellCheckSize = 16;
constexpr int kCellMinWidth = 72;

// The day is taken in the machine's local time zone: 0 seconds reads as the first of January 1970
// in UTC, but as the day before in zones west of it.
QString cellDayOf(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd")); }

// Line heights by text size; the cells of a long grid ask them hundreds of times.
int cellLineHeight(const TextFormat& f) {
    // Kept for the whole run and keyed by the font's full description, so another size or weight
    // gets its own height. There is no lock, so calls must stay on the GUI thread.
    static QHash<QString, int> heights;
    const QFont font = fontOf(f);
    const QString key = font.key();
    auto it = heights.constFind(key);
    if (it != heights.constEnd()) return *it;
    const int h = QFontMetrics(font).height();
    heights.insert(key, h);
    return h;
}

} // namespace saving_transaction_item_widgets_impl

using namespace saving_transaction_item_widgets_impl;

SavingTransactionGridItemWidget::SavingTransactionGridItemWidget(const SavingTransaction& entry, const QColor& color,
                                                                 std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), _entry(entry), _color(color), _amount(date_utils::formatMoney(entry.amount)),
      _date(cellDayOf(entry.time)) {
    setObjectName(QStringLiteral("savingGridCell"));
    setRing({.radius = double(metrics::radius::m)});
    setAccessibleName(_amount + QLatin1Char(' ') + _date);
    // The callback moves into the connection and lives as long as the cell does; an empty one
    // makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
        if (tap) tap();
    });
}

QSize SavingTransactionGridItemWidget::sizeHint() const { return {kCellMinWidth * 2, minimumSizeHint().height()}; }

// One bold line, one small line, the gap between them and a padding above and below. paintContent
// centres the same block, so at exactly this height its top offset comes out as one padding.
QSize SavingTransactionGridItemWidget::minimumSizeHint() const {
    return {kCellMinWidth, cellLineHeight(textformat::body.bold()) + cellLineHeight(textformat::bodySmall) +
                               metrics::space::hair + 2 * metrics::space::s};
}

void SavingTransactionGridItemWidget::paintContent(QPainter& p) {
    const double r = metrics::radius::m;
    const bool recorded = _entry.hasRecord();
    QColor bg = _color;
    bg.setAlphaF(kCellRecordedShade);
    // A planned entry passes no colour and leaves the background to rowpaint::card; a recorded one
    // gets a faint tint of the plan colour.
    rowpaint::card(p, QRectF(rect()), {r, r, r, r}, recorded ? std::optional<QColor>(bg) : std::nullopt);
    const TextFormat amountF = textformat::body.bold();
    const int ah = cellLineHeight(amountF);
    const int dh = cellLineHeight(textformat::bodySmall);
    // Centres both lines as one block: a height of 60 with lines of 20 and 16 and a gap of 2
    // starts at 11.
    const int top = (height() - ah - dh - metrics::space::hair) / 2;
    const QRect inner = rect().adjusted(metrics::space::xs, 0, -metrics::space::xs, 0);
    const QRect amountRect(inner.left(), top, inner.width(), ah);
    const QRect dateRect(inner.left(), top + ah + metrics::space::hair, inner.width(), dh);
    if (recorded) {
        QColor date = _color;
        date.setAlphaF(kCellRecordedDate);
        paintAmountText(p, amountRect, _amount, amountF, _color, Qt::AlignCenter);
        paintTextInColor(p, dateRect, _date, textformat::bodySmall, date, Qt::AlignCenter);
        IconSet::paint(
            p,
            QRectF(width() - kCellCheckSize - metrics::space::xs, metrics::space::xs, kCellCheckSize, kCellCheckSize),
            QStringLiteral("check_circle"), _color);
    } else {
        paintAmountText(p, amountRect, _amount, amountF, colorOf(textformat::body), Qt::AlignCenter);
        paintText(p, dateRect, _date, textformat::bodySmall, Qt::AlignCenter);
    }
    // Comes last, so whatever the base class paints lands over the card and its text.
    PressableWidget::paintContent(p);
}

SavingTransactionListItemWidget::SavingTransactionListItemWidget(const SavingPlan& plan, const SavingTransaction& entry,
                                                                 std::function<void()> onTap, QWidget* parent)
    : PressableWidget(parent), _entry(entry) {
    setObjectName(QStringLiteral("savingListRow"));
    setRing({.radius = double(metrics::radius::m)});
    // Works on a copy, which keeps the caller's plan untouched by getPlanColor.
    SavingPlan copy = plan;
    _color = copy.getPlanColor();
    const QString sign =
        UserApiConfigs::isMultiCurrencyOpen() ? CurrencyHelper::getCurrencySign(plan.currency) : QString();
    _amount = date_utils::formatMoney(entry.amount, {.currencySign = sign});
    _subtitle = cellDayOf(entry.time);
    // The remark follows the date after two spaces; a null or empty one leaves the date alone.
    if (entry.remark && !entry.remark->isEmpty()) _subtitle += QStringLiteral("  ") + *entry.remark;
    setAccessibleName(_amount + QLatin1Char(' ') + _subtitle);
    // Holds the row at its hinted height, so spare room in a column does not stretch it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(onTap)] {
        if (tap) tap();
    });
}

QSize SavingTransactionListItemWidget::sizeHint() const {
    return {kCellMinWidth * 3, cellLineHeight(textformat::body.bold()) + cellLineHeight(textformat::bodySmall) +
                                   metrics::space::hair + 2 * metrics::space::m};
}

void SavingTransactionListItemWidget::paintContent(QPainter& p) {
    const ThemeData& t = AppTheme::current();
    const double r = metrics::radius::m;
    rowpaint::card(p, QRectF(rect()), {r, r, r, r});
    const int pad = metrics::space::l;
    const int check = metrics::size::icon;
    // The right inset covers the edge padding, the mark and a small gap, so long text ends before
    // the mark.
    const QRect text = rect().adjusted(pad, metrics::space::m, -(pad + check + metrics::space::s), -metrics::space::m);
    const int ah = cellLineHeight(textformat::body.bold());
    paintAmountText(p, QRect(text.left(), text.top(), text.width(), ah), _amount, textformat::body.bold(),
                    colorOf(textformat::body));
    paintText(p, QRect(text.left(), text.top() + ah + metrics::space::hair, text.width(), text.height() - ah),
              _subtitle, textformat::bodySmall, Qt::AlignLeft | Qt::AlignTop);
    // Dividing by 2.0 keeps the half pixel: a height of 61 with a mark of 24 gives 18.5, not 18.
    const QRectF mark(width() - pad - check, (height() - check) / 2.0, check, check);
    // A plan without a colour of its own falls back to the theme's secondary colour.
    if (_entry.hasRecord())
        IconSet::paint(p, mark, QStringLiteral("check_circle"), _color.value_or(t.scheme.secondary));
    else
        IconSet::paint(p, mark, QStringLiteral("radio_button_unchecked"), t.hintColor);
    PressableWidget::paintContent(p);
}
