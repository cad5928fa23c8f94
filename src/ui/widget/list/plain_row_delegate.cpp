#include "ui/widget/list/plain_row_delegate.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QPainter>

namespace plain_row_delegate_impl {

void drawText(QPainter* p, const QRect& r, const QString& text, const TextStyle& style, Qt::Alignment align) {
    p->setFont(style.font());
    p->setPen(style.color);
    const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p->drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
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
