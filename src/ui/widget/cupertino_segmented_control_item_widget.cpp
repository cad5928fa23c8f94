#include "ui/widget/cupertino_segmented_control_item_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

#include <QtGui/QPainter>

CupertinoSegItem::CupertinoSegItem(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setAccessibleName(_o.text);
    AppTheme::watch(this, [this] {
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

void CupertinoSegItem::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(labelFont());
    p.setPen(shownColor());
    const QRect r = rect().adjusted(horizontalPadding(), 0, -horizontalPadding(), 0);
    const QFontMetrics fm(labelFont());
    const bool fits = fm.horizontalAdvance(_o.text) <= r.width();
    p.drawText(r, Qt::AlignCenter, fits ? _o.text : fm.elidedText(_o.text, Qt::ElideRight, r.width()));
}
