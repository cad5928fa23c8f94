#include "ui/widget/zv_chip.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

ZVChip::ZVChip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    AppTheme::watch(this, [this] { update(); });
}

void ZVChip::setMarked(bool marked) {
    if (_marked == marked) return;
    _marked = marked;
    updateGeometry();
    update();
}

QFont ZVChip::labelFont() const {
    QFont f = font();
    f.setPointSizeF(metrics::font::body * 0.75);
    if (_marked) f.setBold(true);
    return f;
}

QSize ZVChip::sizeHint() const {
    QFont bold = labelFont();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return {fm.horizontalAdvance(text()) + 2 * metrics::space::m, fm.height() + 2 * metrics::space::s};
}

QSize ZVChip::minimumSizeHint() const { return sizeHint().expandedTo(minimumSize()); }

void ZVChip::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor bg = t.canvasColor;
    QColor fg = t.bodyMedium.color;
    if (_marked) {
        bg = t.scheme.secondary;
        bg.setAlphaF(0.2);
        fg = t.scheme.secondary;
    }
    if (isDown()) bg = bg.darker(110);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(t.scheme.secondary, 1) : QPen(Qt::NoPen));
    p.setBrush(bg);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(labelFont());
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void ZVChip::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
