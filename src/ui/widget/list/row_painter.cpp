/*
 * Draws the shared parts of list rows straight onto a painter the caller supplies, keeping no
 * state between calls. Shapes set their pen, brush and antialiasing between save and restore, so
 * the caller's painter settings survive them. Text goes through the theme's text helpers, and
 * colours come from the current theme unless the caller passes one. Order matters to the caller,
 * since a later call covers what an earlier one painted.
 */
#include "ui/widget/list/row_painter.h"

#include "ui/base/base.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>

namespace row_painter_impl {

constexpr double kSoftDiscAlpha = 0.14;

// An explicit colour wins, then one chosen for the background in on, and last the theme's
// secondary colour.
QPen ringPen(const rowpaint::RingStyle& s) {
    QPen pen(s.color ? *s.color : s.on ? focusRingColorOn(*s.on) : AppTheme::current().scheme.secondary);
    pen.setWidthF(s.width);
    if (s.dotted) pen.setStyle(Qt::DotLine);
    return pen;
}

} // namespace row_painter_impl

namespace rowpaint {

RoundCorners groupCorners(bool first, bool last, double radius) {
    // A row that is both first and last gets all four corners rounded, and a middle row none.
    const double t = first ? radius : 0, b = last ? radius : 0;
    return {t, t, b, b};
}

void card(QPainter& p, const QRectF& rect, const RoundCorners& corners, std::optional<QColor> fill) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(corners.path(rect), fill.value_or(AppTheme::current().cardColor));
    p.restore();
}

void iconDisc(QPainter& p, const QRectF& rect, const QString& glyph, const QColor& tint, DiscStyle style,
              double glyphShare) {
    // The disc takes the shorter side and stays centred, so a 40 by 30 rect gives a 30 px circle.
    const double side = std::min(rect.width(), rect.height());
    const QRectF disc(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    QColor fill = tint;
    // The alpha goes on a copy, so the glyph is still drawn in the tint as given.
    if (style == DiscStyle::Soft) fill.setAlphaF(float(row_painter_impl::kSoftDiscAlpha));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.restore();
    if (glyph.isEmpty()) return;
    const double g = side * glyphShare;
    const QColor ink = style == DiscStyle::Filled ? AppTheme::color(ColorRole::OnAccent) : tint;
    IconSet::paint(p, QRectF(disc.center() - QPointF(g / 2, g / 2), QSizeF(g, g)), glyph, ink);
}

void titleSubtitle(QPainter& p, const QRect& rect, const QString& title, const QString& subtitle,
                   const TextFormat& titleFormat, const TextFormat& subtitleFormat) {
    if (subtitle.isEmpty()) {
        paintText(p, rect, title, titleFormat);
        return;
    }
    const int th = QFontMetrics(fontOf(titleFormat)).height();
    const int sh = QFontMetrics(fontOf(subtitleFormat)).height();
    const int gap = metrics::space::hair;
    // Half the height left over goes above the pair: with 60 px, lines of 20 and 16 and a gap of
    // 2, top is 11 px down.
    const int top = rect.top() + (rect.height() - th - gap - sh) / 2;
    paintText(p, QRect(rect.left(), top, rect.width(), th), title, titleFormat);
    paintText(p, QRect(rect.left(), top + th + gap, rect.width(), sh), subtitle, subtitleFormat);
}

QColor amountColor(int billType) { return getBillColor(nullptr, billType, {.isDark = AppTheme::current().isDark()}); }

int amount(QPainter& p, const QRect& rect, const QString& text, int billType, const TextFormat& format,
           double maxShare) {
    const int w = std::min(textWidth(format, text), int(rect.width() * maxShare));
    // QRect::right() is left + width - 1, so the + 1 puts the box flush with the rect's edge.
    paintTextInColor(p, QRect(rect.right() + 1 - w, rect.top(), w, rect.height()), text, format, amountColor(billType),
                     Qt::AlignRight | Qt::AlignVCenter);
    return w;
}

void divider(QPainter& p, const QRectF& rect) {
    const ThemeData& t = AppTheme::current();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Never thinner than one device pixel: at a ratio of 2 that is 0.5 logical px.
    const double h = std::max(t.dividerThickness, 1.0 / dpr);
    p.fillRect(QRectF(rect.left(), rect.bottom() - h, rect.width(), h), t.dividerColor);
}

void focusRing(QPainter& p, const QRectF& rect, double radius, const RingStyle& s) {
    // A stroke straddles its path, so moving in by half the width keeps it inside rect.
    const double in = s.width / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(row_painter_impl::ringPen(s));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(in, in, -in, -in), radius, radius);
    p.restore();
}

void focusRingEllipse(QPainter& p, const QRectF& rect, const RingStyle& s) {
    const double in = s.width / 2;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(row_painter_impl::ringPen(s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(rect.adjusted(in, in, -in, -in));
    p.restore();
}

void focusRing(QPainter& p, const QPainterPath& path, const RingStyle& s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(row_painter_impl::ringPen(s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

} // namespace rowpaint
