/*
 * Paints a plain background under an optional app bar, looking the colour up at each paint so that
 * a theme change needs only a repaint.
 */
#include "ui/common/lazy_load_empty_page.h"

#include "ui/theme/app_theme.h"
#include "ui/widget/appbar/app_theme_builders.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

LazyLoadEmptyPage::LazyLoadEmptyPage() : LazyLoadEmptyPage(Options{}) {}

LazyLoadEmptyPage::LazyLoadEmptyPage(Options o, QWidget* parent) : QWidget(parent), _o(std::move(o)) {
    setObjectName(QStringLiteral("lazyLoadEmptyPage"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (_o.title) {
        _bar = app_theme::buildAppBar(*_o.title, {.centerTitle = _o.centerTitle, .leading = _o.leading});
        col->addWidget(_bar);
    } else if (_o.leading) {
        // Nothing holds a leading view without a bar.
        _o.leading->setParent(this);
        // As a child, the view is deleted with the page; hiding it keeps it off the blank area.
        _o.leading->hide();
    }
    // Takes up the remaining height, which holds the bar at the top.
    col->addStretch(1);
    AppTheme::watch(this, [this] { update(); });
}

QColor LazyLoadEmptyPage::background() const { return _o.backgroundColor.value_or(AppTheme::current().canvasColor); }

void LazyLoadEmptyPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
}
