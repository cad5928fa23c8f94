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
    setAccessibleName(text);
    refit();
    updateGeometry();
}

int ElidedLabel::fullWidth() const { return fontMetrics().horizontalAdvance(_full); }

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
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        refit();
        updateGeometry();
    }
}

void ElidedLabel::refit() {
    const int avail = contentsRect().width() - 2 * margin();
    const QString shown =
        fullWidth() <= avail ? _full : fontMetrics().elidedText(_full, Qt::ElideRight, std::max(0, avail));
    if (shown != text()) QLabel::setText(shown);
}
