/*
 * Turns a TextFormat into a font and a colour of the current theme, then either sets them on a
 * widget or paints text with them. The paint functions look up font and theme on every call, so a
 * repaint is enough after a theme change, while bindText() sets a widget's format again through
 * AppTheme::watch(). Text that doesn't fit is elided and reported to one of two watchers, one for
 * labels and one for other texts.
 */
#include "ui/theme/text_format.h"

#include "ui/theme/metrics.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace text_format_impl {

int roleWeight(TextRole role) {
    switch (role) {
    case TextRole::Headline: return 700;
    case TextRole::Button: return 500;
    default: return 400;
    }
}

} // namespace text_format_impl

using namespace text_format_impl;

double pixelSizeOf(TextRole role) {
    switch (role) {
    case TextRole::Headline: return metrics::font::headline;
    case TextRole::TitleLarge: return metrics::font::titleLarge;
    case TextRole::Title: return metrics::font::title;
    case TextRole::Body:
    case TextRole::Button: return metrics::font::body;
    case TextRole::BodySmall:
    case TextRole::Caption: return metrics::font::caption;
    case TextRole::ChartLabel: return metrics::font::chartLabel;
    }
    return metrics::font::body;
}

QFont fontOf(const TextFormat& f) {
    QFont font = QGuiApplication::font();
    font.setFamilies(appFontFamilies());
    font.setPixelSize(qRound(pixelSizeOf(f.role)));
    // A weight of 0 means the role's own, 500 for Button; other values are held within 100 to 900,
    // so 50 becomes 100.
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight ? f.weight : roleWeight(f.role), 100, 900)));
    return font;
}

// f.colorRole counts only when f.color is TextColor::Role.
QColor colorOf(const TextFormat& f) {
    const ThemeData& t = AppTheme::current();
    switch (f.color) {
    case TextColor::Main: return t.bodyLarge.color;
    case TextColor::Subtitle: return FontConfigs::getTextColorSubtitle(t.isDark());
    case TextColor::Hint: return t.hintColor;
    case TextColor::Disabled: return t.disabledColor;
    case TextColor::Accent: return t.scheme.secondary;
    case TextColor::Error: return t.scheme.error;
    case TextColor::OnAccent: return AppTheme::color(ColorRole::OnAccent);
    case TextColor::BarTitle: return t.appBarTitle.color;
    case TextColor::Role: return AppTheme::color(f.colorRole);
    }
    return t.bodyLarge.color;
}

// Edits a copy of the widget's own palette, so roles other than the three text ones stay as they
// were.
void applyFormat(QWidget* w, const TextFormat& f) {
    if (!w) return;
    w->setFont(fontOf(f));
    QPalette p = w->palette();
    const QColor c = colorOf(f);
    // The disabled group keeps the theme's disabled colour.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, c);
    w->setPalette(p);
}

// The format is copied into the callback, so later changes to the caller's object have no effect.
// Binding a widget twice leaves both callbacks active; the later one wins, as Qt runs slots in the
// order of connection.
void bindText(QWidget* w, const TextFormat& f) {
    if (!w) return;
    AppTheme::watch(w, [w, f] { applyFormat(w, f); });
}

namespace text_format_impl {
// Starts empty, which means that nothing is reported.
CutTextWatcher& cutTextWatcher() {
    static CutTextWatcher w;
    return w;
}
} // namespace text_format_impl

void setCutTextWatcher(CutTextWatcher watcher) { text_format_impl::cutTextWatcher() = std::move(watcher); }

namespace text_format_impl {
CutTextWatcher& cutLabelWatcher() {
    static CutTextWatcher w;
    return w;
}
} // namespace text_format_impl

void setCutLabelWatcher(CutTextWatcher watcher) { text_format_impl::cutLabelWatcher() = std::move(watcher); }

// Passes the full text, not the elided one, and the rectangle after the painter's transform, so
// the place is right for a moved or scaled painter.
void noteCutText(QPainter& p, const QRect& rect, const QString& text) {
    if (text_format_impl::cutTextWatcher())
        text_format_impl::cutTextWatcher()(p.device(), p.transform().mapRect(rect), text);
}

int paintText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, Qt::Alignment alignment) {
    return paintTextInColor(p, rect, text, f, colorOf(f), alignment);
}

// Returns the width used, rounded up and limited to the rectangle, so a caller can place something
// after the text; 0 means nothing was drawn. An elided text 97.2 wide in a rectangle of 100 gives
// 98.
int paintTextInColor(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, const QColor& color,
                     Qt::Alignment alignment) {
    if (rect.width() <= 0 || text.isEmpty()) return 0;
    p.save();
    p.setFont(fontOf(f));
    p.setPen(color);
    // Measured for the painter's device, so the cut is decided with the metrics the text is drawn
    // with.
    const QFontMetricsF fm(p.font(), p.device());
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (shown != text) noteCutText(p, rect, text);
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    p.restore();
    return std::min(rect.width(), int(std::ceil(fm.horizontalAdvance(shown))));
}

// Shrinks the font before it cuts anything. If a text is 70 wide at 14 pixels, 65 at 13 and 60 at
// 12, a rectangle of 60 stops the loop at 12 and the text stays whole. Only what is still too wide
// at minPixelSize is elided and reported.
int paintAmountText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, const QColor& color,
                    Qt::Alignment alignment, int minPixelSize) {
    if (rect.width() <= 0 || text.isEmpty()) return 0;
    QFont font = fontOf(f);
    while (font.pixelSize() > minPixelSize && QFontMetricsF(font, p.device()).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.save();
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font, p.device());
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (shown != text) noteCutText(p, rect, text);
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    p.restore();
    return std::min(rect.width(), int(std::ceil(fm.horizontalAdvance(shown))));
}

// Shrinks and elides like paintAmountText(), but reports to the label watcher, so noteCutText() is
// not involved. Without a colour the format's own is used.
int paintLabelText(QPainter& p, const QRect& rect, const QString& text, const TextFormat& f, Qt::Alignment alignment,
                   int minPixelSize, std::optional<QColor> color) {
    if (rect.width() <= 0 || text.isEmpty()) return 0;
    QFont font = fontOf(f);
    if (font.pixelSize() <= 0) font.setPixelSize(int(std::lround(pixelSizeOf(f.role))));
    while (font.pixelSize() > minPixelSize && QFontMetricsF(font, p.device()).horizontalAdvance(text) > rect.width())
        font.setPixelSize(font.pixelSize() - 1);
    p.save();
    p.setFont(font);
    p.setPen(color ? *color : colorOf(f));
    const QFontMetricsF fm(font, p.device());
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    if (shown != text && text_format_impl::cutLabelWatcher())
        text_format_impl::cutLabelWatcher()(p.device(), p.transform().mapRect(rect), text);
    if (!(alignment & Qt::AlignVertical_Mask)) alignment |= Qt::AlignVCenter;
    p.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
    p.restore();
    return std::min(rect.width(), int(std::ceil(fm.horizontalAdvance(shown))));
}

// Rounded up before the extra 2: a text 40.3 wide gives 43.
int textWidth(const TextFormat& f, const QString& text) {
    // Room for the painter's own rounding at fractional positions.
    return int(std::ceil(QFontMetricsF(fontOf(f)).horizontalAdvance(text))) + 2;
}
