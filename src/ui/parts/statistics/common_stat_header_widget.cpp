/*
 * Sets up a centred label with a bold title style and more space above than below.
 */
#include "ui/parts/statistics/common_stat_header_widget.h"

#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"

CommonStatHeaderWidget::CommonStatHeaderWidget(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, metrics::space::m, 0, metrics::space::s);
    bindText(this, textformat::title.bold());
}
