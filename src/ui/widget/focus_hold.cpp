/*
 * Blocks a field's focus by setting its policy to NoFocus and undoing any focus it still receives.
 * hold() notes the navigator's depth, and route changes start the release timer once the depth is
 * back at that level. A new route pushed before the timer fires stops it, so the hold spans a
 * chain of routes.
 */
#include "ui/widget/focus_hold.h"

#include "ui/base/navigator.h"

#include <QtCore/QEvent>

FocusHold::FocusHold(QWidget* field) : QObject(field), _field(field) {
    _release.setSingleShot(true);
    _release.setInterval(kReleaseMs);
    connect(&_release, &QTimer::timeout, this, &FocusHold::release);
    field->installEventFilter(this);
}

void FocusHold::hold(const QWidget* context) {
    if (!_field) return;
    Navigator* nav = Navigator::of(context);
    // Only the first hold saves the policy: a repeated one would read NoFocus and lose the real
    // value.
    if (!_held) {
        _policy = _field->focusPolicy();
        _baseDepth = nav ? nav->depth() : 0;
        _held = true;
    } else if (nav) {
        _baseDepth = std::min(_baseDepth, nav->depth());
    }
    _release.stop();
    _field->clearFocus();
    _field->setFocusPolicy(Qt::NoFocus);
    if (nav && nav != _nav) {
        _nav = nav;
        nav->addObserver(this, [this](RouteChange c, const RouteInfo&, const RouteInfo*) {
            if (!_held) return;
            if (c == RouteChange::Push)
                _release.stop();
            else
                releaseWhenClear();
        });
    }
    // When nothing opens after all, the hold still ends.
    QTimer::singleShot(0, this, [this] { releaseWhenClear(); });
}

void FocusHold::releaseWhenClear() {
    // A running timer is left alone, so further calls do not prolong the hold.
    if (!_held || _release.isActive()) return;
    if (_nav && _nav->depth() > _baseDepth) return;
    _release.start();
}

void FocusHold::release() {
    _held = false;
    if (_field) _field->setFocusPolicy(_policy);
}

bool FocusHold::eventFilter(QObject* o, QEvent* e) {
    // NoFocus stops Tab and clicks but not setFocus() from code. The clearing waits for the event
    // loop so that the current focus change can finish first.
    if (_held && o == _field && e->type() == QEvent::FocusIn) {
        QPointer<QWidget> field = _field;
        QTimer::singleShot(0, this, [field] {
            if (field) field->clearFocus();
        });
    }
    return QObject::eventFilter(o, e);
}
