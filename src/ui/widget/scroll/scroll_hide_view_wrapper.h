#pragma once

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <functional>

class QAbstractScrollArea;
class QAbstractSlider;

// Tells a page when to hide (scrolled towards the end) or show (scrolled back) a floating control.
// Movement is measured between two consecutive scroll positions, not accumulated: only a step of
// more than `threshold` pixels counts.
class ScrollHideViewWrapper : public QObject {
    Q_OBJECT
public:
    explicit ScrollHideViewWrapper(QObject* parent = nullptr) : QObject(parent) {}
    ~ScrollHideViewWrapper() override { dispose(); }

    // Listens to the list's vertical scroll position (per-pixel scrolling gives pixel steps).
    void init(QAbstractScrollArea* list, std::function<void(bool)> onVisibleChanged);
    // Listens to any scroll position, e.g. a scroll bar.
    void init(QAbstractSlider* controller, std::function<void(bool)> onVisibleChanged);
    // Stops listening; the control's callback is not called any more.
    void dispose();

    // Feeds one scroll position.
    void onScroll(double offset);

    bool visible() const { return _visible; }
    double lastOffset() const { return _lastOffset; }

private:
    bool _visible = true;
    double _lastOffset = 0;
    double _threshold = 10;
    QPointer<QAbstractSlider> _controller;
    QMetaObject::Connection _connection;
    std::function<void(bool)> _onVisibleChanged;
};
