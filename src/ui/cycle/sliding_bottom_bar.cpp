/*
 * Hides and shows a bar by animating its maximumHeight, driven by what ScrollHideViewWrapper
 * reports for the list. _shown is the state being headed for, and the finished handler reads it to
 * settle the bar.
 */
#include "ui/cycle/sliding_bottom_bar.h"

#include "ui/theme/animation_switch.h"
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QtCore/QPointer>
#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

namespace sliding_bottom_bar_impl {
constexpr int kSlideMs = 250;
} // namespace sliding_bottom_bar_impl

SlidingBottomBar::SlidingBottomBar(QWidget* bar, QAbstractScrollArea* list) : QObject(bar), _bar(bar) {
    _slide = new QPropertyAnimation(bar, "maximumHeight", this);
    _slide->setDuration(sliding_bottom_bar_impl::kSlideMs);
    _slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(_slide, &QPropertyAnimation::finished, this, [this] {
        // The limit is lifted after showing, so the bar can grow with its content again.
        if (_shown)
            _bar->setMaximumHeight(QWIDGETSIZE_MAX);
        else
            _bar->hide();
    });
    auto* hide = new ScrollHideViewWrapper(this);
    QPointer<SlidingBottomBar> self(this);
    hide->init(list, [self](bool visible) {
        if (self) self->slide(visible);
    });
}

void SlidingBottomBar::slide(bool visible) {
    if (visible == _shown) return;
    _shown = visible;
    // Measured before show(), so a reversed slide goes on from where it is, say from 30 of 56
    // pixels.
    const int from = _bar->isVisible() ? _bar->height() : 0;
    _bar->show();
    _slide->stop();
    _slide->setStartValue(from);
    _slide->setEndValue(visible ? _bar->sizeHint().height() : 0);
    kit::startAnimation(_slide);
}
