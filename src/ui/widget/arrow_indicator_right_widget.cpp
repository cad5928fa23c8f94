/*
 * Draws one chevron glyph in a fixed square widget. The options hold direction, size and colour,
 * and glyph(), iconSize() and shownColor() resolve them at each call, so a theme change or
 * setColor() needs only a repaint to show.
 */
#include "ui/widget/arrow_indicator_right_widget.h"

#include "ui/base/base.h"
#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>

namespace arrow_indicator_right_widget_impl {
constexpr double kDefaultSize = 17; // the default text size of the platform style
} // namespace arrow_indicator_right_widget_impl

ArrowIndicatorRightWidget::ArrowIndicatorRightWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("arrowIndicator"));
    setFocusPolicy(Qt::NoFocus);
    // The square is fixed once from the options, rounded to whole pixels: a size of 17.5 gives 18
    // x 18.
    setFixedSize(iconSize(), iconSize());
    setAttribute(Qt::WA_TranslucentBackground);
    AppTheme::watch(this, [this] { update(); });
}

// An empty value drops the own colour, and the arrow follows the theme's hint colour again.
void ArrowIndicatorRightWidget::setColor(std::optional<QColor> c) {
    _o.color = std::move(c);
    update();
}

QString ArrowIndicatorRightWidget::glyph() const {
    return _o.isRight ? QStringLiteral("chevron_right") : QStringLiteral("expand_more");
}

int ArrowIndicatorRightWidget::iconSize() const {
    return qRound(_o.size.value_or(arrow_indicator_right_widget_impl::kDefaultSize));
}

QColor ArrowIndicatorRightWidget::shownColor() const { return _o.color.value_or(AppTheme::current().hintColor); }

void ArrowIndicatorRightWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    IconSet::paint(p, QRectF(rect()), glyph(), shownColor());
}

QWidget* buildArrowIndicator(const QWidget*, std::optional<QColor> color) {
    return new ArrowIndicatorRightWidget({.size = 20, .color = std::move(color), .isRight = true});
}
