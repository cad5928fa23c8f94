/*
 * Draws a strike through a label it holds as its only child. The label paints its own text; on
 * each paint strikeLines() works out from the label's text, font, margins and alignment where that
 * text lies, and paintEvent() strokes the result. Nothing is cached, so the strokes follow the
 * label's state at the time of painting.
 */
#include "ui/widget/compat/compat_line_through_text.h"

#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace compat_line_through_text_impl {
const QColor kSecondLineFallback(0xFF9E9E9E);
// fromRgba() keeps the alpha byte 0xB3, 179 of 255 or about 70 %; the plain QRgb constructor would
// drop it and give solid white.
const QColor kDarkStrike = QColor::fromRgba(0xB3FFFFFF);

// Left offset of a run w wide in a space of avail: with 100 and 40 it is 60 for right, 30 for
// centre and 0 otherwise.
double alignedX(Qt::Alignment a, double avail, double w) {
    if (a & Qt::AlignRight) return avail - w;
    if (a & Qt::AlignHCenter) return (avail - w) / 2;
    return 0;
}
} // namespace compat_line_through_text_impl

LineThrough::LineThrough(QLabel* text, bool isInSecondLine, QWidget* parent)
    : QWidget(parent), _text(text), _second(isInSecondLine) {
    setObjectName(QStringLiteral("lineThrough"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The layout makes the label a child of this widget, which then owns it and paints beneath it.
    l->addWidget(_text);
    AppTheme::watch(this, [this] { update(); });
}

QColor LineThrough::strikeColor() const {
    const ThemeData& t = AppTheme::current();
    if (_second)
        return t.bodySmall.color.isValid() ? t.bodySmall.color : compat_line_through_text_impl::kSecondLineFallback;
    return t.isDark() ? compat_line_through_text_impl::kDarkStrike : QColor(Qt::black);
}

QList<QLineF> LineThrough::strikeLines() const {
    QList<QLineF> out;
    if (!_text || _text->text().isEmpty()) return out;
    const QRect area =
        _text->contentsRect().adjusted(_text->margin(), _text->margin(), -_text->margin(), -_text->margin());
    const QPointF origin = _text->mapTo(this, area.topLeft());
    const double avail = area.width();
    const Qt::Alignment align = _text->alignment();
    if (!_text->wordWrap()) {
        // Text wider than the label is cut, so the stroke stops at the available width: 150 px of
        // text in 100 px gets a 100 px stroke.
        const double w = std::min<double>(_text->fontMetrics().horizontalAdvance(_text->text()), avail);
        const double x = origin.x() + compat_line_through_text_impl::alignedX(align, avail, w);
        const double y = origin.y() + area.height() / 2.0;
        out << QLineF(x, y, x + w, y);
        return out;
    }
    // Repeats the word wrap with the label's font and width to learn where the lines break.
    QTextLayout layout(_text->text(), _text->font());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(avail);
        line.setPosition(QPointF(0, y));
        // After the loop y is the height of the whole text block, which the vertical alignment
        // below needs.
        y += line.height();
    }
    layout.endLayout();
    double top = origin.y();
    // A block 40 high in an area of 60 starts 10 lower when centred and 20 lower at the bottom.
    if (align & Qt::AlignVCenter) top += (area.height() - y) / 2;
    if (align & Qt::AlignBottom) top += area.height() - y;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The natural width ends a stroke with the words of its line, so a short last line gets a
        // short stroke.
        const double w = line.naturalTextWidth();
        const double x = origin.x() + compat_line_through_text_impl::alignedX(align, avail, w);
        const double mid = top + line.y() + line.height() / 2;
        out << QLineF(x, mid, x + w, mid);
    }
    return out;
}

void LineThrough::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(strikeColor());
    pen.setWidthF(kStrokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    for (const QLineF& l : strikeLines())
        p.drawLine(l);
}
