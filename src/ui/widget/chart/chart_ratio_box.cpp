/*
 * Keeps a chart at a width-to-height ratio by asking the layout for a matching height and centring
 * the chart vertically when it gets more.
 */
#include "ui/widget/chart/chart_ratio_box.h"

#include "ui/widget/chart/chart_view_base.h"

#include <QtWidgets/QSizePolicy>

namespace chart {

ChartAspectBox::ChartAspectBox(QWidget* child, double ratio, QMargins insets, QWidget* parent)
    : QWidget(parent), _child(child), _ratio(ratio), _insets(insets) {
    // The new parent owns the child and deletes it with itself.
    if (_child) _child->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

double ChartAspectBox::ratio() const { return _ratio > 0 ? _ratio : defaultChartRatio(this); }

// With width 360, insets of 10 all round and ratio 2: 340 / 2 + 20 = 190.
int ChartAspectBox::heightForWidth(int width) const {
    const int inner = std::max(0, width - _insets.left() - _insets.right());
    return int(inner / ratio()) + _insets.top() + _insets.bottom();
}

QSize ChartAspectBox::sizeHint() const { return {360, heightForWidth(360)}; }

QSize ChartAspectBox::minimumSizeHint() const { return {120, heightForWidth(120)}; }

void ChartAspectBox::resizeEvent(QResizeEvent*) {
    if (!_child) return;
    const QRect inner = rect().marginsRemoved(_insets);
    // In a box that is too low the child keeps the full width and gives up the ratio.
    const int h = std::min(inner.height(), int(inner.width() / ratio()));
    _child->setGeometry(inner.left(), inner.top() + (inner.height() - h) / 2, inner.width(), h);
}

} // namespace chart
