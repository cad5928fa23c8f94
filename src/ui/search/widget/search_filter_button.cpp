/*
 * Paints one filter button by hand from the text kept in the base button and two flags. The open
 * flag picks the arrow, and either flag switches title and arrow to the accent. setState is the
 * way in for later changes: it stores the flags and asks for a repaint, and painting reads
 * everything afresh.
 */
#include "ui/search/widget/search_filter_button.h"

#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace search_filter_button_impl {
constexpr TextFormat kLabel = textformat::body;
constexpr int kArrow = metrics::size::icon;
constexpr int kMinText = 24;
} // namespace search_filter_button_impl

SearchFilterButton::SearchFilterButton(Options o, QWidget* parent)
    : PressableWidget(parent), _open(o.isOpen), _active(o.isActive), _onTap(std::move(o.onTap)) {
    setObjectName(QStringLiteral("searchFilterButton"));
    setText(o.title);
    setAccessibleName(o.title);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A layout disregards the width hint, so the row's room sets the width, while the height stays
    // at the hint's.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Runs before the callback, so whatever that opens starts with no line edit holding the
        // focus.
        if (QWidget* f = QApplication::focusWidget(); f && f->inherits("QLineEdit")) f->clearFocus();
        if (_onTap) _onTap();
    });
    AppTheme::watch(this, [this] { update(); });
}

void SearchFilterButton::setState(const QString& title, bool isOpen, bool isActive) {
    _open = isOpen;
    _active = isActive;
    if (title != text()) {
        setText(title);
        setAccessibleName(title);
    }
    // Outside the title check, since the flags can change arrow and tint under the same title.
    update();
}

QString SearchFilterButton::arrowGlyph() const {
    return _open ? QStringLiteral("arrow_drop_up") : QStringLiteral("arrow_drop_down");
}

QSize SearchFilterButton::sizeHint() const {
    using namespace search_filter_button_impl;
    return {textWidth(kLabel, text()) + kArrow + 2 * metrics::space::s, metrics::size::row - metrics::space::s};
}

QSize SearchFilterButton::minimumSizeHint() const {
    using namespace search_filter_button_impl;
    return {kMinText + kArrow, metrics::size::row - metrics::space::s};
}

void SearchFilterButton::paintEvent(QPaintEvent*) {
    using namespace search_filter_button_impl;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().adjusted(metrics::space::xs, 0, -metrics::space::xs, 0);
    const TextFormat f = tinted() ? kLabel.in(TextColor::Accent) : kLabel;
    // Stops at 0, or a button narrower than the arrow would give the text a negative width.
    const int room = std::max(0, inner.width() - kArrow);
    const int textW = std::min(room, textWidth(kLabel, text()));
    // Centres title and arrow as one group: an inner width of 100 with text 40 and arrow 20 leaves
    // 20 on each side.
    const int left = inner.left() + (inner.width() - textW - kArrow) / 2;
    paintText(p, QRect(left, 0, textW, height()), text(), f);
    const QColor arrow = tinted() ? colorOf(f) : colorOf(kLabel);
    IconSet::paint(p, QRectF(left + textW, (height() - kArrow) / 2.0, kArrow, kArrow), arrowGlyph(), arrow);
    if (hasFocus()) rowpaint::focusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), metrics::radius::m);
}
