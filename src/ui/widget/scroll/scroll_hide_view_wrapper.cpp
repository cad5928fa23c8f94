/*
 * Turns the steps of a slider into hide and show calls, made only when the state flips. init()
 * drops the former source, notes the new one's position and then feeds each later value to
 * onScroll().
 */
#include "ui/widget/scroll/scroll_hide_view_wrapper.h"

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

void ScrollHideViewWrapper::init(QAbstractScrollArea* list, std::function<void(bool)> onVisibleChanged) {
    init(list ? static_cast<QAbstractSlider*>(list->verticalScrollBar()) : nullptr, std::move(onVisibleChanged));
}

void ScrollHideViewWrapper::init(QAbstractSlider* controller, std::function<void(bool)> onVisibleChanged) {
    dispose();
    _onVisibleChanged = std::move(onVisibleChanged);
    _controller = controller;
    if (!controller) return;
    // Starting from the present value keeps a list already at 500 from reporting a 500 px step on
    // its first move.
    _lastOffset = controller->value();
    _connection = connect(controller, &QAbstractSlider::valueChanged, this, [this](int v) { onScroll(v); });
}

void ScrollHideViewWrapper::dispose() {
    if (_connection) disconnect(_connection);
    _connection = {};
    _controller.clear();
    _onVisibleChanged = nullptr;
}

void ScrollHideViewWrapper::onScroll(double offset) {
    const double delta = offset - _lastOffset;
    _lastOffset = offset;
    // A step of exactly 10 changes nothing; one of 11 hides.
    if (delta > _threshold && _visible) {
        _visible = false;
        if (_onVisibleChanged) _onVisibleChanged(false);
    } else if (delta < -_threshold && !_visible) {
        _visible = true;
        if (_onVisibleChanged) _onVisibleChanged(true);
    }
}
