#include "ui/widget/list/plain_row_delegate.h"

#include "bean/billlist/bill_list_model.h"
#include "ui/base/base.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace plain_row_delegate_impl {

void drawText(QPainter* p, const QRect& r, const QString& text, const TextStyle& style, Qt::Alignment align) {
    p->setFont(style.font());
    p->setPen(style.color);
    const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p->drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// A rectangle whose top or bottom corners (or both) are rounded.
QPainterPath card(const QRectF& r, bool roundTop, bool roundBottom, double radius) {
    QPainterPath path;
    const double t = roundTop ? radius : 0, b = roundBottom ? radius : 0;
    path.moveTo(r.left(), r.top() + t);
    if (t > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * t, 2 * t), 180, -90);
    path.lineTo(r.right() - t, r.top());
    if (t > 0) path.arcTo(QRectF(r.right() - 2 * t, r.top(), 2 * t, 2 * t), 90, -90);
    path.lineTo(r.right(), r.bottom() - b);
    if (b > 0) path.arcTo(QRectF(r.right() - 2 * b, r.bottom() - 2 * b, 2 * b, 2 * b), 0, -90);
    path.lineTo(r.left() + b, r.bottom());
    if (b > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * b, 2 * b, 2 * b), 270, -90);
    path.closeSubpath();
    return path;
}

// The width a text takes in a font, rounded up, with room for the painter's own rounding.
int textWidth(QPainter* p, const QFont& font, const QString& text) {
    p->setFont(font);
    return int(std::ceil(QFontMetricsF(p->font(), p->device()).horizontalAdvance(text))) + 2;
}

} // namespace plain_row_delegate_impl

using namespace plain_row_delegate_impl;

QSize PlainRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), metrics::size::row};
}

void PlainRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& t = AppTheme::current();
    p->save();
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, t.selectionColor.lighter(180));
    const QRect r = option.rect.adjusted(metrics::space::l, 0, -metrics::space::l, 0);
    drawText(p, r, index.data(Qt::DisplayRole).toString(), t.bodyMedium.with(std::nullopt, metrics::font::body),
             Qt::AlignLeft);
    p->restore();
}

QSize BillListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(BillListModel::KindRole).toInt() == BillListModel::GroupHeader;
    return {option.rect.width(), header ? metrics::size::groupHeader + metrics::space::s : metrics::size::row};
}

void BillListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& t = AppTheme::current();
    const bool header = index.data(BillListModel::KindRole).toInt() == BillListModel::GroupHeader;
    const bool last = index.data(BillListModel::LastInGroupRole).toBool();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QRect box = option.rect.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    if (header) box.setTop(box.top() + metrics::space::s); // room between groups
    p->fillPath(card(box, header, last, metrics::radius::m), t.cardColor);
    const QRect text = box.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    const QString amount = index.data(BillListModel::AmountRole).toString();
    if (header) {
        const TextStyle caption = t.bodySmall;
        const int totalWidth = std::min(textWidth(p, caption.font(), amount), text.width() / 2);
        drawText(p, text.adjusted(0, 0, -totalWidth - metrics::space::s, 0), index.data().toString(), caption,
                 Qt::AlignLeft);
        drawText(p, text.adjusted(text.width() - totalWidth, 0, 0, 0), amount, caption, Qt::AlignRight);
    } else {
        const int type = index.data(BillListModel::BillTypeRole).toInt();
        const TextStyle amountStyle{getBillColor(option.widget, type, {.isDark = t.isDark()}), metrics::font::body,
                                    500};
        const int amountWidth = std::min(textWidth(p, amountStyle.font(), amount), text.width() / 2);
        drawText(p, text.adjusted(0, 0, -amountWidth - metrics::space::s, 0), index.data().toString(),
                 t.bodyMedium.with(std::nullopt, metrics::font::body), Qt::AlignLeft);
        drawText(p, text.adjusted(text.width() - amountWidth, 0, 0, 0), amount, amountStyle, Qt::AlignRight);
        if (!last) {
            p->setPen(QPen(t.dividerColor, t.dividerThickness));
            p->drawLine(QPointF(text.left(), box.bottom() + 0.5), QPointF(text.right(), box.bottom() + 0.5));
        }
    }
    p->restore();
}
