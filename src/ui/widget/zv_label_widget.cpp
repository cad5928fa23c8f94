/*
 * Paints a short text on a tinted rounded box and cuts the text to the width the layout grants.
 * The size hints, shownText() and paintEvent() share the same paddings and shownFont(), so a
 * change to one of these sums has to be made in the others too. The right margin is part of the
 * widget's width but stays unpainted.
 */
#include "ui/widget/zv_label_widget.h"

#include "ui/base/decorations.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace zv_label_widget_impl {
constexpr int kPadX = 2, kPadY = 1, kRadius = 2;
constexpr double kSmallSize = 10;
} // namespace zv_label_widget_impl

ZVLabelWidget::ZVLabelWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("zvLabel"));
    setFocusPolicy(Qt::NoFocus);
    // The whole text, so a reader still gets it when the painted one is cut.
    setAccessibleName(_o.text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    AppTheme::watch(this, [this] {
        setFont(shownFont());
        updateGeometry();
        update();
    });
}

QFont ZVLabelWidget::shownFont() const {
    const TextStyle s = AppTheme::current().bodyMedium;
    return _o.large ? s.font() : s.with(std::nullopt, zv_label_widget_impl::kSmallSize).font();
}

QColor ZVLabelWidget::shownFill() const {
    QColor c = AppTheme::current().hintColor;
    c.setAlphaF(0.15f);
    return c;
}

QSize ZVLabelWidget::sizeHint() const {
    const QFontMetrics fm(shownFont());
    // A text 30 wide with a right margin of 6 asks for 30 + 4 + 6 = 40, of which the box paints
    // 34.
    return {fm.horizontalAdvance(_o.text) + 2 * zv_label_widget_impl::kPadX + qRound(_o.rightMargin.value_or(0)),
            fm.height() + 2 * zv_label_widget_impl::kPadY};
}

QSize ZVLabelWidget::minimumSizeHint() const {
    const QFontMetrics fm(shownFont());
    // Room for the ellipsis alone, which lets a layout shrink the tag below its text.
    return {fm.horizontalAdvance(QStringLiteral("\u2026")) + 2 * zv_label_widget_impl::kPadX +
                qRound(_o.rightMargin.value_or(0)),
            fm.height() + 2 * zv_label_widget_impl::kPadY};
}

QString ZVLabelWidget::shownText() const {
    const QFontMetrics fm(shownFont());
    // Depends on the present width: 60 with a right margin of 4 leaves 60 - 4 - 4 = 52 for the
    // text.
    const int avail = width() - 2 * zv_label_widget_impl::kPadX - qRound(_o.rightMargin.value_or(0));
    return fm.horizontalAdvance(_o.text) <= avail ? _o.text : fm.elidedText(_o.text, Qt::ElideRight, avail);
}

void ZVLabelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, width() - _o.rightMargin.value_or(0), height());
    p.setPen(Qt::NoPen);
    p.setBrush(shownFill());
    p.drawRoundedRect(box, zv_label_widget_impl::kRadius, zv_label_widget_impl::kRadius);
    p.setFont(shownFont());
    p.setPen(AppTheme::current().hintColor);
    p.drawText(box.adjusted(zv_label_widget_impl::kPadX, zv_label_widget_impl::kPadY, -zv_label_widget_impl::kPadX,
                            -zv_label_widget_impl::kPadY),
               Qt::AlignCenter, shownText());
}
