/*
 * Sets up a chip whose marked state comes from the owner; a click only calls onTap.
 */
#include "ui/widget/filter/filter_date_period_button.h"

#include "ui/theme/metrics.h"

FilterDatePeriodButton::FilterDatePeriodButton(Options o, QWidget* parent)
    : ZVChip(o.title, Look{.radius = metrics::radius::m, .hintWhenUnmarked = o.hintWhenUnselected}, parent) {
    setObjectName(QStringLiteral("filterChip"));
    setAccessibleName(o.title);
    setMarked(o.isSelected);
    if (o.onTap) connect(this, &QAbstractButton::clicked, this, o.onTap);
}

// The accessible name must follow the text, and the layout is asked to measure the chip again.
void FilterDatePeriodButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}
