/*
 * Draws the weekly chart from the geometry that weekly_chart::layout() computes. The widget holds
 * the data and, on each paint, makes a short-lived ZVChartPainter with the day names and the
 * current money colours. The painter measures texts in the same font it draws with, then paints
 * axis, day names, bars and amounts. Because nothing drawn is cached, theme and colour changes
 * need only an update().
 */
#include "ui/home_page/weeklyentry/zv_weekly_chart_widget.h"

#include "generated/s.h"
#include "ui/base/base.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_format.h"
#include "utils/events.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace zv_weekly_chart_widget_impl {

// Used for both measuring and drawing; a different font in one of them would put texts off their
// boxes.
QFont labelFont() {
    QFont f = fontOf(textformat::bodySmall);
    f.setPixelSize(10);
    return f;
}

QPainterPath barPath(const weekly_chart::Bar& b) {
    QPainterPath path;
    const QRectF& r = b.rect;
    if (r.height() <= 0) return path;
    // The radius shrinks with the bar: 2.5 for one 10 wide and 40 high, 1 for one only 1 high.
    const double rad = std::min({weekly_chart::kRadius, r.height(), r.width() / 2});
    // The two shapes overlap. Qt's default odd-even rule would leave the overlap unfilled; winding
    // fills it, and simplified() then merges both into one outline.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(r, rad, rad);
    // The flat end squares off the two corners on the axis.
    const double half = r.height() / 2;
    if (b.roundTop)
        path.addRect(QRectF(r.left(), r.bottom() - half, r.width(), half));
    else
        path.addRect(QRectF(r.left(), r.top(), r.width(), half));
    return path.simplified();
}

} // namespace zv_weekly_chart_widget_impl

using namespace zv_weekly_chart_widget_impl;

ZVChartPainter::ZVChartPainter(QList<WeeklyChartEntry> series, QStringList dayNames, double progress, QColor spend,
                               QColor income)
    : _series(std::move(series)), _days(std::move(dayNames)), _progress(progress), _spend(spend), _income(income) {}

QColor ZVChartPainter::colourOf(weekly_chart::Colour c) const {
    switch (c) {
    case weekly_chart::Colour::Spend: return _spend;
    case weekly_chart::Colour::Income: return _income;
    default: return QColor(Qt::gray);
    }
}

weekly_chart::Layout ZVChartPainter::layoutAt(const QSizeF& size) const {
    const QFontMetricsF fm(labelFont());
    // The metrics are captured by value, so the function does not depend on the local fm.
    const weekly_chart::TextMeasure m{.width = [fm](const QString& t) { return fm.horizontalAdvance(t); },
                                      .height = fm.height()};
    return weekly_chart::layout(_series, _days, size.width(), size.height(), _progress, m);
}

void ZVChartPainter::paint(QPainter& p, const QSizeF& size) const {
    const weekly_chart::Layout l = layoutAt(size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor axis(Qt::gray);
    axis.setAlphaF(0.1);
    p.setPen(QPen(axis, 0.5));
    p.drawLine(QPointF(0, l.axisY), QPointF(size.width(), l.axisY));
    p.setFont(labelFont());
    p.setPen(QColor(Qt::gray));
    for (const weekly_chart::Label& d : l.dayLabels)
        p.drawText(d.rect.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextDontClip, d.text);
    p.setPen(Qt::NoPen);
    for (const weekly_chart::Bar& b : l.bars)
        p.fillPath(barPath(b), colourOf(b.colour));
    // Amounts come after the bars because a stacked label can lie over a neighbouring bar. The
    // extra pixel on either side keeps the text centred and allows for rounding of its width.
    for (const weekly_chart::Label& v : l.valueLabels) {
        p.setPen(colourOf(v.colour));
        p.drawText(v.rect.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextDontClip, v.text);
    }
    p.restore();
}

ZVWeeklyChartWidget::ZVWeeklyChartWidget(std::shared_ptr<const WeeklyEntryData> data, QWidget* parent)
    : QWidget(parent), _data(std::move(data)) {
    setObjectName(QStringLiteral("weeklyChart"));
    AppTheme::watch(this, [this] { update(); });
    // The chart reads the money colours when it paints.
    const auto token = listen(events::moneyColorSwitch, [self = QPointer<ZVWeeklyChartWidget>(this)] {
        if (self) self->update();
    });
    connect(this, &QObject::destroyed, [token] { unlisten(events::moneyColorSwitch, token); });
}

const QList<WeeklyChartEntry>& ZVWeeklyChartWidget::series() const {
    // The method returns a reference, so null data needs a list that outlives the call.
    static const QList<WeeklyChartEntry> none;
    return _data ? _data->chartData : none;
}

QString ZVWeeklyChartWidget::emptyText() { return QStringLiteral("暂无数据"); }

QStringList ZVWeeklyChartWidget::dayNames() {
    const S& s = S::of();
    // The order matters: layout() looks up weekday 1 at index 0.
    return {s.week_monday(), s.week_tuesday(),  s.week_wednesday(), s.week_thursday(),
            s.week_friday(), s.week_saturday(), s.week_sunday()};
}

void ZVWeeklyChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (series().isEmpty()) {
        paintText(p, rect(), emptyText(), textformat::body.in(TextColor::Hint), Qt::AlignCenter);
        return;
    }
    // Progress 1.0 draws the bars at full length. Bill colour 0 is passed as spend and 1 as
    // income.
    ZVChartPainter(series(), dayNames(), 1.0, getBillColor(this, 0), getBillColor(this, 1)).paint(p, size());
}
