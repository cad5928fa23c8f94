/*
 * Draws a line of white text centred on a rounded, filled rectangle, either as a fixed-size widget
 * or through static helpers into a painter that the caller owns. Both ways share one font and one
 * padding, so a rectangle of the size sizeFor returns fits what paintBadge draws. The widget
 * passes its stored text and colour to the same helpers.
 */
#include "ui/widget/status_badge_widget.h"

#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>

namespace status_badge_widget_impl {
constexpr int kPadX = 8, kPadY = 4;
constexpr double kRadius = 24, kFont = 12;
} // namespace status_badge_widget_impl

StatusBadgeWidget::StatusBadgeWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("statusBadge"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(_o.text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    AppTheme::watch(this, [this] {
        setFont(badgeFont());
        updateGeometry();
        update();
    });
}

QFont StatusBadgeWidget::badgeFont() {
    return TextStyle{Qt::white, status_badge_widget_impl::kFont, std::nullopt}.font();
}

QSize StatusBadgeWidget::sizeFor(const QString& text) {
    const QFontMetrics fm(badgeFont());
    // The two spaces are measured because paintBadge draws them too.
    return {fm.horizontalAdvance(QLatin1Char(' ') + text + QLatin1Char(' ')) + 2 * status_badge_widget_impl::kPadX,
            fm.height() + 2 * status_badge_widget_impl::kPadY};
}

QSize StatusBadgeWidget::sizeHint() const { return sizeFor(_o.text); }

void StatusBadgeWidget::paintBadge(QPainter& p, const QRectF& r, const QString& text, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Half the height caps the radius: a badge 23 px high gets 11.5, so its ends are half circles,
    // and the full 24 is reached only from 48 px up.
    const double radius = std::min(status_badge_widget_impl::kRadius, r.height() / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
    p.setFont(badgeFont());
    p.setPen(Qt::white);
    p.drawText(r.adjusted(status_badge_widget_impl::kPadX, status_badge_widget_impl::kPadY,
                          -status_badge_widget_impl::kPadX, -status_badge_widget_impl::kPadY),
               Qt::AlignCenter, QLatin1Char(' ') + text + QLatin1Char(' '));
    p.restore();
}

void StatusBadgeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintBadge(p, QRectF(rect()), _o.text, _o.color);
}
