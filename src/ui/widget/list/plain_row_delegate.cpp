/*
 * Draws an item as a single line of text in a row of fixed height, taking its colours from the
 * theme on each paint.
 */
#include "ui/widget/list/plain_row_delegate.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>

QSize PlainRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), metrics::size::row};
}

void PlainRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeData& t = AppTheme::current();
    p->save();
    // The hover fill comes first and spans the whole row, so the inset text lies on top.
    if (option.state & QStyle::State_MouseOver) p->fillRect(option.rect, t.selectionColor.lighter(180));
    const QRect r = option.rect.adjusted(metrics::space::l, 0, -metrics::space::l, 0);
    paintText(*p, r, index.data(Qt::DisplayRole).toString(), textformat::body);
    p->restore();
}
