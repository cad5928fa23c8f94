/*
 * Draws a short text centred on a rounded, coloured box. The margin option is set as the widget's
 * contents margins, so painting and eliding work from contentsRect() while the size hints add the
 * margin back. Size hints, eliding and painting must use the same font and padding, or a label at
 * its hinted size would cut its own text.
 */
#include "ui/widget/label/colored_label.h"

#include "ui/base/decorations.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>

namespace colored_label_impl {
constexpr int kColoredPadX = 3, kColoredPadY = 1, kRadius = 2;
} // namespace colored_label_impl

ColoredLabel::ColoredLabel(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("coloredLabel"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(_o.text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContentsMargins(_o.margin);
    // The font can change with the theme, and with it the size hint, so the layout is told as well
    // as the painter.
    AppTheme::watch(this, [this] {
        setFont(_o.textStyle.font());
        updateGeometry();
        update();
    });
}

QSize ColoredLabel::sizeHint() const {
    const QFontMetrics fm(_o.textStyle.font());
    const QMargins m = _o.margin;
    // A text 40 wide with margins of 2 on the left and right asks for 40 + 6 + 4 = 50.
    return {fm.horizontalAdvance(_o.text) + 2 * colored_label_impl::kColoredPadX + m.left() + m.right(),
            fm.height() + 2 * colored_label_impl::kColoredPadY + m.top() + m.bottom()};
}

// Leaves room for just the ellipsis across, so a layout may squeeze the label and shownText()
// shortens the text; the height is never reduced.
QSize ColoredLabel::minimumSizeHint() const {
    const QFontMetrics fm(_o.textStyle.font());
    const QMargins m = _o.margin;
    return {fm.horizontalAdvance(QStringLiteral("\u2026")) + 2 * colored_label_impl::kColoredPadX + m.left() +
                m.right(),
            fm.height() + 2 * colored_label_impl::kColoredPadY + m.top() + m.bottom()};
}

QString ColoredLabel::shownText() const {
    const QFontMetrics fm(_o.textStyle.font());
    // At a width of 50 with side margins of 2, contentsRect() is 46 and 40 is left for the text.
    const int avail = contentsRect().width() - 2 * colored_label_impl::kColoredPadX;
    return fm.horizontalAdvance(_o.text) <= avail ? _o.text : fm.elidedText(_o.text, Qt::ElideRight, avail);
}

void ColoredLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(contentsRect());
    BoxDecoration{_o.backgroundColor, std::nullopt, buildRoundCorner({.size = colored_label_impl::kRadius})}.paint(p,
                                                                                                                   box);
    p.setFont(_o.textStyle.font());
    // A style without a valid colour falls back to the theme's body text colour.
    p.setPen(_o.textStyle.color.isValid() ? _o.textStyle.color : AppTheme::current().bodyMedium.color);
    p.drawText(box.adjusted(colored_label_impl::kColoredPadX, colored_label_impl::kColoredPadY,
                            -colored_label_impl::kColoredPadX, -colored_label_impl::kColoredPadY),
               Qt::AlignCenter, shownText());
}
