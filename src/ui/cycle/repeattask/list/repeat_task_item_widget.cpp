/*
 * Lays out, paints and handles clicks on the card of one repeat task in a list. layoutOf computes
 * every rectangle and text once, relative to the card's top left corner, and the delegate calls it
 * anew for the row height, the painting and the hit test, so the three agree as long as they use
 * the same width. The model hands out tasks by row and reuses the layout's texts for
 * accessibility. A click on the card's menu area goes to the callback given to the delegate; other
 * clicks are left to the view.
 */
#include "ui/cycle/repeattask/list/repeat_task_item_widget.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/cycle/repeattask/list/repeat_task_list_presenter.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/category/category_item.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/status_badge_widget.h"

#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace repeat_task_card_impl {

constexpr int kTaskIcon = 34;
constexpr int kTaskMenuArea = 40, kTaskMenuGlyph = 24;
// The shades of a pressable control, hovered and pressed; the wash of a bar button under the mouse.
constexpr double kTaskHoverAlpha = 0.04, kTaskPressedAlpha = 0.10, kTaskMenuWash = 0.08;
const TextFormat kTaskTitle = textformat::title.bold();
const TextFormat kTaskRemark = textformat::caption;
const TextFormat kTaskCaption = textformat::caption;
const TextFormat kTaskAmountText = textformat::headline.bold();
const TextFormat kTaskRule = textformat::caption.in(TextColor::Subtitle);
const TextFormat kTaskNext = textformat::caption;

// A text's box as a label measures it: on one line, or wrapped at a width.
QSize taskLabelSize(const TextFormat& f, const QString& text) {
    return QFontMetrics(fontOf(f)).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
}
int taskLineHeight(const TextFormat& f, const QString& text = QStringLiteral("x")) {
    return taskLabelSize(f, text).height();
}
// The huge height leaves the number of lines open, and the width is kept at 1 or more so that a
// very narrow card still gives a valid rectangle.
int taskWrappedHeight(const TextFormat& f, const QString& text, int width) {
    return QFontMetrics(fontOf(f))
        .boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::AlignLeft | Qt::TextWordWrap, text)
        .height();
}

// Spreads `extra` pixels over `n` items as a box layout does, the remainder to the last ones.
int taskShareOf(int extra, int n, int i) { return extra / n + (i >= n - extra % n ? 1 : 0); }

// The pointer belongs to the task's data, so it must not be kept longer than the task; null if the
// task has no data or no category.
const Category* taskCategoryOf(const RepeatTask& task) {
    return task.data && task.data->category ? task.data->category.get() : nullptr;
}

} // namespace repeat_task_card_impl

using namespace repeat_task_card_impl;

namespace repeat_task_card {

// Works from top to bottom with y as the running edge: head, amounts, divider, rules. The order in
// which texts are appended matters too, because spokenText reads them in that order.
Layout layoutOf(const RepeatTask& task, int width) {
    namespace sp = metrics::space;
    const S& s = S::of();
    Layout l;
    const int left = sp::l;
    const int inner = std::max(1, width - 2 * sp::l);
    int y = sp::m;

    // The head: icon, the title over the remark, the badge.
    const auto badge = repeat_task_texts::badgeOf(task.status);
    const QSize badgeSize = StatusBadgeWidget::sizeFor(badge.text);
    const QString remark = task.data ? task.data->remark.value_or(QString()) : QString();
    const int titleH = taskLineHeight(kTaskTitle);
    const int namesH = remark.isEmpty() ? titleH : titleH + sp::hair + taskLineHeight(kTaskRemark);
    // The tallest of icon, names and badge sets the height of the head; the names then share out
    // whatever they lack.
    const int headH = std::max({kTaskIcon, namesH, badgeSize.height()});
    l.icon = QRect(left, y, kTaskIcon, kTaskIcon);
    const int namesLeft = left + kTaskIcon + sp::m;
    // What remains beside the icon and the badge after one gap next to each; at least 1 if the
    // badge takes up all the room.
    const int namesW = std::max(1, inner - kTaskIcon - 2 * sp::m - badgeSize.width());
    const int lines = remark.isEmpty() ? 1 : 2;
    // If the head is 34 high and title and remark need 29, the 5 spare pixels go 2 to the title
    // and 3 to the remark. Without a remark the title gets them all.
    const int titleBox = titleH + taskShareOf(headH - namesH, lines, 0);
    l.texts.append({QRect(namesLeft, y, namesW, titleBox), repeat_task_texts::titleOf(task), kTaskTitle});
    l.texts.append({QRect(QPoint(left + inner - badgeSize.width(), y), badgeSize), badge.text, kTaskTitle,
                    Qt::AlignCenter, std::nullopt, QColor::fromRgba(badge.argb)});
    if (!remark.isEmpty()) {
        l.texts.append({QRect(namesLeft, y + titleBox + sp::hair, namesW,
                              taskLineHeight(kTaskRemark) + taskShareOf(headH - namesH, 2, 1)),
                        remark, kTaskRemark});
    }
    y += headH + sp::s;

    // The amount under its caption, the count at the right under its own.
    const int capH = taskLineHeight(kTaskCaption), amountH = taskLineHeight(kTaskAmountText);
    const repeat_task_texts::Amount amount = repeat_task_texts::amountOf(task);
    const QString count = QString::number(task.count.value_or(0));
    const QColor totalColor = rowpaint::amountColor(task.type);
    l.texts.append({QRect(left, y, inner, capH), s.repeattask_money(), kTaskCaption});
    // Limited to the inner width, so that a text aligned to the right edge cannot start left of
    // the card's padding.
    const int countCapW = std::min(inner, taskLabelSize(kTaskCaption, s.repeattask_count()).width());
    l.texts.append({QRect(left + inner - countCapW, y, countCapW, capH), s.repeattask_count(), kTaskCaption});
    // The fee or coupon part starts where the total's advance ends (textWidth keeps 2 px of room).
    const int totalW = textWidth(kTaskAmountText, amount.total) - 2;
    const int countW = taskLabelSize(kTaskAmountText, count).width();
    l.texts.append({QRect(left, y + capH + sp::hair, totalW + 1, amountH), amount.total, kTaskAmountText,
                    Qt::AlignLeft | Qt::AlignVCenter, totalColor});
    if (!amount.part.isEmpty()) {
        // Starts right at the end of the total, so the two read as one line. Its colour is that of
        // type 1 for a coupon and of type 0 otherwise, whatever the task's own type.
        l.texts.append({QRect(left + totalW, y + capH + sp::hair, textWidth(kTaskAmountText, amount.part) + 1, amountH),
                        amount.part, kTaskAmountText, Qt::AlignLeft | Qt::AlignVCenter,
                        rowpaint::amountColor(amount.coupon ? 1 : 0)});
    }
    l.texts.append(
        {QRect(left + inner - std::min(inner, countW), y + capH + sp::hair, std::min(inner, countW), amountH), count,
         kTaskAmountText});
    y += capH + sp::hair + amountH + sp::s;

    l.divider = QRect(left, y, inner, metrics::size::divider);
    y += metrics::size::divider + sp::s;

    // The rule and the next run, wrapped, beside the bills button.
    const int rulesW = std::max(1, inner - sp::s - kTaskMenuArea);
    const QString rule = repeat_task_texts::ruleLineOf(task);
    const std::optional<QString> next = repeat_task_texts::nextRunLineOf(task);
    const int ruleH = taskWrappedHeight(kTaskRule, rule, rulesW);
    const int nextH = next ? taskWrappedHeight(kTaskNext, *next, rulesW) : 0;
    const int rulesH = next ? ruleH + sp::hair + nextH : ruleH;
    // The row is at least as high as the button. If the texts need 35 of its 40 pixels, the rule
    // gets 2 of the spare ones and the next run 3; a rule standing alone gets all 5.
    const int rowH = std::max(rulesH, kTaskMenuArea);
    const int n = next ? 2 : 1;
    const int ruleBox = ruleH + taskShareOf(rowH - rulesH, n, 0);
    l.texts.append({QRect(left, y, rulesW, ruleBox), rule, kTaskRule, Qt::AlignLeft | Qt::AlignVCenter, std::nullopt,
                    std::nullopt, true});
    if (next) {
        l.texts.append({QRect(left, y + ruleBox + sp::hair, rulesW, nextH + taskShareOf(rowH - rulesH, 2, 1)), *next,
                        kTaskNext, Qt::AlignLeft | Qt::AlignVCenter, std::nullopt, std::nullopt, true});
    }
    // Centred on the row: beside texts 60 high, the 40 pixel button starts 10 below the top of the
    // row.
    l.menu = QRect(left + inner - kTaskMenuArea, y + (rowH - kTaskMenuArea) / 2, kTaskMenuArea, kTaskMenuArea);
    y += rowH;
    l.height = y + sp::m;
    return l;
}

// Draws with the rectangles of l, which has to come from layoutOf with the width of rect. receiver
// and repaint are handed on to the category picture's loader.
void paint(QPainter& p, const QRect& rect, const RepeatTask& task, const Layout& l, const Look& look,
           const QObject* receiver, const std::function<void()>& repaint) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the origin is the card's corner, which is what the layout's rectangles refer
    // to; restore at the end undoes it for the next row.
    p.translate(rect.topLeft());
    const QRectF box(0, 0, rect.width(), rect.height());
    const double r = metrics::radius::m;
    const ThemeData& t = AppTheme::current();
    rowpaint::card(p, box, {r, r, r, r});
    if (look.hovered || look.pressed) {
        QColor shade = t.scheme.onSurface;
        // Pressed wins over hovered when both are set, as the two shades are not added up.
        shade.setAlphaF(float(look.pressed ? kTaskPressedAlpha : kTaskHoverAlpha));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(box, r, r);
    }

    // The icon: a glyph on the hint colour for a transfer or a repayment, else the category's.
    if (task.type == 2 || task.type == 3) {
        rowpaint::iconDisc(p, QRectF(l.icon),
                           task.type == 2 ? QStringLiteral("swap_horiz") : QStringLiteral("credit_card"), t.hintColor);
    } else {
        const Category* c = taskCategoryOf(task);
        // A task without a category, or whose category has no icon, gets the default picture.
        const QString icon = c && c->icon && !c->icon->isEmpty() ? *c->icon : QStringLiteral("cateic_other.png");
        const QString name = c ? c->name.value_or(QString()) : QString();
        const category_item::IconViewOptions o{.size = kTaskIcon};
        // The picture is asked for at the device's pixel ratio, to stay sharp on high density
        // screens; 1.0 if the painter has no device.
        const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage img = category_item::iconPicture(icon, kTaskIcon, category_item::getCategoryIconColor(false), dpr,
                                                      receiver, repaint);
        category_item::paintCategoryIcon(p, QRectF(l.icon), name, icon, o, img);
    }

    p.fillRect(l.divider, t.dividerColor);
    // The first matching branch decides: a pill is painted as a badge, and a wrapped text takes
    // its format's colour and ignores x.color. layoutOf sets no colour on wrapped texts.
    for (const Text& x : l.texts) {
        if (x.pill) {
            StatusBadgeWidget::paintBadge(p, x.rect, x.text, *x.pill);
        } else if (x.wrap) {
            p.setFont(fontOf(x.format));
            p.setPen(colorOf(x.format));
            p.drawText(x.rect, int(x.align) | Qt::TextWordWrap, x.text);
        } else if (x.color) {
            paintTextInColor(p, x.rect, x.text, x.format, *x.color, x.align);
        } else if (!x.text.isEmpty()) {
            paintText(p, x.rect, x.text, x.format, x.align);
        }
    }

    // The bills button, as the bar's icon buttons look.
    const QColor c = t.appBarToolbarText.color;
    if (look.menuHovered) {
        QColor wash = c;
        wash.setAlphaF(float(kTaskMenuWash));
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(QRectF(l.menu).adjusted(1, 1, -1, -1));
    }
    // The 24 pixel glyph sits in the middle of the 40 pixel area, 8 pixels from each side.
    const QRectF glyph(QPointF(l.menu.left() + (kTaskMenuArea - kTaskMenuGlyph) / 2.0,
                               l.menu.top() + (kTaskMenuArea - kTaskMenuGlyph) / 2.0),
                       QSizeF(kTaskMenuGlyph, kTaskMenuGlyph));
    IconSet::paint(p, glyph, QStringLiteral("list_alt"), c);

    // Drawn last so that neither the shade nor the content covers the ring.
    if (look.focused) rowpaint::focusRing(p, box, r);
    p.restore();
}

// Reads the texts in layout order, from title and badge down to the next run, then adds the name
// of the bills button, which is painted as a glyph and has no text in the layout.
QString spokenText(const Layout& l) {
    QStringList parts;
    for (const Text& x : l.texts)
        parts << x.text;
    parts << S::of().repeattask_bill_record2();
    return ComposedTexts::spokenParts(parts);
}

} // namespace repeat_task_card

void RepeatTaskListModel::setTasks(const QList<RepeatTask>& tasks) {
    beginResetModel();
    _tasks = tasks;
    endResetModel();
}

QVariant RepeatTaskListModel::data(const QModelIndex& index, int role) const {
    const RepeatTask* task = at(index.row());
    if (!task) return {};
    switch (role) {
    case Qt::DisplayRole: return repeat_task_texts::titleOf(*task);
    // The width of 400 has no influence on the result: it changes the rectangles, while spokenText
    // takes only the texts.
    case Qt::AccessibleTextRole: return repeat_task_card::spokenText(repeat_task_card::layoutOf(*task, 400));
    default: return {};
    }
}

RepeatTaskItemDelegate::RepeatTaskItemDelegate(std::function<void(int row)> onMenu, QObject* parent)
    : QStyledItemDelegate(parent), _onMenu(std::move(onMenu)) {}

QSize RepeatTaskItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const RepeatTaskListModel*>(index.model());
    const RepeatTask* task = model ? model->at(index.row()) : nullptr;
    // A foreign model or a row without a task gets height 0, matching paint, which draws nothing
    // for it.
    if (!task) return {option.rect.width(), 0};
    return {option.rect.width(), repeat_task_card::layoutOf(*task, option.rect.width()).height};
}

void RepeatTaskItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const RepeatTaskListModel*>(index.model());
    const RepeatTask* task = model ? model->at(index.row()) : nullptr;
    if (!task) return;
    const repeat_task_card::Layout l = repeat_task_card::layoutOf(*task, option.rect.width());
    const bool hovered = option.state & QStyle::State_MouseOver;
    bool menuHovered = false;
    // The style option only tells that the mouse is over the row, so the cursor's position decides
    // whether it is over the button.
    if (hovered && option.widget)
        menuHovered = l.menu.contains(option.widget->mapFromGlobal(QCursor::pos()) - option.rect.topLeft());
    // The repaint callback may run after the view is gone, so it holds a guarded pointer and
    // checks it first.
    QPointer<QWidget> view = _view;
    // Over the button the card's own hover and pressed shades are off, so just one of the two
    // looks active.
    repeat_task_card::paint(*p, option.rect, *task, l,
                            {.focused = bool(option.state & QStyle::State_HasFocus),
                             .hovered = hovered && !menuHovered,
                             .pressed = hovered && !menuHovered && (option.state & QStyle::State_Sunken),
                             .menuHovered = menuHovered},
                            this, [view] {
                                if (view) view->update();
                            });
}

// Acts on the release of the left button inside the menu area. Returning false in all other cases
// leaves the event to the view's usual handling of the row.
bool RepeatTaskItemDelegate::editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (e->type() != QEvent::MouseButtonRelease || !_onMenu) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const auto* m = qobject_cast<const RepeatTaskListModel*>(model);
    const RepeatTask* task = m ? m->at(index.row()) : nullptr;
    if (me->button() != Qt::LeftButton || !task) return false;
    // Laid out with the row's current width, as in paint, so the area tested is the one on screen.
    const repeat_task_card::Layout l = repeat_task_card::layoutOf(*task, option.rect.width());
    if (!l.menu.contains(me->position().toPoint() - option.rect.topLeft())) return false;
    _onMenu(index.row());
    return true;
}
