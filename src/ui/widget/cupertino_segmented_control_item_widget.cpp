/*
 * Fits one text label into the width its control gives it and paints it. fit() chooses text, font
 * and padding for the present size, and paintEvent() draws just that choice. sizeHint(),
 * narrowWidth() and heightForWidth() answer the layout from the same label font, so what they
 * promise matches what fit() tries.
 */
#include "ui/widget/cupertino_segmented_control_item_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace cupertino_segmented_control_item_widget_impl {
constexpr int kTightPadding = metrics::space::hair;
constexpr double kShrinkStep = 0.5;
constexpr double kSmallestPoint = metrics::font::chartLabel;
// The box is 65536 px tall so that height never limits the wrapping, and at least 1 px wide
// because the room can be zero or negative once padding is taken off.
QRect wrapped(const QFontMetrics& fm, const QString& text, int room) {
    return fm.boundingRect(QRect(0, 0, std::max(1, room), 1 << 16), Qt::AlignCenter | Qt::TextWordWrap, text);
}
int wrappedHeight(const QFontMetrics& fm, const QString& text, int room) { return wrapped(fm, text, room).height(); }
// Can exceed the room when a single word is wider than it, since wrapping breaks only between
// words.
int wrappedWidth(const QFontMetrics& fm, const QString& text, int room) { return wrapped(fm, text, room).width(); }
} // namespace cupertino_segmented_control_item_widget_impl

CupertinoSegItem::CupertinoSegItem(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setAccessibleName(_o.text);
    AppTheme::watch(this, [this] {
        // The font comes from the theme, so a theme change can alter the size hint as well as the
        // look.
        updateGeometry();
        update();
    });
}

void CupertinoSegItem::setColor(std::optional<QColor> c) {
    _color = c;
    update();
}

QColor CupertinoSegItem::shownColor() const { return _color ? *_color : AppTheme::current().bodyMedium.color; }

int CupertinoSegItem::horizontalPadding() const { return _o.small ? metrics::space::s : metrics::space::m; }

QFont CupertinoSegItem::labelFont() const {
    QFont f = AppTheme::current().bodyMedium.font();
    f.setPointSizeF(_o.small ? metrics::font::caption : metrics::font::body);
    return f;
}

QSize CupertinoSegItem::sizeHint() const {
    const QFontMetrics fm(labelFont());
    return {fm.horizontalAdvance(_o.text) + 2 * horizontalPadding(), fm.height()};
}

int CupertinoSegItem::narrowWidth() const {
    using namespace cupertino_segmented_control_item_widget_impl;
    const QFontMetrics fm(labelFont());
    int word = 0;
    for (const QString& w : _o.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        word = std::max(word, fm.horizontalAdvance(w));
    // Capped at the size hint, so the narrow width never exceeds the normal one.
    return std::min(word + 2 * kTightPadding, sizeHint().width());
}

int CupertinoSegItem::heightForWidth(int w) const {
    using namespace cupertino_segmented_control_item_widget_impl;
    const QFontMetrics fm(labelFont());
    const int room = w - 2 * kTightPadding;
    // Text without a space cannot wrap, so it asks for one line however narrow the width.
    if (fm.horizontalAdvance(_o.text) <= room || !_o.text.contains(QLatin1Char(' '))) return fm.height();
    return std::max(fm.height(), wrappedHeight(fm, _o.text, room));
}

CupertinoSegItem::Fit CupertinoSegItem::fit() const {
    using namespace cupertino_segmented_control_item_widget_impl;
    QFont f = labelFont();
    // At full size the normal side room is tried first, then the tight one.
    for (int pad : {horizontalPadding(), kTightPadding}) {
        if (QFontMetrics(f).horizontalAdvance(_o.text) <= width() - 2 * pad) return {_o.text, f, pad};
    }
    const int room = width() - 2 * kTightPadding;
    const bool canWrap = _o.text.contains(QLatin1Char(' '));
    // Begins again at full size, so wrapping is tried before any shrinking. At each size one line
    // is preferred to a wrapped text; from 14 points the sizes run 14, 13.5, 13 and so on.
    for (double size = f.pointSizeF(); size >= kSmallestPoint; size -= kShrinkStep) {
        f.setPointSizeF(size);
        const QFontMetrics fm(f);
        if (fm.horizontalAdvance(_o.text) <= room) return {_o.text, f, kTightPadding};
        // The height check limits the number of lines, and the width check rejects a wrap whose
        // longest word would still stick out.
        if (canWrap && wrappedHeight(fm, _o.text, room) <= height() && wrappedWidth(fm, _o.text, room) <= room)
            return {_o.text, f, kTightPadding, true};
    }
    // Here f holds the last size tried, so the elided text is measured and drawn in the same font.
    return {QFontMetrics(f).elidedText(_o.text, Qt::ElideRight, room), f, kTightPadding};
}

void CupertinoSegItem::paintEvent(QPaintEvent*) {
    const Fit label = fit();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(label.font);
    p.setPen(shownColor());
    p.drawText(rect().adjusted(label.padding, 0, -label.padding, 0),
               Qt::AlignCenter | (label.twoLines ? Qt::TextWordWrap : 0), label.text);
}
