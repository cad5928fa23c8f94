/*
 * Paints a flat line by filling its own box with the palette's Window colour, which the theme
 * watcher sets from the current theme.
 */
#include "ui/widget/divider_line.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"

DividerLine::DividerLine(const QString& objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(objectName);
    setFixedHeight(metrics::size::divider);
    AppTheme::watch(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, AppTheme::current().dividerColor);
        setPalette(p);
        setAutoFillBackground(true);
    });
}
