/*
 * Paints the common row surface and runs its tap callback. A click reaches _onTap through the
 * button's clicked signal, and setOnTap() keeps the pressable state in step with whether a
 * callback is set. The paint goes from background to pressed wash, bottom line and focus ring,
 * each over the last.
 */
#include "ui/widget/listtile/zv_tap_row.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

int halfListTilePadding() {
    const QMargins m = AppTheme::current().listTilePadding;
    // Integer division rounds down: margins of 16 and 17 give 16.
    return (m.left() + m.right()) / 2;
}

ZVTapRow::ZVTapRow(QWidget* parent) : PressableWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setPressable(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onTap) _onTap();
    });
    AppTheme::watch(this, [this] { update(); });
}

void ZVTapRow::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setPressable(bool(_onTap));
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
    if (isDown()) {
        QColor wash = t.hintColor;
        wash.setAlphaF(0.12f);
        p.fillPath(shape, wash);
    }
    if (_bottomLine) {
        const double h = std::max(t.dividerThickness, 1.0 / devicePixelRatioF());
        p.fillRect(QRectF(0, height() - h, width(), h), t.dividerColor);
    }
    // Inset by 1, half the ring's default width of 2, since this overload strokes the path as it
    // is.
    if (hasFocus()) rowpaint::focusRing(p, _corners.path(QRectF(rect()).adjusted(1, 1, -1, -1)));
}
