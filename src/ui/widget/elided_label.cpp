/*
 * Keeps the whole text apart from the text QLabel shows, and cuts the shown one again when the
 * text, size, font or style changes. The preferred width is measured on the whole text, so a label
 * that was cut still asks for its full width and can grow back. The measure is cached, with -1
 * meaning stale.
 */
#include "ui/widget/elided_label.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    _full = text;
    _fullWidth = -1;
    // A screen reader gets the whole text even while the label shows a cut one.
    setAccessibleName(text);
    refit();
    updateGeometry();
}

int ElidedLabel::fullWidth() const {
    // Shaping is the dear part of a label: the refit and both size hints share one measure.
    if (_fullWidth < 0) _fullWidth = _full.isEmpty() ? 0 : fontMetrics().horizontalAdvance(_full);
    return _fullWidth;
}

QSize ElidedLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    return {fullWidth() + m.left() + m.right() + 2 * margin(),
            fontMetrics().height() + m.top() + m.bottom() + 2 * margin()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins m = contentsMargins();
    const int w = _full.isEmpty() ? 0 : fontMetrics().horizontalAdvance(QStringLiteral("\u2026"));
    return {w + m.left() + m.right() + 2 * margin(), fontMetrics().height() + m.top() + m.bottom() + 2 * margin()};
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    refit();
}

void ElidedLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    // Either change can alter the font metrics, so the cached width must be dropped before refit()
    // reads it.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        _fullWidth = -1;
        refit();
        updateGeometry();
    }
}

void ElidedLabel::refit() {
    // With a full width of 120, a space of 120 keeps the text whole and one of 80 cuts it. Margins
    // wider than the label make this negative, hence the clamp to 0.
    const int avail = contentsRect().width() - 2 * margin();
    const QString shown =
        fullWidth() <= avail ? _full : fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, avail));
    if (shown != text()) QLabel::setText(shown);
}
