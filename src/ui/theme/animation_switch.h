#pragma once

#include <QtCore/QAbstractAnimation>

namespace kit {

// One switch for every animation of the kit (sheets sliding in, page transitions, segment thumbs,
// month strips, chart reveals, refresh scrolling, fades). On by default; tests turn it off so a
// control is in its final state in the same turn of the event loop.
bool animationsOn();
void setAnimationsOn(bool on);

// Starts an animation; with animations off it runs to its end at once (or to its start, when it
// runs backward). An endless one keeps running.
void startAnimation(QAbstractAnimation* animation,
                    QAbstractAnimation::DeletionPolicy policy = QAbstractAnimation::KeepWhenStopped);

// Turns the switch for a scope and back as it was.
class ScopedAnimations {
public:
    explicit ScopedAnimations(bool on) : _was(animationsOn()) { setAnimationsOn(on); }
    ~ScopedAnimations() { setAnimationsOn(_was); }
    ScopedAnimations(const ScopedAnimations&) = delete;
    ScopedAnimations& operator=(const ScopedAnimations&) = delete;

private:
    bool _was;
};

} // namespace kit
