/*
 * Centres one built view at a share of the frame's width. The share depends on the size of the
 * whole window, so the frame filters its window's resize events as well as handling its own, and
 * both end in place().
 */
#include "ui/widget/responsive/width_response_frame.h"

#include "responsive/responsive.h"

#include <QtCore/QEvent>
#include <cmath>

WidthResponsiveFrame::WidthResponsiveFrame(const std::function<QWidget*(QWidget*)>& builder, QWidget* parent)
    : QWidget(parent) {
    _view = builder ? builder(this) : nullptr;
    if (_view) _view->setParent(this);
    place();
}

double WidthResponsiveFrame::widthFactor(QSize s) {
    const bool landscape = Responsive::isLandscape(s);
    if (Responsive::isDesktop(s)) return landscape ? 0.4 : 0.6;
    if (Responsive::isTablet(s)) return landscape ? 0.6 : 0.8;
    return 1.0;
}

QSize WidthResponsiveFrame::sizeHint() const { return _view ? _view->sizeHint() : QWidget::sizeHint(); }

// A minimum width of 0 lets the frame shrink freely; only the view's height is enforced.
QSize WidthResponsiveFrame::minimumSizeHint() const {
    return _view ? QSize(0, _view->minimumSizeHint().height()) : QWidget::minimumSizeHint();
}

bool WidthResponsiveFrame::event(QEvent* e) {
    // A new parent can mean a new top-level window.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
        watchWindow();
        place();
    }
    return QWidget::event(e);
}

bool WidthResponsiveFrame::eventFilter(QObject* o, QEvent* e) {
    if (o == _watched && e->type() == QEvent::Resize) place();
    return QWidget::eventFilter(o, e);
}

void WidthResponsiveFrame::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    place();
}

// Keeps the filter on one window at a time. When the frame is the window itself, resizeEvent
// already covers it.
void WidthResponsiveFrame::watchWindow() {
    QWidget* win = window();
    if (win == _watched) return;
    if (_watched) _watched->removeEventFilter(this);
    _watched = win;
    if (win != this) win->installEventFilter(this);
}

void WidthResponsiveFrame::place() {
    if (!_view) return;
    const double factor = widthFactor(Responsive::windowSize(this));
    const int w = factor >= 1.0 ? width() : int(std::floor(width() * factor));
    // In a landscape desktop window a frame 1000 wide gives a view 400 wide at x 300.
    _view->setGeometry((width() - w) / 2, 0, w, height());
}
