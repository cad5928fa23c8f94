/*
 * Draws one glyph in a fixed square and repaints on theme changes. The colour is looked up at each
 * paint, so a role colour follows the theme while an explicit one stays.
 */
#include "ui/icons/icon_view.h"

#include "ui/icons/icon_set.h"
#include "ui/theme/app_theme.h"

#include <QtGui/QPainter>

IconView::IconView(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setFixedSize(_o.size, _o.size);
    setAttribute(Qt::WA_TranslucentBackground);
    AppTheme::watch(this, [this] { update(); });
}

void IconView::setColor(std::optional<QColor> c) {
    _o.color = std::move(c);
    update();
}

QColor IconView::shownColor() const { return _o.color ? *_o.color : IconSet::roleColor(_o.role); }

void IconView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    IconSet::paint(p, QRectF(rect()), _o.glyph, shownColor());
}
