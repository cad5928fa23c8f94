#include "ui/widget/listtile/zv_tap_row.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

int halfListTilePadding() {
    const QMargins m = AppTheme::current().listTilePadding;
    return (m.left() + m.right()) / 2;
}

ZVTapRow::ZVTapRow(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    AppTheme::watch(this, [this] { update(); });
}

void ZVTapRow::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ZVTapRow::setCorners(const RoundCorners& c) {
    _corners = c;
    update();
}

QColor ZVTapRow::shownBackground() const { return _bg.value_or(AppTheme::current().cardColor); }

void ZVTapRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    const QPainterPath shape = _corners.path(QRectF(rect()));
    p.fillPath(shape, shownBackground());
    if (_pressed) {
        QColor wash = t.hintColor;
        wash.setAlphaF(0.12f);
        p.fillPath(shape, wash);
    }
    if (_bottomLine) {
        const double h = std::max(t.dividerThickness, 1.0 / devicePixelRatioF());
        p.fillRect(QRectF(0, height() - h, width(), h), t.dividerColor);
    }
    if (hasFocus()) rowpaint::focusRing(p, _corners.path(QRectF(rect()).adjusted(1, 1, -1, -1)));
}

void ZVTapRow::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    _pressed = bool(_onTap);
    update();
    e->accept();
}

void ZVTapRow::mouseReleaseEvent(QMouseEvent* e) {
    const bool was = _pressed;
    _pressed = false;
    update();
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    if (was && _onTap)
        _onTap();
    else if (!_onTap)
        rowClicked();
}

void ZVTapRow::keyPressEvent(QKeyEvent* e) {
    const int k = e->key();
    if (_onTap && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ZVTapRow::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    update();
}

void ZVTapRow::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}
