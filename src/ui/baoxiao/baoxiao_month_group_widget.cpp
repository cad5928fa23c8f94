/*
 * Draws, measures and handles taps on the rows of the reimbursement list. Month headers are done
 * here: contentOf() turns a group's statistics into texts, and paint() lays them out on a card.
 * Bill rows are passed to an inner BillItemDelegate, which asks the shared selection whether a
 * bill is checked. Painting, spoken text and check state all read the logic at the moment of the
 * call, so nothing is cached; a tap goes back to the logic, which changes the state and has the
 * view redrawn.
 */
#include "ui/baoxiao/baoxiao_month_group_widget.h"

#include "bean/billlist/bill_group.h"
#include "bean/billlist/bill_list_model.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/baoxiao/baoxiao_manage_logic.h"
#include "ui/baoxiao/baoxiao_select_notifier.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_item_paint.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"
#include "utils/currency_helper.h"
#include "utils/zv_money_formatter.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>

namespace baoxiao_month_group_widget_impl {
constexpr int kInset = metrics::space::m;
constexpr int kTopGap = metrics::space::m;
constexpr int kBox = metrics::size::icon + metrics::space::s;
constexpr TextFormat kTitle = textformat::body.bold();
constexpr TextFormat kAmount = textformat::body.bold();
} // namespace baoxiao_month_group_widget_impl

using namespace baoxiao_month_group_widget_impl;

namespace BaoxiaoMonthGroupWidget {

// The filter decides the figures. Not shows the count without a total, and the open amount.
// OnlyHas adds the total and shows the reimbursed amount. All adds the total too, but still shows
// the open amount under the "not reimbursed" label.
Content contentOf(const AbsBillGroup& g, bool collapsed, bool checked, BXFilterType type) {
    const S& s = S::of();
    const QString sign = CurrencyHelper::getBaseCurrencySign();
    const StatSet& st = g.statSet;
    Content c;
    c.title = g.getTitle();
    std::optional<QString> total;
    if (type != BXFilterType::Not) total = date_utils::formatMoney(st.totalBaoXiao, {.currencySign = sign});
    c.subtitle = ComposedTexts::reimbMonthCount(st.totalBaoXiaoCount, total);
    const bool reimbursed = type == BXFilterType::OnlyHas;
    c.label = reimbursed ? s.baoxiao_ed() : s.baoxiao_not();
    c.amount = date_utils::formatMoney(reimbursed ? st.hasBaoXiao : st.notBaoXiao, {.currencySign = sign});
    c.collapsed = collapsed;
    c.checked = checked;
    return c;
}

// Covers the gap above the card as well as the card, and cardRect() takes the same kTopGap off
// again. The two must stay in step, or the card gets the wrong height.
int height() { return kTopGap + metrics::size::rowTwoLine + metrics::space::s; }

QRect cardRect(const QRect& row) { return row.adjusted(kInset, kTopGap, -kInset, 0); }

// Centred on the card and not on the row, because the row includes the gap above. With the card's
// centre at y 60 and a box of 32, the box starts at 44. Both paint() and onClick() use this
// rectangle, so the drawn box and the tap area move together.
QRect checkBoxRect(const QRect& row) {
    const QRect card = cardRect(row);
    return {card.left() + metrics::space::s, card.center().y() - kBox / 2, kBox, kBox};
}

void paint(QPainter& p, const QRect& row, const Content& c, bool focused) {
    const ThemeData& t = AppTheme::current();
    const QRect card = cardRect(row);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = metrics::radius::m;
    // An expanded group rounds only one end of its card and gets a divider, so that its bills join
    // on below; a collapsed one stands alone as a closed card.
    rowpaint::card(p, card,
                   c.collapsed ? rowpaint::groupCorners(true, true, r) : rowpaint::groupCorners(true, false, r));
    if (!c.collapsed) rowpaint::divider(p, card);
    const QRect box = checkBoxRect(row);
    bill_item_paint::paintCheckBox(p, box, c.checked);
    const int arrow = metrics::size::icon;
    // The + 1 makes up for QRect::right() being left + width - 1. On a card from 0 to 99, a margin
    // of 16 and an arrow of 24 give a left edge of 60; the arrow ends at 83 and leaves exactly 16
    // pixels free.
    const QRect arrowBox(card.right() - metrics::space::m - arrow + 1, card.center().y() - arrow / 2, arrow, arrow);
    IconSet::paint(p, arrowBox,
                   c.collapsed ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_up"),
                   t.hintColor);
    // From here the line is filled from the right: amount, then label, and the title gets what is
    // left.
    const int right = arrowBox.left() - metrics::space::s;
    const QRect amountLine(box.right() + metrics::space::s, card.top(), right - box.right() - metrics::space::s,
                           card.height());
    const int labelW = textWidth(textformat::caption, c.label);
    // A long amount is capped at half the line so that it can't crowd out the title: on a line of
    // 200 pixels, a text of 130 gets 100.
    const int amountW = std::min(textWidth(kAmount, c.amount), amountLine.width() / 2);
    const QRect amountRect(right - amountW, card.top(), amountW, card.height());
    paintTextInColor(p, amountRect, c.amount, kAmount, rowpaint::amountColor(5), Qt::AlignRight | Qt::AlignVCenter);
    const QRect labelRect(amountRect.left() - metrics::space::xs - labelW, card.top(), labelW, card.height());
    paintText(p, labelRect, c.label, textformat::caption, Qt::AlignRight | Qt::AlignVCenter);
    const QRect text(amountLine.left(), card.top(), labelRect.left() - metrics::space::s - amountLine.left(),
                     card.height());
    rowpaint::titleSubtitle(p, text, c.title, c.subtitle, kTitle, textformat::caption);
    if (focused) rowpaint::focusRing(p, card, r);
    p.restore();
}

} // namespace BaoxiaoMonthGroupWidget

namespace baoxiao_month_group_widget_impl {
const BillListRow* rowAt(BaoxiaoManageLogic* logic, int row) { return logic->model().rowAt(row); }
} // namespace baoxiao_month_group_widget_impl

BaoxiaoListDelegate::BaoxiaoListDelegate(BaoxiaoManageLogic* logic, QObject* parent)
    : QStyledItemDelegate(parent), _logic(logic),
      _bills(new BillItemDelegate(BillItemDelegate::Options{.showDate = true}, this)) {
    repaint();
}

// Draws nothing itself: it gives the bill delegate its selection callback, and the caller still
// has to update the viewport. The callback looks the bill up at the time of painting, through a
// raw pointer that is valid only while the logic holds the selection.
void BaoxiaoListDelegate::repaint() {
    SelectBillNotifier* sel = &_logic->selection();
    _bills->setSelection({.on = true, .isChecked = [sel](const Bill& b) { return sel->contains(b.id); }});
}

// A header must get the height that the card layout counts on; everything else, a missing row
// included, is measured by the bill delegate.
QSize BaoxiaoListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const BillListRow* r = rowAt(_logic, index.row());
    if (r && r->isGroup()) return {option.rect.width(), BaoxiaoMonthGroupWidget::height()};
    return _bills->sizeHint(option, index);
}

void BaoxiaoListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const BillListRow* r = rowAt(_logic, index.row());
    if (r && r->isGroup()) {
        const AbsBillGroup& g = *r->group;
        BaoxiaoMonthGroupWidget::paint(*p, option.rect,
                                       BaoxiaoMonthGroupWidget::contentOf(g, _logic->model().list().isGroupCollapsed(g),
                                                                          _logic->isGroupChecked(g),
                                                                          _logic->filterType()),
                                       option.state & QStyle::State_HasFocus);
        return;
    }
    _bills->paint(p, option, index);
}

QString BaoxiaoListDelegate::spokenText(const QModelIndex& index) const {
    const BillListRow* r = rowAt(_logic, index.row());
    if (!r) return {};
    if (r->isGroup()) {
        const AbsBillGroup& g = *r->group;
        // Built from the same Content as the painted header, so the spoken and the drawn texts
        // can't drift apart.
        const BaoxiaoMonthGroupWidget::Content c = BaoxiaoMonthGroupWidget::contentOf(
            g, _logic->model().list().isGroupCollapsed(g), _logic->isGroupChecked(g), _logic->filterType());
        return ComposedTexts::spokenParts({c.title, c.subtitle, c.label, c.amount});
    }
    return _bills->spokenText(index);
}

// No value means that the row has no check box state at all, which is different from false, an
// unchecked box.
std::optional<bool> BaoxiaoListDelegate::rowChecked(const QModelIndex& index) const {
    const BillListRow* r = rowAt(_logic, index.row());
    if (!r) return std::nullopt;
    if (r->isGroup()) return _logic->isGroupChecked(*r->group);
    if (!r->bill) return std::nullopt;
    return _logic->selection().contains(r->bill->id);
}

void BaoxiaoListDelegate::onClick(const QWidget* context, int row, const QRect& rowRect, const QPoint& pos) {
    const BillListRow* r = rowAt(_logic, row);
    if (!r) return;
    if (r->isGroup()) {
        // The tap area reaches one small space beyond the drawn box on each side, to make it
        // easier to hit. Anywhere else on the header collapses or expands the month.
        if (BaoxiaoMonthGroupWidget::checkBoxRect(rowRect)
                .adjusted(-metrics::space::s, -metrics::space::s, metrics::space::s, metrics::space::s)
                .contains(pos)) {
            _logic->toggleGroupSelect(*r->group, !_logic->isGroupChecked(*r->group));
        } else {
            _logic->toggleCollapse(row);
        }
        return;
    }
    if (!r->bill) return;
    const QRect card = rowRect.adjusted(metrics::space::m, 0, -metrics::space::m, 0);
    const QRect box = bill_item_paint::prefixBox(card, _bills->contentOf(*r));
    // Only x is compared, so the whole height of the row's left end, up to just past the box,
    // counts as the check box. Taps further right open the bill.
    if (pos.x() <= box.right() + metrics::space::s) {
        _logic->tapBill(*r->bill);
        return;
    }
    bill_item::openBill(context, *r->bill, true);
}
