/*
 * Draws the header card of each bill group and the popup that breaks its flows down. The delegate
 * paints group rows itself and passes bill rows on to BillItemDelegate, reading the group and its
 * collapsed state from the presenter's model at paint time. Header totals and popup lines come
 * from the same presenter functions, so they agree. The popup fixes its lines and size in its
 * constructor, and paintEvent walks those lines with the same heights.
 */
#include "ui/asset/detail/bill_group_in_out_widget.h"

#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "generated/s.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

namespace bill_group_in_out_widget_impl {

// The gap above the card belongs to the row: sizeHint adds it, while paint and flowRect take it
// off the top of the card.
constexpr int kTopGap = 12;
constexpr int kPadV = 12;
constexpr int kPadH = 16;
constexpr int kChevron = 20;
constexpr int kFlowWidth = 170;
// This and the two heights below size the popup and also place its text, so a change applies to
// both.
constexpr int kHeaderHeight = 32;
constexpr int kLineHeight = 24;
constexpr int kDividerHeight = 16;

int lineHeight(const TextFormat& f) { return int(QFontMetrics(fontOf(f)).height()); }

QString money(Money m, const QString& sign) { return date_utils::formatMoney(m.value(), {.currencySign = sign}); }

} // namespace bill_group_in_out_widget_impl

using namespace bill_group_in_out_widget_impl;

// The presenter is used at every paint and must outlive the delegate.
BillGroupInOutDelegate::BillGroupInOutDelegate(const AssetDetailPresenter* p, QObject* parent)
    : BillItemDelegate({.showDate = true, .inAssetList = true}, parent), _p(p) {}

// Measured back from the card's right edge, past the padding, the chevron and a gap. With
// card.right() at 359 the left edge is 359 - 16 - 20 - 170 = 153, less the gap.
QRect BillGroupInOutDelegate::flowRect(const QRect& row) {
    const QRect card = row.adjusted(kCardInset, kTopGap, -kCardInset, 0);
    return QRect(card.right() - kPadH - kChevron - metrics::space::s - kFlowWidth, card.top(), kFlowWidth,
                 card.height());
}

QSize BillGroupInOutDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(BillListModel::KindRole).toInt() != BillListModel::GroupHeader)
        return BillItemDelegate::sizeHint(option, index);
    // The height is the larger of two small lines with a hair gap and two bold lines, plus 12
    // above the card and 12 of padding at each end. It does not depend on whether the group has a
    // date range.
    const int lines = 2 * lineHeight(textformat::bodySmall) + metrics::space::hair;
    return {option.rect.width(), kTopGap + 2 * kPadV + std::max(lines, lineHeight(textformat::body.bold()) * 2)};
}

void BillGroupInOutDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const BillListRow* row = _p->model().rowAt(index.row());
    // A row that is missing or is a bill takes the base painting.
    if (!row || !row->isGroup()) {
        BillItemDelegate::paint(p, option, index);
        return;
    }
    const AbsBillGroup& group = *row->group;
    const bool collapsed = _p->model().list().isGroupCollapsed(group);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(kCardInset, kTopGap, -kCardInset, 0);
    const double r = metrics::radius::m;
    // A collapsed card stands alone with four round corners; an open one is square at the bottom,
    // where its bills follow.
    rowpaint::card(*p, QRectF(card), collapsed ? RoundCorners{r, r, r, r} : RoundCorners{r, r, 0, 0});
    const QRect inner = card.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    const QRect flow = flowRect(option.rect).adjusted(0, kPadV, 0, -kPadV);
    const QRect title(inner.left(), inner.top(), flow.left() - inner.left() - metrics::space::s, inner.height());
    QString range;
    // Only statement-cycle groups carry a date range; for others it stays empty and the title gets
    // the full height.
    if (const auto* credit = dynamic_cast<const BillGroupCredit*>(&group)) range = credit->getDateRange();
    const TextFormat titleFormat = textformat::body.bold();
    if (range.isEmpty()) {
        paintText(*p, title, group.getTitle(), titleFormat);
    } else {
        // The two lines meet at the vertical centre: with the centre at 50 and a height of 18, the
        // title starts at 32 and the range at 50. The flow totals below are split the same way.
        const int h = lineHeight(titleFormat);
        paintText(*p, QRect(title.left(), title.center().y() - h, title.width(), h), group.getTitle(), titleFormat);
        paintText(*p, QRect(title.left(), title.center().y(), title.width(), h), range, textformat::bodySmall);
    }
    const S& s = S::of();
    const QString sign = CurrencyHelper::getAssetSign(true, _p->asset().currency);
    const int h = lineHeight(textformat::bodySmall);
    const QString in = s.inflow() + QStringLiteral(": ") +
                       money(AssetDetailPresenter::sum(AssetDetailPresenter::inflows(group.statSet)), sign);
    const QString out = s.outflow() + QStringLiteral(": ") +
                        money(AssetDetailPresenter::sum(AssetDetailPresenter::outflows(group.statSet)), sign);
    const QColor sub = colorOf(textformat::bodySmall);
    paintAmountText(*p, QRect(flow.left(), flow.center().y() - h, flow.width(), h), in, textformat::bodySmall, sub,
                    Qt::AlignRight | Qt::AlignVCenter);
    paintAmountText(*p, QRect(flow.left(), flow.center().y(), flow.width(), h), out, textformat::bodySmall, sub,
                    Qt::AlignRight | Qt::AlignVCenter);
    const QRectF chevron(inner.right() - kChevron, inner.center().y() - kChevron / 2.0, kChevron, kChevron);
    IconSet::paint(*p, chevron, collapsed ? QStringLiteral("chevron_right") : QStringLiteral("expand_more"), sub);
    if (option.state & QStyle::State_HasFocus) rowpaint::focusRing(*p, QRectF(card), r);
    p->restore();
}

// ---- the breakdown ----

InOutDetailsWidget::InOutDetailsWidget(const StatSet& stat, const QString& sign, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inOutDetails"));
    const QList<AssetFlowLine> in = AssetDetailPresenter::inflows(stat);
    const QList<AssetFlowLine> out = AssetDetailPresenter::outflows(stat);
    // Entry 0 is the title, and a later empty entry stands for a divider; the sizing loop and
    // paintEvent both rely on this.
    _lines << S::of().asset_group_detail_title();
    _dividers = 1;
    for (const AssetFlowLine& l : in)
        _lines << l.label + QStringLiteral(": ") + money(l.amount, sign);
    // The second divider is needed only when there are flows on both sides to separate.
    if (!in.isEmpty() && !out.isEmpty()) {
        _lines << QString();
        ++_dividers;
    }
    for (const AssetFlowLine& l : out)
        _lines << l.label + QStringLiteral(": ") + money(l.amount, sign);
    // Every line is measured in the title's bold font, including the flow lines that are drawn
    // smaller.
    int width = 0;
    for (const QString& l : _lines)
        width = std::max(width, textWidth(textformat::body.bold(), l));
    int height = kHeaderHeight + kDividerHeight;
    // Starts at 1 because the title and its divider are already counted. Two inflows and one
    // outflow give 32 + 16 + 48 + 16 + 24 = 136, before the bottom space.
    for (int i = 1; i < _lines.size(); ++i)
        height += _lines[i].isEmpty() ? kDividerHeight : kLineHeight;
    setFixedSize(width + 2 * kPadH, height + metrics::space::s);
    setAccessibleName(_lines.join(QLatin1Char('\n')));
}

InOutDetailsWidget* InOutDetailsWidget::popup(QWidget* context, const StatSet& stat, const QString& sign,
                                              const QRect& under) {
    auto* w = new InOutDetailsWidget(stat, sign, context);
    // The popup flag makes this a window of its own despite its parent, so move() takes screen
    // coordinates and the rectangle passed in must be in them too.
    w->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    w->setAttribute(Qt::WA_TranslucentBackground);
    // The widget deletes itself on closing, so the returned pointer is good only while the popup
    // is open.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPoint at = under.bottomLeft() + QPoint(1, 8);
    // Lines up the right edges: an anchor ending at 300 and a width of 200 put the popup at 100.
    at.setX(std::max(0, under.right() - w->width()));
    if (const QWidget* top = context->window()) {
        const QRect area = top->geometry();
        // The inner max keeps the upper bound from falling below the lower one when the popup is
        // wider than the window, which std::clamp requires.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - w->width())));
        // Flips above the anchor when the bottom would overrun the window: with an anchor from 660
        // to 700, a height of 136 and a window ending at 800, 708 + 136 is too low, so it moves to
        // 516. It never goes above the window's top.
        if (at.y() + w->height() > area.bottom()) at.setY(std::max(area.top(), under.top() - w->height() - 8));
    }
    w->move(at);
    w->show();
    return w;
}

void InOutDetailsWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = AppTheme::color(ColorRole::ChartTooltip);
    const QColor text = AppTheme::color(ColorRole::ChartTooltipText);
    QPainterPath path;
    // The window background is translucent, so the area outside this rounded path stays clear.
    path.addRoundedRect(QRectF(rect()), metrics::radius::m, metrics::radius::m);
    p.fillPath(path, fill);
    const int w = width() - 2 * kPadH;
    int y = 0;
    paintTextInColor(p, QRect(kPadH, y, w, kHeaderHeight), _lines.value(0), textformat::body.bold(), text);
    y += kHeaderHeight;
    QColor line = text;
    line.setAlphaF(0.1);
    // Draws a thin line halfway down the divider's band and moves y past it: from 32 the line sits
    // at 40 and the next row starts at 48.
    auto divider = [&] {
        p.fillRect(QRectF(kPadH, y + kDividerHeight / 2.0, w, 1), line);
        y += kDividerHeight;
    };
    divider();
    for (int i = 1; i < _lines.size(); ++i) {
        if (_lines[i].isEmpty()) {
            divider();
            continue;
        }
        paintTextInColor(p, QRect(kPadH, y, w, kLineHeight), _lines[i], textformat::bodySmall, text);
        y += kLineHeight;
    }
}
