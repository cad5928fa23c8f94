/*
 * Paints a grouped bill list straight from the model's roles, with no widget per row. Each row
 * draws its own slice of the group's card: the header brings the top corners and the last row the
 * bottom ones. sizeHint and paint tell headers from bills by the same role and must agree on the
 * gap above a header.
 */
#include "ui/parts/bill/bill_list_delegate.h"

#include "bean/billlist/bill_list_model.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>

QSize BillListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(BillListModel::KindRole).toInt() == BillListModel::GroupHeader;
    // The gap between groups is part of the header's height; paint takes the same amount off the
    // top of the card.
    return {option.rect.width(), header ? metrics::size::groupHeader + metrics::space::s : metrics::size::row};
}

void BillListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool header = index.data(BillListModel::KindRole).toInt() == BillListModel::GroupHeader;
    const bool last = index.data(BillListModel::LastInGroupRole).toBool();
    QRect box = option.rect.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    if (header) box.setTop(box.top() + metrics::space::s); // room between groups
    rowpaint::card(*p, box, rowpaint::groupCorners(header, last, metrics::radius::m));
    const QRect text = box.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    const QString amount = index.data(BillListModel::AmountRole).toString();
    const QString title = index.data().toString();
    if (header) {
        // The total gets at most half the width: of 300 with 180 wanted it takes 150, and the
        // title keeps the rest less a gap.
        const int totalWidth = std::min(textWidth(textformat::caption, amount), text.width() / 2);
        paintText(*p, text.adjusted(0, 0, -totalWidth - metrics::space::s, 0), title, textformat::caption);
        paintText(*p, text.adjusted(text.width() - totalWidth, 0, 0, 0), amount, textformat::caption, Qt::AlignRight);
        return;
    }
    // Painted before the title, because its width decides where the title has to end.
    const int amountWidth = rowpaint::amount(*p, text, amount, index.data(BillListModel::BillTypeRole).toInt());
    paintText(*p, text.adjusted(0, 0, -amountWidth - metrics::space::s, 0), title, textformat::body);
    if (!last) rowpaint::divider(*p, QRectF(text.left(), box.top(), text.width(), box.height()));
}
