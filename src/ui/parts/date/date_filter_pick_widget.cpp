/*
 * Draws and runs the period bar, two arrows around a title that opens the month picker. A step or
 * a pick does not change the bar's own filter: it goes to onChange, and the bar shows it once the
 * owner calls setDateFilter(), which stores it and runs refresh(). The title button paints itself
 * from the two strings given to setLines(). Its sizeHint() and paintEvent() rely on the same
 * fonts, gaps and arrow size, so they must be changed together.
 */
#include "ui/parts/date/date_filter_pick_widget.h"

#include "ui/icons/icon_set.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/parts/date/date_filter_pick_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "ui/widget/list/row_painter.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace date_filter_pick_widget {
constexpr TextFormat kTitle = textformat::body.withWeight(500);
constexpr TextFormat kSecond = textformat::caption;
constexpr int kArrowIcon = 16;
} // namespace date_filter_pick_widget

DateFilterCenterWidget::DateFilterCenterWidget(QWidget* parent) : PressableWidget(parent) {
    setObjectName(QStringLiteral("dateFilterCenter"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // A theme change can alter the fonts as well as the colors, so the size is asked for again
    // along with the repaint.
    AppTheme::watch(this, [this] {
        updateGeometry();
        update();
    });
}

void DateFilterCenterWidget::setLines(const QString& title, const QString& second) {
    _title = title;
    _second = second;
    // The text is painted by hand and not set on the button, so assistive tools get it through
    // this name.
    setAccessibleName(second.isEmpty() ? title : title + QLatin1Char(' ') + second);
    updateGeometry();
    update();
}

QSize DateFilterCenterWidget::sizeHint() const {
    using namespace date_filter_pick_widget;
    // The wider of the two lines counts, with the gap and the arrow belonging to the first. A
    // title of 100 and a second line of 90 give 116 plus the gap, before the side padding.
    const int w = std::max(textWidth(kTitle, _title) + metrics::space::xs + kArrowIcon, textWidth(kSecond, _second));
    int h = QFontMetrics(fontOf(kTitle)).height();
    if (!_second.isEmpty()) h += QFontMetrics(fontOf(kSecond)).height();
    return {w + 2 * metrics::space::s, h + 2 * metrics::space::xs};
}

void DateFilterCenterWidget::paintEvent(QPaintEvent*) {
    using namespace date_filter_pick_widget;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int titleH = QFontMetrics(fontOf(kTitle)).height();
    const int secondH = _second.isEmpty() ? 0 : QFontMetrics(fontOf(kSecond)).height();
    const int top = (height() - titleH - secondH) / 2;
    // The title gives way so that the arrow still fits. In a width of 200, a title of 300 is cut
    // to 184 less the gap, left becomes 0 and the arrow ends at the right edge.
    const int titleW = std::min(textWidth(kTitle, _title), width() - kArrowIcon - metrics::space::xs);
    const int left = (width() - titleW - metrics::space::xs - kArrowIcon) / 2;
    paintText(p, QRect(left, top, titleW, titleH), _title, kTitle, Qt::AlignCenter);
    const double dpr = devicePixelRatioF();
    // Rendered in device pixels and drawn into a logical square of 16, so it stays sharp: at a
    // ratio of 2 the image is 32 by 32.
    QImage arrow = IconSet::renderAsset(QStringLiteral("ic_chevron_down.svg"),
                                        QSize(int(kArrowIcon * dpr), int(kArrowIcon * dpr)), colorOf(kTitle));
    if (!arrow.isNull())
        p.drawImage(
            QRectF(left + titleW + metrics::space::xs, top + (titleH - kArrowIcon) / 2.0, kArrowIcon, kArrowIcon),
            arrow);
    // The second line is centered on the full width, not under the title alone, since it may be
    // the wider one.
    if (secondH) paintText(p, QRect(0, top + titleH, width(), secondH), _second, kSecond, Qt::AlignCenter);
    if (hasFocus())
        rowpaint::focusRing(p, QRectF(rect()), metrics::radius::s,
                            {.color = AppTheme::current().scheme.primary, .width = 1.5});
}

DateFilterPickWidget::DateFilterPickWidget(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("dateFilterPick"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(metrics::space::l, metrics::space::xs, metrics::space::l, metrics::space::xs);
    row->setSpacing(metrics::space::s);
    _prev = new MonthSwitchArrowButton({.left = true, .onTap = [this] { step(true); }});
    _prev->setObjectName(QStringLiteral("dateFilterPrevious"));
    _next = new MonthSwitchArrowButton({.left = false, .onTap = [this] { step(false); }});
    _next->setObjectName(QStringLiteral("dateFilterNext"));
    _center = new DateFilterCenterWidget;
    connect(_center, &QAbstractButton::clicked, this, [this] { chooseMonth(); });
    // With expand, the stretches on both sides take the spare width and the arrows stay close to
    // the title. Without it the title takes that width and the arrows move to the edges.
    if (_o.expand) row->addStretch(1);
    row->addWidget(_prev);
    row->addWidget(_center, _o.expand ? 0 : 1);
    row->addWidget(_next);
    if (_o.expand) row->addStretch(1);
    refresh();
}

void DateFilterPickWidget::setDateFilter(const DateFilter& filter) {
    _o.filter = filter;
    refresh();
}

void DateFilterPickWidget::setBookConfig(const std::optional<BookConfig>& config) {
    _o.bookConfig = config;
    refresh();
}

void DateFilterPickWidget::refresh() {
    const DateFilter& f = _o.filter;
    // The builder may return nothing for a period, and the filter's own title is then used.
    std::optional<QString> title = _o.titleBuilder ? _o.titleBuilder(f) : std::nullopt;
    QString second;
    // The span is asked for only when a month is shown and the book has custom months. An empty
    // string leaves the title as a single line.
    if (f.isMonthFilter() && _o.bookConfig && _o.bookConfig->isCustomMonth())
        second = BookConfig::getRangDisplay(&*_o.bookConfig, f.year, f.month, {.simply = true}).value_or(QString());
    _center->setLines(title.value_or(f.getTitleForStat()), second);
    const bool arrows = date_filter_pick::supportQuickSwitch(f);
    _prev->setVisible(arrows);
    _next->setVisible(arrows);
}

bool DateFilterPickWidget::step(bool previous) {
    // Asked before the target is worked out, so it is also called for a step that maxDate then
    // refuses.
    if (_o.beforeSwitch && !_o.beforeSwitch(previous)) return false;
    const std::optional<DateFilter> target = date_filter_pick::stepped(_o.filter, previous, _o.maxDate);
    if (!target) return false;
    // The target is a separate copy, so the owner may call setDateFilter() from inside this call.
    if (_o.onChange) _o.onChange(*target);
    return true;
}

void DateFilterPickWidget::chooseMonth() {
    MonthPickerOptions mo;
    if (_o.maxDate) mo.maxYear = _o.maxDate->year();
    showMonthPicker(
        this, date_filter_pick::pickerStart(_o.filter),
        [self = QPointer<DateFilterPickWidget>(this)](const DateFilter& picked) {
            // The picker may answer after the bar is gone, hence the guarded pointer. The period
            // is created anew from the year and month, so nothing else of the pick is passed on.
            if (self && self->_o.onChange) self->_o.onChange(DateFilter::create(picked.year, {.month = picked.month}));
        },
        mo);
}
