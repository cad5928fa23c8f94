/*
 * Measures, paints and hit-tests a plan's card from one computed Layout. The model holds the
 * plans, and the delegate fetches a row's plan through at() and calls layoutOf anew for its size,
 * its painting and a mouse release, so the three agree as long as they use the same width. The
 * next date follows the clock at each call, since no layout is kept. The spoken text is taken from
 * the same list of texts that is painted.
 */
#include "ui/cycle/installment/list/installment_item_widget.h"

#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/cycle/installment/detail/installment_detail_presenter.h"
#include "ui/cycle/installment/installment_utils_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/list/row_painter.h"
#include "ui/widget/status_badge_widget.h"
#include "utils/clock.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <algorithm>

namespace installment_card_impl {

// Alpha of the secondary colour behind the dates.
constexpr double kDateTint = 0.08;
// The shades of a pressable control, hovered and pressed.
constexpr double kHoverAlpha = 0.04, kPressedAlpha = 0.10;
// These formats serve both for measuring in layoutOf and for drawing in paint, so changing one
// here moves the boxes along with the text.
const TextFormat kTitle = textformat::title.bold();
const TextFormat kAsset = textformat::caption;
const TextFormat kCellLabel = textformat::bodySmall;
const TextFormat kCellValue = textformat::body.bold();
const TextFormat kDateLabel = textformat::bodySmall;
const TextFormat kDateValue = textformat::bodySmall.in(TextColor::Main);
const TextFormat kProgress = textformat::title.bold();
const TextFormat kNote = textformat::caption.in(TextColor::Subtitle);

// A one-line text's box as a label measures it.
QSize labelSize(const TextFormat& f, const QString& text) {
    // The large rectangle only gives the text room; the size returned is that of the text itself.
    return QFontMetrics(fontOf(f)).boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).size();
}
int lineHeight(const TextFormat& f, const QString& text = QStringLiteral("x")) { return labelSize(f, text).height(); }

// Spreads `extra` pixels over `n` items as a box layout does, the remainder to the last ones.
int shareOf(int extra, int n, int i) { return extra / n + (i >= n - extra % n ? 1 : 0); }

} // namespace installment_card_impl

using namespace installment_card_impl;

namespace installment_card {

// y is the top of the next block: each block appends its boxes there and then moves y past itself.
// The order of the append calls matters, because spokenText reads the list in that order.
Layout layoutOf(const Installment& plan, int width, qint64 nowMs) {
    namespace sp = metrics::space;
    const S& s = S::of();
    Layout l;
    const int left = sp::l;
    // Boxes keep a width of at least 1 even when the card is narrower than its margins.
    const int inner = std::max(1, width - 2 * sp::l);
    int y = sp::m;

    // The head: the title over the account text, the badge at the right.
    const auto badge = installment_texts::badgeOf(plan.status);
    // The badge is measured first, since the title and account get only the width it leaves.
    const QSize badgeSize = StatusBadgeWidget::sizeFor(badge.text);
    const QString asset = plan.data ? plan.data->asset.value_or(QString()) : QString();
    const int titleH = lineHeight(kTitle), assetH = lineHeight(kAsset, asset);
    const int namesH = titleH + sp::hair + assetH;
    const int headH = std::max(namesH, badgeSize.height());
    const int namesW = std::max(1, inner - sp::s - badgeSize.width());
    const int grow = headH - namesH;
    // When the badge is taller than the two lines, they share the difference: 5 extra pixels give
    // the title 2 and the account 3.
    const int titleBox = titleH + shareOf(grow, 2, 0), assetBox = assetH + shareOf(grow, 2, 1);
    l.texts.append({QRect(left, y, namesW, titleBox), installment_texts::titleOf(plan), kTitle});
    // The colour makes this entry a pill. The format is not used for it, because paint hands such
    // entries to StatusBadgeWidget.
    l.texts.append({QRect(QPoint(left + inner - badgeSize.width(), y), badgeSize), badge.text, kTitle, Qt::AlignCenter,
                    QColor::fromRgba(badge.argb)});
    // Appended after the badge, so the reading order is title, badge, account.
    l.texts.append({QRect(left, y + titleBox + sp::hair, namesW, assetBox), asset, kAsset});
    y += headH + sp::s;

    l.divider = QRect(left, y, inner, metrics::size::divider);
    y += metrics::size::divider + sp::s;

    // The remaining amounts, one to a line.
    const int cellH = std::max(lineHeight(kCellLabel), lineHeight(kCellValue));
    for (const installment_texts::Cell& c : installment_texts::cardCells(plan)) {
        l.texts.append({QRect(left, y, inner, cellH), c.label, kCellLabel});
        // At the right edge in the width a label of it takes, drawn from its left as a label draws.
        const QString value = date_utils::formatMoney(c.value);
        // The cap keeps a very long amount from starting left of the card's inner edge.
        const int valueW = std::min(inner, labelSize(kCellValue, value).width());
        l.texts.append({QRect(left + inner - valueW, y, valueW, cellH), value, kCellValue});
        y += cellH + sp::s;
    }

    // The dates on a tint, the progress at the right.
    QList<QPair<QString, QString>> dates{
        {s.installment_start_date(), date_utils::time2Date(plan.starttime.value_or(0))}};
    // Only a plan in progress has a next date, so the column below has one line or two.
    if (plan.status == Installment::InProgress) {
        const QDateTime next = installment_utils::getInstallmentNextRepeatDate(plan.starttime.value_or(0),
                                                                               QDateTime::fromMSecsSinceEpoch(nowMs));
        dates.append({s.installment_next_date_prefix(), next.toString(QStringLiteral("yyyy-MM-dd"))});
    }
    const QString progress = installment_texts::progressText(plan);
    const int dateH = lineHeight(kDateLabel);
    const int n = int(dates.size());
    const int colH = n * dateH + (n - 1) * sp::hair;
    // The box fits the taller of the date column and the progress text.
    const int boxInner = std::max(colH, lineHeight(kProgress));
    const int progressW = labelSize(kProgress, progress).width();
    const int dateLeft = left + sp::m;
    // What is left for the dates after the padding on both sides, the progress and the gap before
    // it.
    const int dateW = std::max(1, inner - 2 * sp::m - progressW - sp::s);
    l.dates = QRect(left, y, inner, boxInner + 2 * sp::s);
    int dy = y + sp::s;
    for (int i = 0; i < n; ++i) {
        // If the progress is taller than the dates, the lines grow to fill the box: 3 extra pixels
        // over 2 lines become 1 and 2.
        const int h = dateH + shareOf(boxInner - colH, n, i);
        const int labelW = labelSize(kDateLabel, dates[i].first).width();
        l.texts.append({QRect(dateLeft, dy, std::min(labelW, dateW), h), dates[i].first, kDateLabel});
        const int valueLeft = dateLeft + labelW + sp::s;
        // The value starts after its own label, so the values of two dates need not line up. A
        // label that fills the column leaves the value a box 1 pixel wide.
        l.texts.append(
            {QRect(valueLeft, dy, std::max(1, dateLeft + dateW - valueLeft), h), dates[i].second, kDateValue});
        dy += h + sp::hair;
    }
    l.texts.append({QRect(left + inner - sp::m - progressW, y + sp::s, progressW, boxInner), progress, kProgress});
    y += l.dates.height();

    const installment_texts::Note note = installment_texts::noteOf(plan);
    // Without a note l.note stays empty, which editorEvent takes as nothing to click.
    if (note != installment_texts::Note::None) {
        y += sp::s;
        const int noteH = lineHeight(kNote);
        // The clickable row spans the inner width and includes the padding, so it is larger than
        // the text drawn in it.
        l.note = QRect(left, y, inner, noteH + 2 * sp::xs);
        l.texts.append({QRect(left, y + sp::xs, inner, noteH),
                        note == installment_texts::Note::NotInDebt ? s.installment_incount_not()
                                                                   : s.installment_fee_in_count_not(),
                        kNote});
        y += l.note.height();
    }
    l.height = y + sp::m;
    return l;
}

// The layout is in card coordinates, so the painter is moved to the row's corner; save and restore
// keep that shift and the render hint from leaking into the next row. The order of drawing
// matters: card, date tint, hover shade, then divider and texts over the shade, and the focus ring
// last.
void paint(QPainter& p, const QRect& rect, const Layout& l, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    const QRectF box(0, 0, rect.width(), rect.height());
    const double r = metrics::radius::m;
    rowpaint::card(p, box, {r, r, r, r});
    const ThemeData& t = AppTheme::current();
    QColor tint = t.scheme.secondary;
    tint.setAlphaF(kDateTint);
    const double sr = metrics::radius::s;
    rowpaint::card(p, QRectF(l.dates), {sr, sr, sr, sr}, tint);
    if (look.hovered || look.pressed) {
        QColor shade = t.scheme.onSurface;
        // Pressed wins over hovered, as a pressed card is hovered too.
        shade.setAlphaF(float(look.pressed ? kPressedAlpha : kHoverAlpha));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(box, r, r);
    }
    p.fillRect(l.divider, t.dividerColor);
    for (const Text& x : l.texts) {
        if (x.pill)
            StatusBadgeWidget::paintBadge(p, x.rect, x.text, *x.pill);
        else if (!x.text.isEmpty())
            paintText(p, x.rect, x.text, x.format, x.align);
    }
    if (look.focused) rowpaint::focusRing(p, box, r);
    p.restore();
}

QString spokenText(const Layout& l) {
    QStringList parts;
    // Empty texts, such as a missing account, are passed on as well.
    for (const Text& x : l.texts)
        parts << x.text;
    return ComposedTexts::spokenParts(parts);
}

// One dialog serves both kinds of note. It has no cancel button, only one to close it.
void showNoteDialog(QWidget* context) {
    const S& s = S::of();
    platform_utils::DialogReactOptions o;
    o.withCancel = false;
    o.confirmText = s.common_close();
    detach(platform_utils::showDialogReact(context, s.installment_incount_not(), s.installment_incount_not_tips(), o),
           QStringLiteral("installment note"));
}

} // namespace installment_card

// The new list must be set between the two reset calls so that views drop their old indexes.
// Pointers obtained from at() do not survive this call.
void InstallmentListModel::setPlans(const QList<Installment>& plans) {
    beginResetModel();
    _plans = plans;
    endResetModel();
}

QVariant InstallmentListModel::data(const QModelIndex& index, int role) const {
    const Installment* plan = at(index.row());
    if (!plan) return {};
    switch (role) {
    case Qt::DisplayRole: return installment_texts::titleOf(*plan);
    case Qt::AccessibleTextRole:
        // The width of 400 only satisfies layoutOf: it changes the boxes, never the strings. The
        // clock does matter, through the next date.
        return installment_card::spokenText(installment_card::layoutOf(*plan, 400, Clock::nowMs()));
    default: return {};
    }
}

InstallmentItemDelegate::InstallmentItemDelegate(std::function<void(int row)> onNote, QObject* parent)
    : QStyledItemDelegate(parent), _onNote(std::move(onNote)) {}

QSize InstallmentItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const InstallmentListModel*>(index.model());
    const Installment* plan = model ? model->at(index.row()) : nullptr;
    // A foreign model or a row out of range gets no height, and paint draws nothing for it.
    if (!plan) return {option.rect.width(), 0};
    return {option.rect.width(), installment_card::layoutOf(*plan, option.rect.width(), Clock::nowMs()).height};
}

void InstallmentItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const InstallmentListModel*>(index.model());
    const Installment* plan = model ? model->at(index.row()) : nullptr;
    if (!plan) return;
    const installment_card::Layout l = installment_card::layoutOf(*plan, option.rect.width(), Clock::nowMs());
    // Pressed needs the pointer over the row as well, so the shade goes away when the pointer is
    // dragged off.
    const bool hovered = option.state & QStyle::State_MouseOver;
    installment_card::paint(*p, option.rect, l,
                            {.focused = bool(option.state & QStyle::State_HasFocus),
                             .hovered = hovered,
                             .pressed = hovered && (option.state & QStyle::State_Sunken)});
}

// Returns true only when the note handler has run; every other event is reported as unhandled and
// left to the view.
bool InstallmentItemDelegate::editorEvent(QEvent* e, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) {
    if (e->type() != QEvent::MouseButtonRelease || !_onNote) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const auto* m = qobject_cast<const InstallmentListModel*>(model);
    const Installment* plan = m ? m->at(index.row()) : nullptr;
    if (me->button() != Qt::LeftButton || !plan) return false;
    const installment_card::Layout l = installment_card::layoutOf(*plan, option.rect.width(), Clock::nowMs());
    // The mouse position is in the view's coordinates and the note's rectangle in the card's.
    // Subtracting the row's corner undoes the shift made in paint: with the row at y 300, a
    // release at y 410 is tested at 110.
    if (l.note.isEmpty() || !l.note.contains(me->position().toPoint() - option.rect.topLeft())) return false;
    _onNote(index.row());
    return true;
}
