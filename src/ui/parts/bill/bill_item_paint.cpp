/*
 * Draws bill rows, group headers, import and installment rows and a data error strip straight onto
 * a QPainter, from content that was decided beforehand. The height functions and the painters add
 * up the same line constants, so a change to a line in one has to be made in the other. paintRow
 * draws the card, hover ink and divider, then the prefix, then places title, money, caption and
 * labels as the arrangement says. The line helpers return the width they used, and the callers
 * move their x along by it. These helpers leave font, pen and brush changed, so the row painters
 * wrap them in save and restore.
 */
#include "ui/parts/bill/bill_item_paint.h"

#include "bean/bill.h"
#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/category/category_views.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace bill_item_paint_impl {

using namespace bill_item_logic;
using bill_item_paint::PaintEnv;

constexpr int kPadH = metrics::space::m;
constexpr int kPadV = metrics::space::rowVertical;
constexpr int kIcon = metrics::size::icon + metrics::space::s; // the category icon
// The line heights from here on feed both the height functions and the vertical positions in the
// painters, so changing a value here keeps the two in step.
constexpr int kTitleLine = metrics::size::icon;
constexpr int kSmallLine = metrics::space::l + metrics::space::hair;
constexpr int kLabelLine = metrics::space::l + metrics::space::hair;
constexpr int kLineGap = metrics::space::hair;
// Shared by the thumbnail and the member icon of the second line; secondLineContentWidth counts on
// both having this width.
constexpr int kThumb = metrics::space::l;
constexpr int kDot = metrics::space::s;
constexpr double kChipFont = 10;

// The kit's text formats as the painter's text styles.
TextStyle styleOf(const TextFormat& f) {
    // A weight of 0 in the format means none is set, so it is passed on as nullopt rather than as
    // a real weight.
    return {colorOf(f), pixelSizeOf(f.role), f.weight ? std::optional<int>(f.weight) : std::nullopt};
}
TextStyle titleStyle() { return styleOf(textformat::title); }
TextStyle smallStyle() { return styleOf(textformat::caption); }

// The first two radii are the top corners and the last two the bottom ones; a corner that is not
// rounded gets radius 0.
RoundCorners corners(bool roundTop, bool roundBottom, double radius) {
    const double t = roundTop ? radius : 0, b = roundBottom ? radius : 0;
    return RoundCorners{t, t, b, b};
}
QPainterPath card(const QRectF& r, bool roundTop, bool roundBottom, double radius) {
    return corners(roundTop, roundBottom, radius).path(r);
}

// Rounds up and adds a pixel, so a rect of this width shows the text without an ellipsis.
// Measuring also sets the painter's font, so whoever draws afterwards has to set its own.
int textWidth(QPainter& p, const TextStyle& style, const QString& text) {
    p.setFont(style.font());
    return int(std::ceil(p.fontMetrics().horizontalAdvance(text))) + 1;
}

// Draws one line elided into r; returns the width used.
int drawLine(QPainter& p, const QRect& r, const QString& text, const TextStyle& style, Qt::Alignment align,
             bool struck = false) {
    // Nothing to draw counts as width 0, so callers can pass an empty caption or a rect that has
    // shrunk away without testing first.
    if (r.width() <= 0 || text.isEmpty()) return 0;
    p.setFont(style.font());
    p.setPen(style.color);
    const QString shown = p.fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    // The full text is handed over together with the rect whenever the drawn text differs from it,
    // that is, when it was elided.
    if (shown != text) noteCutText(p, r, text);
    // The returned width is that of the elided text, never more than r, so the next item can start
    // right behind what is really visible.
    const int w = std::min(r.width(), p.fontMetrics().horizontalAdvance(shown) + 1);
    p.drawText(r, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    if (struck) {
        // The strike covers only the text, not the whole rect, so for right-aligned text it has to
        // start w before the right edge.
        const int x = (align & Qt::AlignRight) ? r.right() - w : r.left();
        QPen pen(style.color, 1.5);
        p.setPen(pen);
        const double y = r.center().y() + 0.5;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
    return w;
}

// An amount: drawn smaller, down to 8 px, where r is too narrow; cut only below that.
int drawAmount(QPainter& p, const QRect& r, const QString& text, const TextStyle& style, Qt::Alignment align) {
    // Takes one pixel off the size until the measured text fits, so a size of 16 may go through
    // 15, 14 and on down to 8. At 8 the loop ends even if the text is still too wide, and drawLine
    // elides it.
    TextStyle shown = style;
    double size = style.size.value_or(style.font().pixelSize() > 0 ? style.font().pixelSize() : 14);
    while (size > 8 && textWidth(p, shown, text) > r.width()) {
        size -= 1;
        shown = shown.with(std::nullopt, size);
    }
    return drawLine(p, r, text, shown, align);
}

// Reads hex digits without a leading '#'. Empty text, or text that does not parse as a 32-bit hex
// number, gives the fallback.
QColor parseColour(const QString& hex, const QColor& fallback) {
    if (hex.isEmpty()) return fallback;
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok) return fallback;
    // Up to six digits are an opaque colour; more carry alpha in front. "FF0000" is solid red,
    // while "80FF0000" is the same red at about half opacity.
    return hex.size() > 6 ? QColor::fromRgba(v) : QColor::fromRgb(v);
}

// A small chip: text on its colour at 15 %; returns the width used (0 when nothing fits).
int drawChip(QPainter& p, const QRect& area, const QString& text, const QColor& colour) {
    // Too little room draws no chip at all, and the 0 tells the caller not to add a gap either.
    if (area.width() <= metrics::space::s) return 0;
    TextStyle style{colour, kChipFont, 400};
    p.setFont(style.font());
    const int pad = metrics::space::xs;
    const int h = kLabelLine - metrics::space::xs;
    // The extra pixel matches the one in textWidth: after the padding is taken off again, the text
    // still fits without an ellipsis.
    const int want = p.fontMetrics().horizontalAdvance(text) + 2 * pad + 1;
    // In a narrower area the chip shrinks to it, and drawLine elides the text inside.
    const int w = std::min(want, area.width());
    const QRect chip(area.left(), area.center().y() - h / 2, w, h);
    QColor fill = colour;
    fill.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(chip, metrics::radius::s / 2.0, metrics::radius::s / 2.0);
    drawLine(p, chip.adjusted(pad, 0, -pad, 0), text, style, Qt::AlignLeft);
    return w;
}

// The second line from x; returns nothing. remarkRight: the right end of the remark part.
void drawSecondLine(QPainter& p, QRect line, const BillRowContent& c, const PaintEnv& env) {
    const ThemeData& t = AppTheme::current();
    // x is the left end of the free room; each part that is drawn moves it right, so the order of
    // the blocks below is the order on screen. secondLineContentWidth adds up the same parts and
    // has to follow any change here.
    int x = line.left();
    const int gap = metrics::space::xs;
    if (c.flagLabel) {
        // The flag chip may take at most half the line, which leaves room for the date and remark
        // behind it.
        const int w = drawChip(p, QRect(x, line.top(), std::min(line.right() - x, line.width() / 2), line.height()),
                               *c.flagLabel, t.hintColor);
        if (w > 0) x += w + gap;
    }
    if (c.date) {
        // The trailing space is the gap after the date, which is why no gap is added to x here.
        const QString text = *c.date + QLatin1Char(' ');
        const int w = std::min(textWidth(p, smallStyle(), text), line.left() + line.width() - x);
        drawLine(p, QRect(x, line.top(), w, line.height()), text, smallStyle(), Qt::AlignLeft);
        x += w;
    }
    // A picture is left out when the room is too small, not squeezed; the same goes for the member
    // icon below.
    if (c.thumbnailKey && line.right() - x > kThumb) {
        bill_item_paint::paintThumbnail(p, QRect(x, line.center().y() - kThumb / 2, kThumb, kThumb), *c.thumbnailKey,
                                        metrics::space::hair, env);
        x += kThumb + gap;
    }
    if (c.memberIcon && line.right() - x > kThumb) {
        IconSet::paint(p, QRectF(x, line.center().y() - kThumb / 2.0, kThumb, kThumb), QStringLiteral("person"),
                       t.hintColor);
        x += kThumb + gap;
    }
    // QRect::right() is the last column inside the rect, hence the + 1 to get a width. The remark
    // part takes all that is left and is elided there.
    const QRect rest(x, line.top(), std::max(0, line.right() - x + 1), line.height());
    if (c.secondLineTitle) {
        drawLine(p, rest, c.secondLineTitle->text,
                 c.secondLineTitle->refundColour ? smallStyle().with(t.bodySmall.color) : smallStyle(), Qt::AlignLeft,
                 c.secondLineTitle->struck);
    } else if (c.remark) {
        drawLine(p, rest, *c.remark, smallStyle(), Qt::AlignLeft);
    }
}

// Width of the parts with a fixed size, without the remark or title part, which can be elided.
// paintRow uses it to find how much a filling caption may take.
int secondLineContentWidth(QPainter& p, const BillRowContent& c) {
    int w = 0;
    const int gap = metrics::space::xs;
    // The chip's padding on both sides, then the gap behind it, as drawChip and drawSecondLine lay
    // them out.
    if (c.flagLabel) w += textWidth(p, TextStyle{QColor(), kChipFont, 400}, *c.flagLabel) + 2 * gap + gap;
    if (c.date) w += textWidth(p, smallStyle(), *c.date + QLatin1Char(' '));
    if (c.thumbnailKey) w += kThumb + gap;
    if (c.memberIcon) w += kThumb + gap;
    return w;
}

void drawLabelLine(QPainter& p, const QRect& line, const BillRowContent& c) {
    const ThemeData& t = AppTheme::current();
    int x = line.left();
    const int gap = metrics::space::xs;
    if (c.bookLabel) {
        TextStyle style = smallStyle().with(t.hintColor, kChipFont);
        const int want = textWidth(p, style, *c.bookLabel) + 2 * gap;
        // Alone on the line the book label may fill it; with tags behind it, it stops at half.
        const int w = std::min(want, c.tags.isEmpty() ? line.width() : line.width() / 2);
        const int h = kLabelLine - metrics::space::xs;
        const QRect box(x, line.center().y() - h / 2, w, h);
        p.setPen(QPen(t.hintColor, 0.5));
        p.setBrush(Qt::NoBrush);
        // Moving the outline in by half a pixel keeps the pen stroke inside the box.
        p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::s / 2.0,
                          metrics::radius::s / 2.0);
        drawLine(p, box.adjusted(gap, 0, -gap, 0), *c.bookLabel, style, Qt::AlignLeft);
        x += w + gap;
    }
    // The flag chip below is therefore drawn only next to tags; without them the line ends after
    // the book label.
    if (c.tags.isEmpty()) return;
    if (c.tagFlagLabel) {
        const int w = drawChip(p, QRect(x, line.top(), line.right() - x, line.height()), *c.tagFlagLabel, t.hintColor);
        if (w > 0) x += w + gap;
    }
    // Each chip takes its own width, shrinking to an equal share of what is left.
    for (int i = 0; i < c.tags.size(); ++i) {
        const int left = line.right() - x;
        // The share is worked out anew for each chip, so what a short tag leaves goes to the later
        // ones. With 120 px and three tags the share is 40; if the first takes 24 with its gap,
        // the other two share 96 and get 48 each.
        const int share = left / int(c.tags.size() - i);
        // value(i) gives an empty string when the colour list is shorter than the tags, and
        // parseColour then falls back to the secondary colour.
        const QColor colour = parseColour(c.tagColours.value(i), t.scheme.secondary);
        const int w =
            drawChip(p, QRect(x, line.top(), std::max(share, std::min(left, metrics::space::xxl)), line.height()),
                     c.tags[i], colour);
        // Once a chip no longer fits, the remaining tags are dropped without a mark.
        if (w <= 0) break;
        x += w + gap;
    }
}

void drawTitleLine(QPainter& p, const QRect& line, const BillRowContent& c) {
    const ThemeData& t = AppTheme::current();
    TextStyle style = titleStyle();
    if (c.title.refundColour) style = style.with(t.bodySmall.color);
    QString mark;
    int markWidth = 0;
    const TextStyle markStyle = smallStyle().with(t.scheme.error);
    if (c.notSynced) {
        mark = S::of().bill_item_not_sync();
        // The mark takes what a short title leaves, and at least half the line when both are long.
        const int room = std::max(line.width() / 2, line.width() - textWidth(p, style, c.title.text));
        // On a 200 px line with a 150 px title and an 80 px mark, the room is 100, so the mark
        // keeps its 80 and the title is elided to 120. A 60 px title would leave room for 140.
        markWidth = std::min(textWidth(p, markStyle, mark), room);
    }
    const int used =
        drawLine(p, line.adjusted(0, 0, -markWidth, 0), c.title.text, style, Qt::AlignLeft, c.title.struck);
    // The mark starts where the drawn title ends, not at the right end of the line, so it follows
    // a short title directly.
    if (markWidth > 0)
        drawLine(p, QRect(line.left() + used, line.top(), markWidth, line.height()), mark, markStyle, Qt::AlignLeft);
}

// A round check box: an outline, or filled in the secondary colour with a white tick.
void paintCheck(QPainter& p, const QRect& box, bool checked) {
    const ThemeData& t = AppTheme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The circle is 9 px narrower than the box, so the check box looks smaller than a category
    // icon in the same space.
    const QRectF circle = QRectF(box).adjusted(4.5, 4.5, -4.5, -4.5);
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.scheme.secondary);
        p.drawEllipse(circle);
        QPen tick(t.scheme.onSecondary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        const QPointF c = circle.center();
        // The tick's points are fractions of the radius, so it keeps its shape in a box of another
        // size.
        const double r = circle.width() / 2;
        p.drawPolyline(QList<QPointF>{c + QPointF(-r * 0.45, 0), c + QPointF(-r * 0.1, r * 0.35),
                                      c + QPointF(r * 0.45, -r * 0.3)});
    } else {
        p.setPen(QPen(t.hintColor, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
    }
    p.restore();
}

} // namespace bill_item_paint_impl

namespace bill_item_paint {

using namespace bill_item_paint_impl;

void paintCheckBox(QPainter& p, const QRect& box, bool checked) { paintCheck(p, box, checked); }

// paintRow draws the prefix in this box and starts the text from its right edge, so a change here
// moves both. The narrow margin depends on whether checked holds a value, not on whether that
// value is true.
QRect prefixBox(const QRect& card, const BillRowContent& c) {
    const int left = card.left() + (c.checked && c.narrowCheck ? metrics::space::xs : kPadH);
    return {left, card.center().y() - kIcon / 2, kIcon, kIcon};
}

// The title side and the money side are added up separately and the taller one counts, with
// rowTwoLine as the least height. A caption that shares the second line adds nothing, since
// captionUnderMoney is false then.
int rowHeight(const BillRowLines& l) {
    int left = kTitleLine;
    if (l.secondLine) left += kLineGap + kSmallLine;
    if (l.labelLine) left += kLineGap + kLabelLine;
    int right = kTitleLine;
    if (l.captionUnderMoney) right += kLineGap + kSmallLine;
    return std::max(metrics::size::rowTwoLine, 2 * kPadV + std::max(left, right));
}

void paintRow(QPainter& p, const QRect& cardRect, const BillRowContent& c, const RowFrame& f, const PaintEnv& env) {
    const ThemeData& t = AppTheme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = card(cardRect, f.roundTop, f.roundBottom, metrics::radius::m);
    rowpaint::card(p, cardRect, corners(f.roundTop, f.roundBottom, metrics::radius::m));
    // The ink goes over the card but under the text. A pressed row gets the stronger tint even
    // while it is also hovered.
    if (f.canClick && (f.hovered || f.pressed)) {
        QColor ink = t.hintColor;
        ink.setAlphaF(f.pressed ? 0.16f : 0.08f);
        p.fillPath(shape, ink);
    }
    const QRect inner = cardRect.adjusted(kPadH, 0, -kPadH, 0);
    if (f.withDivider) {
        p.setPen(QPen(t.dividerColor, t.dividerThickness));
        // The divider starts at the padding but runs to the card's right edge. The half pixel
        // centres the stroke on a pixel row.
        p.drawLine(QPointF(inner.left(), cardRect.top() + 0.5), QPointF(cardRect.right(), cardRect.top() + 0.5));
    }
    // Without a bill only the card, ink and divider are drawn. The restore has to come before this
    // early return to match the save above.
    if (!c.bill) {
        p.restore();
        return;
    }
    int x0 = inner.left();
    if (c.withPrefix) {
        const QRect box = prefixBox(cardRect, c);
        // The optional decides between check box and icon; its value only decides whether the box
        // is ticked.
        if (c.checked)
            paintCheck(p, box, *c.checked);
        else
            paintCategoryIcon(p, box, *c.bill, c.showIcon, env);
        x0 = box.right() + 1 + (c.checked && c.narrowCheck ? metrics::space::s : metrics::space::m);
    }
    const int x1 = inner.right();
    const int width = x1 - x0 + 1;
    const bool second = c.hasSecondLine(), labels = c.hasLabelLine();
    // The same sum as the left side in rowHeight. The block is then centred in the card, so a row
    // of the minimum height has its spare room split above and below.
    int leftHeight = kTitleLine + (second ? kLineGap + kSmallLine : 0) + (labels ? kLineGap + kLabelLine : 0);
    const int top = cardRect.center().y() - leftHeight / 2;

    const TextStyle moneyStyle{getBillColor(env.context, c.money.billType, {.isDark = t.isDark()}),
                               metrics::font::titleLarge, FontConfigs::getFontWeightForSpan(env.context).value_or(500)};
    const TextStyle captionStyle = smallStyle().with(t.hintColor);
    // The amount takes up to two thirds of a narrow row and shrinks past that.
    const int moneyWidth = std::min(textWidth(p, moneyStyle, c.money.money), width * 2 / 3);
    const int gap = metrics::space::s;

    QRect titleLine(x0, top, width, kTitleLine);
    // y is the lower edge of the last line placed on the left; each further line adds kLineGap
    // before it starts.
    int y = top + kTitleLine;
    switch (c.arrangement) {
    case BillRowArrangement::Plain:
    case BillRowArrangement::SecondLine: {
        titleLine.setRight(x1 - moneyWidth - gap);
        drawTitleLine(p, titleLine, c);
        if (second) {
            drawSecondLine(p, QRect(x0, y + kLineGap, titleLine.width(), kSmallLine), c, env);
            y += kLineGap + kSmallLine;
        }
        if (labels) drawLabelLine(p, QRect(x0, y + kLineGap, titleLine.width(), kLabelLine), c);
        // The amount is centred in the card, not level with the title, however many lines the left
        // side has.
        drawAmount(p, QRect(x1 - moneyWidth + 1, cardRect.center().y() - kTitleLine / 2, moneyWidth, kTitleLine),
                   c.money.money, moneyStyle, Qt::AlignRight);
        break;
    }
    case BillRowArrangement::CaptionNoSecondLine: {
        const int titleWant = textWidth(p, titleStyle(), c.title.text) +
                              (c.notSynced ? textWidth(p, smallStyle(), S::of().bill_item_not_sync()) : 0);
        // The title takes only its own width here, but never the room the amount needs.
        const int titleWidth = std::min(titleWant, width - moneyWidth - gap);
        titleLine.setWidth(std::max(titleWidth, 0));
        drawTitleLine(p, titleLine, c);
        if (labels) drawLabelLine(p, QRect(x0, y + kLineGap, width - moneyWidth - gap, kLabelLine), c);
        // The right column gets all that the title leaves, so the caption can be wider than the
        // amount. In a width of 300 with a 100 px title and a gap of 8, it has 192, even if the
        // amount needs only 80.
        const int rightWidth = width - titleLine.width() - gap;
        const int rightHeight = kTitleLine + kLineGap + kSmallLine;
        // Amount and caption are centred as a block of their own, apart from the lines on the
        // left.
        const int ry = cardRect.center().y() - rightHeight / 2;
        drawAmount(p, QRect(x1 - rightWidth + 1, ry, rightWidth, kTitleLine), c.money.money, moneyStyle,
                   Qt::AlignRight);
        drawLine(p, QRect(x1 - rightWidth + 1, ry + kTitleLine + kLineGap, rightWidth, kSmallLine),
                 c.money.caption.value_or(QString()), captionStyle, Qt::AlignRight);
        break;
    }
    case BillRowArrangement::SecondLineCaption: {
        titleLine.setRight(x1 - moneyWidth - gap);
        drawTitleLine(p, titleLine, c);
        drawAmount(p, QRect(x1 - moneyWidth + 1, top, moneyWidth, kTitleLine), c.money.money, moneyStyle,
                   Qt::AlignRight);
        const QString caption = c.money.caption.value_or(QString());
        const QRect line(x0, y + kLineGap, width, kSmallLine);
        int captionWidth = 0;
        if (c.captionFills) {
            // A filling caption takes what the fixed parts leave: with a width of 300, parts of 90
            // and a gap of 8 that is 202. If a remark or title also has to fit, it is held to half
            // the width, here 150.
            captionWidth = std::max(0, width - secondLineContentWidth(p, c) - gap);
            if (c.remark || c.secondLineTitle) captionWidth = std::min(captionWidth, width / 2);
        } else {
            captionWidth = std::min(textWidth(p, captionStyle, caption), width / 2);
        }
        // The caption width has to be known first, since the second line is given only what
        // remains beside it.
        drawSecondLine(p, line.adjusted(0, 0, -captionWidth - gap, 0), c, env);
        drawLine(p, QRect(x1 - captionWidth + 1, line.top(), captionWidth, line.height()), caption, captionStyle,
                 Qt::AlignRight);
        y += kLineGap + kSmallLine;
        if (labels) drawLabelLine(p, QRect(x0, y + kLineGap, width, kLabelLine), c);
        break;
    }
    }
    // Drawn last so that nothing covers the ring, and 1 px inside the card's edge.
    if (f.focused)
        rowpaint::focusRing(
            p, card(QRectF(cardRect).adjusted(1, 1, -1, -1), f.roundTop, f.roundBottom, metrics::radius::m));
    p.restore();
}

int groupHeaderHeight(const GroupHeaderContent& g, int topMargin) {
    return topMargin + metrics::size::groupHeader + (g.hint ? kSmallLine : 0);
}

void paintGroupHeader(QPainter& p, const QRect& rect, const GroupHeaderContent& g, int topMargin, bool hovered) {
    const ThemeData& t = AppTheme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The top margin belongs to the header's rect but stays unpainted, which leaves the space
    // above the card.
    const QRect box = rect.adjusted(0, topMargin, 0, 0);
    // Only the top corners are rounded; the bottom stays square so that the group's rows can join
    // on below.
    const QPainterPath shape = card(box, true, false, metrics::radius::m);
    rowpaint::card(p, box, corners(true, false, metrics::radius::m));
    if (hovered) {
        QColor ink = t.hintColor;
        ink.setAlphaF(0.08f);
        p.fillPath(shape, ink);
    }
    const QRect inner = box.adjusted(kPadH, 0, -kPadH, 0);
    const TextStyle style = styleOf(textformat::body.withWeight(600));
    if (g.hint) {
        const int h = kTitleLine + kSmallLine;
        const int y = inner.center().y() - h / 2;
        drawLine(p, QRect(inner.left(), y, inner.width(), kTitleLine), g.title, style, Qt::AlignLeft);
        drawLine(p, QRect(inner.left(), y + kTitleLine, inner.width(), kSmallLine), *g.hint,
                 smallStyle().with(t.hintColor), Qt::AlignLeft);
    } else {
        // A missing total becomes an empty text about 1 px wide, so the title gets nearly the
        // whole line and no total is drawn.
        const QString total = g.total.value_or(QString());
        const TextStyle totalStyle = smallStyle().with(t.hintColor);
        const int totalWidth = std::min(textWidth(p, totalStyle, total), inner.width() * 2 / 3);
        drawLine(p, inner.adjusted(0, 0, -totalWidth - metrics::space::s, 0), g.title, style, Qt::AlignLeft);
        drawLine(p, QRect(inner.right() - totalWidth + 1, inner.top(), totalWidth, inner.height()), total, totalStyle,
                 Qt::AlignRight);
    }
    p.restore();
}

int dataErrorHeight() { return metrics::size::row; }

void paintDataError(QPainter& p, const QRect& rect) {
    const ThemeData& t = AppTheme::current();
    p.save();
    QColor fill = t.scheme.error;
    fill.setAlphaF(0.15f);
    p.fillRect(rect, fill);
    drawLine(p, rect.adjusted(kPadH, 0, -kPadH, 0), S::of().bill_row_data_error(),
             t.bodyMedium.with(t.scheme.error, metrics::font::body), Qt::AlignLeft);
    p.restore();
}

void paintTypeDot(QPainter& p, const QRect& box, int billType, const QWidget* context) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(getBillColor(context, billType, {.isDark = AppTheme::current().isDark()}));
    // QRect::center() names a whole pixel, so 0.5 is added to reach the middle of that pixel.
    p.drawEllipse(QRectF(box.center().x() - kDot / 2.0 + 0.5, box.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
    p.restore();
}

void paintCategoryIcon(QPainter& p, const QRect& box, const Bill& bill, bool showIcon, const PaintEnv& env) {
    // The shared bill-list icon: the type's picture for transfers, repayments and debts, all in the
    // bill's colour.
    const std::optional<Category> c = bill.category ? std::optional<Category>(*bill.category) : std::nullopt;
    // A false result means that no icon was drawn, and the dot in the bill's colour takes its
    // place.
    if (!category_item::paintCategoryIconInBillList(p, box, c, bill.type, showIcon, env.context))
        paintTypeDot(p, box, bill.type, env.context);
}

// The label line on its own, for use outside paintRow; unlike drawLabelLine it gives the painter
// back unchanged.
void paintLabelLine(QPainter& p, const QRect& line, const BillRowContent& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    drawLabelLine(p, line, c);
    p.restore();
}

void paintThumbnail(QPainter& p, const QRect& box, const QString& key, int radius, const PaintEnv& env) {
    // A key that yields no URL becomes an empty one, for which paintPicture draws its placeholder.
    paintPicture(p, box, Bill::getImageUrls(key, true).value_or(QString()), radius, env);
}

void paintPicture(QPainter& p, const QRect& box, const QString& url, int radius, const PaintEnv& env) {
    const ThemeData& t = AppTheme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    // The image source is asked only for a real URL and only if env has one set. In the other
    // cases the image stays null and a tinted rounded box is drawn.
    const QImage image = !url.isEmpty() && env.image ? env.image(url, box.size()) : QImage();
    if (image.isNull()) {
        QColor fill = t.hintColor;
        fill.setAlphaF(0.15f);
        p.fillPath(clip, fill);
    } else {
        p.setClipPath(clip);
        // Cover: the middle of the picture at the box's aspect.
        const QSizeF scaled = QSizeF(image.size()).scaled(QSizeF(box.size()), Qt::KeepAspectRatioByExpanding);
        // sx and sy turn box pixels back into image pixels. A 400x200 image in a 20x20 box scales
        // to 40x20, so both are 10 and the source is the 200x200 square starting at x 100.
        const double sx = image.width() / scaled.width(), sy = image.height() / scaled.height();
        const QRectF source((scaled.width() - box.width()) / 2 * sx, (scaled.height() - box.height()) / 2 * sy,
                            box.width() * sx, box.height() * sy);
        p.drawImage(QRectF(box), image, source);
    }
    p.restore();
}

// The second line counts even when the subtitle is empty, as paintSpecialRow reserves its place in
// either case.
int importRowHeight(const SpecialRowContent& c) {
    int h = kTitleLine + kLineGap + kSmallLine + (c.tags.isEmpty() ? 0 : kLineGap + kLabelLine);
    return std::max(metrics::size::rowTwoLine, 2 * kPadV + h);
}

int installmentRowHeight(const SpecialRowContent& c) { return importRowHeight(c); }

// Changes pen, brush and font without restoring them and relies on the caller for antialiasing, so
// it has to be called between save and restore.
static void paintSpecialRow(QPainter& p, const QRect& rect, const SpecialRowContent& c, const PaintEnv& env,
                            bool import) {
    const ThemeData& t = AppTheme::current();
    const QRect inner = rect.adjusted(kPadH, 0, -kPadH, 0);
    p.setPen(QPen(t.dividerColor, t.dividerThickness));
    p.drawLine(QPointF(inner.left(), rect.top() + 0.5), QPointF(rect.right(), rect.top() + 0.5));
    const QColor colour = getBillColor(env.context, c.colourType, {.isDark = t.isDark()});
    int x0 = inner.left();
    if (import) {
        // A box as wide as the dot and as high as the row makes paintTypeDot centre it vertically.
        paintTypeDot(p, QRect(x0, rect.top(), kDot, rect.height()), c.colourType, env.context);
        x0 += kDot + metrics::space::m;
    } else {
        const QRect circle(x0, rect.center().y() - kIcon / 2, kIcon, kIcon);
        p.setPen(Qt::NoPen);
        p.setBrush(c.highlighted ? t.scheme.secondary : t.hintColor);
        p.drawEllipse(circle);
        drawLine(p, circle, QString::number(c.number), TextStyle{QColor(Qt::white), metrics::font::caption, 700},
                 Qt::AlignHCenter);
        x0 += kIcon + metrics::space::m;
    }
    const TextStyle moneyStyle{colour, metrics::font::titleLarge, 500};
    const int width = inner.right() - x0 + 1;
    // The right column: the amount, the description under it, each as wide as it needs (at most
    // half the row). A left line gives up only the room of the right lines beside it.
    const int moneyWidth = std::min(textWidth(p, moneyStyle, c.money), width / 2);
    const int descWidth = c.descinfo ? std::min(textWidth(p, smallStyle(), *c.descinfo), width / 2) : 0;
    const int rightHeight = kTitleLine + (c.descinfo ? kLineGap + kSmallLine : 0);
    const int ry = rect.center().y() - rightHeight / 2;
    const QRect moneyRect(inner.right() - moneyWidth + 1, ry, moneyWidth, kTitleLine);
    const QRect descRect(inner.right() - descWidth + 1, ry + kTitleLine + kLineGap, descWidth, kSmallLine);
    const auto roomBeside = [&](int lineTop, int lineHeight) {
        int taken = 0;
        // Only right-hand lines that overlap the given line in height take room from it. A rect
        // with top 10 and height 20 ends at 30, so a line starting at 30 keeps the full width.
        for (const QRect& r : {moneyRect, descRect})
            if (r.width() > 0 && r.top() < lineTop + lineHeight && lineTop < r.bottom() + 1)
                taken = std::max(taken, r.width());
        return width - (taken > 0 ? taken + metrics::space::s : 0);
    };
    // The same sum as in importRowHeight; the two have to stay equal for the block to fit the row.
    const int leftHeight = kTitleLine + kLineGap + kSmallLine + (c.tags.isEmpty() ? 0 : kLineGap + kLabelLine);
    const int top = rect.center().y() - leftHeight / 2;
    drawLine(p, QRect(x0, top, roomBeside(top, kTitleLine), kTitleLine), c.title, titleStyle(), Qt::AlignLeft,
             c.struck);
    int x = x0;
    const int y = top + kTitleLine + kLineGap;
    const int secondWidth = roomBeside(y, kSmallLine);
    if (c.thumbnailKey) {
        paintThumbnail(p, QRect(x, y + (kSmallLine - kThumb) / 2, kThumb, kThumb), *c.thumbnailKey,
                       metrics::space::hair, env);
        x += kThumb + metrics::space::xs;
    }
    if (import && c.flagLabel) {
        // The flag chip gets up to half the second line, the note chip up to half of what is left,
        // and the subtitle the rest. Of 200 px, a full flag chip takes 100; after a 4 px gap 96
        // remain, so the note chip may take 48.
        const int w = drawChip(p, QRect(x, y, secondWidth / 2, kSmallLine), *c.flagLabel, t.hintColor);
        if (w > 0) x += w + metrics::space::xs;
    }
    if (import && c.noteLabel) {
        const int w =
            drawChip(p, QRect(x, y, std::max(0, x0 + secondWidth - x) / 2, kSmallLine), *c.noteLabel, t.scheme.error);
        if (w > 0) x += w + metrics::space::xs;
    }
    drawLine(p, QRect(x, y, x0 + secondWidth - x, kSmallLine), c.subtitle, smallStyle(), Qt::AlignLeft);
    if (!c.tags.isEmpty()) {
        // Carries only tags and colours, so drawLabelLine skips the book and flag labels and draws
        // just the chips.
        BillRowContent tagsOnly;
        tagsOnly.tags = c.tags;
        tagsOnly.tagColours = c.tagColours;
        const int ty = y + kSmallLine + kLineGap;
        drawLabelLine(p, QRect(x0, ty, roomBeside(ty, kLabelLine), kLabelLine), tagsOnly);
    }
    drawLine(p, moneyRect, c.money, moneyStyle, Qt::AlignRight);
    if (c.descinfo) drawLine(p, descRect, *c.descinfo, smallStyle(), Qt::AlignRight);
}

void paintImportRow(QPainter& p, const QRect& rect, const SpecialRowContent& c, bool roundBottom, const PaintEnv& env) {
    const ThemeData& t = AppTheme::current();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The top corners are always square; only the bottom ones can be rounded, when the caller asks
    // for it.
    p.fillPath(card(rect, false, roundBottom, metrics::radius::m), t.cardColor);
    paintSpecialRow(p, rect, c, env, true);
    p.restore();
}

// Paints no background, unlike paintImportRow, so whatever lies under the row shows through.
void paintInstallmentRow(QPainter& p, const QRect& rect, const SpecialRowContent& c, const PaintEnv& env) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintSpecialRow(p, rect, c, env, false);
    p.restore();
}

} // namespace bill_item_paint
