/*
 * Starts animations and, while the switch is off, moves them straight to their final state.
 */
#include "ui/theme/animation_switch.h"

#include <QtCore/QPointer>

namespace kit {

namespace animation_switch_impl {
bool gOn = true;
}

bool animationsOn() { return animation_switch_impl::gOn; }

void setAnimationsOn(bool on) { animation_switch_impl::gOn = on; }

void startAnimation(QAbstractAnimation* animation, QAbstractAnimation::DeletionPolicy policy) {
    if (!animation) return;
    // Handlers run by start() may delete the animation, so the guard is checked before the pointer
    // is used again.
    QPointer<QAbstractAnimation> guard(animation);
    animation->start(policy);
    if (animation_switch_impl::gOn || !guard || animation->state() != QAbstractAnimation::Running) return;
    // An endless animation reports -1.
    const int total = animation->totalDuration();
    if (total < 0) return;
    animation->setCurrentTime(animation->direction() == QAbstractAnimation::Forward ? total : 0);
}

} // namespace kit
