/*
 * Draws a tappable period title with a down arrow and passes a picked period on to its owner. The
 * filter is held here for the title and as the picker's starting value, but a pick does not change
 * it. The pick travels from the picker through picked() to the callback, and the title changes
 * only when setFilter() is called.
 */
#include "ui/home_page/appbar/app_bar_chose_month_widget.h"

#include "generated/s.h"
#include "logic/state/home_period_logic.h"
#include "ui/icons/icon_set.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

AppBarChoseMonthWidget::AppBarChoseMonthWidget(DateFilter filter, OnChange onChange, bool showRangeConfig,
                                               QWidget* parent)
    : PressableWidget(parent), _filter(std::move(filter)), _onChange(std::move(onChange)),
      _showRangeConfig(showRangeConfig) {
    setObjectName(QStringLiteral("appBarChoseMonth"));
    setAccessibleName(S::of().a11y_current_month());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    AppTheme::watch(this, [this] {
        updateGeometry();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The picker's callback can run after this widget is gone, so it holds a guarded pointer
        // and drops the pick in that case.
        QPointer<AppBarChoseMonthWidget> self(this);
        showMonthPicker(this, _filter,
                        [self](const DateFilter& f) {
                            if (self) self->picked(f);
                        },
                        {.showRangeConfig = _showRangeConfig});
    });
}

void AppBarChoseMonthWidget::setFilter(const DateFilter& filter) {
    // A new title can have another width, so the layout is asked again as well as the repaint.
    _filter = filter;
    updateGeometry();
    update();
}

QString AppBarChoseMonthWidget::title() const { return home_period::chooserTitle(_filter); }

void AppBarChoseMonthWidget::picked(const DateFilter& filter) {
    // Copied before the callback, which may call setFilter() and overwrite _filter while the old
    // value is still in use.
    const DateFilter old = _filter;
    if (_onChange) _onChange(old, filter);
}

QSize AppBarChoseMonthWidget::sizeHint() const {
    const QFontMetrics fm(fontOf(textformat::barTitle));
    // Must agree with paintEvent(): at this width the text area there comes out as the title's
    // width plus space::s minus space::xs.
    return {textWidth(textformat::barTitle, title()) + metrics::space::xs + metrics::size::iconLarge +
                metrics::space::s,
            std::max(fm.height(), metrics::size::iconLarge) + metrics::space::s};
}

void AppBarChoseMonthWidget::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow is anchored to the right edge and the title is right-aligned against it, so extra
    // width opens on the left.
    const int iconX = width() - metrics::size::iconLarge - metrics::space::xs;
    paintText(p, QRect(metrics::space::xs, 0, iconX - metrics::space::xs, height()), title(), textformat::barTitle,
              Qt::AlignVCenter | Qt::AlignRight);
    IconSet::paint(
        p,
        QRectF(iconX, (height() - metrics::size::iconLarge) / 2.0, metrics::size::iconLarge, metrics::size::iconLarge),
        QStringLiteral("arrow_drop_down"), colorOf(textformat::barTitle));
    if (hasFocus())
        rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s, {.color = t.scheme.secondary, .width = 1.5});
}
