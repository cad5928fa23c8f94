/*
 * Draws a card-like row with the current server region and lets the user pick another from a
 * dialog. The region itself lives in locationProvider. A choice goes to chooseLocation, and the
 * label is filled from the provider's watch, not from the dialog's callbacks, so it also follows
 * changes made elsewhere, such as LoginLogic::_guessLocation.
 */
#include "ui/account/location_widget.h"

#include "generated/s.h"
#include "logic/account/location_provider.h"
#include "ui/base/decorations.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/zv_dialog_react.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

LocationWidget::LocationWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("locationWidget"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::m, metrics::space::m);
    _title = new QLabel(S::of().location_title());
    _value = new QLabel;
    _value->setTextFormat(Qt::PlainText);
    row->addWidget(_title);
    row->addStretch(1);
    row->addWidget(_value);
    row->addWidget(new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon}));
    // The callback covers later changes; the first value is put in by hand right after it.
    auto provider = locationProvider().watch(this, [this] { _value->setText(shownName()); });
    _value->setText(provider->value());
    bindText(_title, textformat::body);
    bindText(_value, textformat::caption);
    // paintEvent reads the theme's colours anew each time, so a repaint is enough after a theme
    // switch.
    AppTheme::watch(this, [this] { update(); });
}

QString LocationWidget::shownName() const { return locationProvider().get()->value(); }

void LocationWidget::mouseReleaseEvent(QMouseEvent* e) {
    // The release decides, and it must be inside the row: pressing, dragging off and letting go
    // opens nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->pos())) _showLocationSheet();
}

void LocationWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = AppTheme::current();
    p.setPen(QPen(t.dividerColor, 1));
    p.setBrush(t.cardColor);
    // A pen one pixel wide is centred on its path. Moving the path in by half a pixel, from 0.5 to
    // 299.5 in a row 300 wide, keeps the border sharp and unclipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::radius::m, metrics::radius::m);
}

void LocationWidget::_showLocationSheet() {
    const S& s = S::of();
    showSimpleOptionsDialog(this, s.location_title(), s.location_hint_in_dialog(),
                            {{s.location_option_china(), [] { chooseLocation(false); }},
                             {s.location_option_overseas(), [] { chooseLocation(true); }}});
}
