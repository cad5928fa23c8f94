/*
 * A centred heading label whose bold font and text colour are set from the theme inside a watch
 * callback, with the rest of its palette left as it was.
 */
#include "ui/statistics/common_stat_header_widget.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

CommonStatHeaderWidget::CommonStatHeaderWidget(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, metrics::space::m, 0, metrics::space::s);
    AppTheme::watch(this, [this] {
        const ThemeData& t = AppTheme::current();
        setFont(t.titleMedium.with(std::nullopt, std::nullopt, 700).font());
        QPalette p = palette();
        p.setColor(QPalette::WindowText, t.bodyLarge.color);
        setPalette(p);
    });
}
