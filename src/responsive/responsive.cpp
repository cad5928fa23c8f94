/*
 * Turns window sizes into grid, chart and spacing values and switches a view's child to match.
 * ResponsiveView filters its window's events; a resize or a show runs relayout(), which renews the
 * watch, picks the child and ends in formChanged() for subclasses.
 */
#include "responsive/responsive.h"

#include <QtCore/QEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QStackedLayout>

namespace responsive_impl {
double gDevicePixelRatio = -1;
int gContentPaddingH = -1;
} // namespace responsive_impl

using namespace responsive_impl;

QSize Responsive::windowSize(const QWidget* context) {
    if (!context) return {};
    return context->window()->size();
}

double Responsive::devicePixelRatio(const QWidget* context) {
    if (gDevicePixelRatio > 0) return gDevicePixelRatio;
    double r = context ? context->window()->devicePixelRatioF() : 1.0;
    gDevicePixelRatio = r > 0 ? r : 1.0;
    return gDevicePixelRatio;
}

std::pair<int, double> ResponsiveExt::getGridItemColumnAndRatio(QSize s) {
    // Must come before the tablet test, whose range contains it: width 600 gives 3 columns, width
    // 900 gives 4.
    if (Responsive::isSmallTablet(s)) return {3, 2.8};
    if (Responsive::isTablet(s)) return {4, 3.0};
    if (Responsive::isDesktop(s)) return {6, 2.4};
    if (Responsive::isSmallPhone(s)) return {2, 2.4};
    return {2, 3.3};
}

double ResponsiveExt::getChartRatio(QSize s) {
    if (Responsive::isTablet(s)) return 3.6;
    if (Responsive::isDesktop(s)) return 4.8;
    return 2;
}

// Orientation matters only below the tablet width: 480x320 gives 3.2, 320x480 gives 16:9.
double getChartRatio(QSize s) {
    if (Responsive::isDesktop(s)) return 3;
    if (Responsive::isTablet(s)) return 3.2;
    if (Responsive::isLandscape(s)) return 3.2;
    return 16.0 / 9.0;
}

double getChartRatio(const QWidget* c) { return getChartRatio(Responsive::windowSize(c)); }

int Dimens::getContentPaddingH() {
    if (gContentPaddingH < 0) gContentPaddingH = 16;
    return gContentPaddingH;
}

ResponsiveView::ResponsiveView(QWidget* desktop, QWidget* tablet, QWidget* mobile, QWidget* parent)
    : QWidget(parent), _stack(new QStackedLayout(this)), _desktop(desktop), _tablet(tablet), _mobile(mobile) {
    _stack->setContentsMargins(0, 0, 0, 0);
    // ResponsiveSimple passes one widget for both desktop and tablet; the indexOf test keeps it
    // from being added twice.
    for (QWidget* w : {desktop, tablet, mobile})
        if (w && _stack->indexOf(w) < 0) _stack->addWidget(w);
    relayout();
}

QWidget* ResponsiveView::current() const { return _stack->currentWidget(); }

void ResponsiveView::relayout() {
    watchWindow();
    const QSize s = Responsive::windowSize(this);
    QWidget* w = Responsive::isDesktop(s) ? _desktop : Responsive::isTablet(s) ? _tablet : _mobile;
    if (w && _stack->currentWidget() != w) _stack->setCurrentWidget(w);
    formChanged();
}

// Runs on each relayout because reparenting can change the window. The old filter is removed
// first, and the QPointer is null if that window was destroyed.
void ResponsiveView::watchWindow() {
    QWidget* win = window();
    if (win == _watched || win == this) return;
    if (_watched) _watched->removeEventFilter(this);
    _watched = win;
    _watched->installEventFilter(this);
}

bool ResponsiveView::eventFilter(QObject* o, QEvent* e) {
    if (o == _watched && e->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(o, e);
}

// The widget may have moved to another window since construction, so the form is decided again
// here.
void ResponsiveView::showEvent(QShowEvent* e) {
    relayout();
    QWidget::showEvent(e);
}

ResponsiveListFooter::ResponsiveListFooter(bool tall, QWidget* parent)
    : ResponsiveSimple(nullptr, nullptr, parent), _tall(tall) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The base constructor's relayout() cannot reach this class's override, because the object is
    // not yet a ResponsiveListFooter then. This call sets the initial height.
    formChanged();
}

void ResponsiveListFooter::formChanged() {
    const QSize s = Responsive::windowSize(this);
    setFixedHeight(Responsive::isDesktop(s) || Responsive::isTablet(s) ? (_tall ? 150 : 64) : 12);
}
