/*
 * Sets the scroll bar policy of one axis of a scroll area by platform. apply() takes the platform
 * it is given, or else the one the program was built for, and turns the answer of showsScrollBar()
 * into a policy. A horizontal area with a bar also gets room at the bottom through its protected
 * viewport margins.
 */
#include "ui/widget/scroll/scroll_behavior_adaptive.h"

#include <QtCore/QMargins>
#include <QtWidgets/QAbstractScrollArea>

namespace scroll_behavior_adaptive_impl {
// The viewport margins are protected; naming them through a derived class is the lawful way in.
struct ViewportMarginsAccess : QAbstractScrollArea {
    using QAbstractScrollArea::setViewportMargins;
    using QAbstractScrollArea::viewportMargins;
};
} // namespace scroll_behavior_adaptive_impl

using namespace scroll_behavior_adaptive_impl;

// The branch is picked at build time; a target that matches none of the tests counts as Linux and
// so gets scroll bars.
TargetPlatform ScrollBehaviorAdaptive::currentPlatform() {
#if defined(Q_OS_ANDROID)
    return TargetPlatform::Android;
#elif defined(Q_OS_IOS)
    return TargetPlatform::IOS;
#elif defined(Q_OS_MACOS)
    return TargetPlatform::MacOS;
#elif defined(Q_OS_WIN)
    return TargetPlatform::Windows;
#else
    return TargetPlatform::Linux;
#endif
}

bool ScrollBehaviorAdaptive::showsScrollBar(TargetPlatform p) {
    switch (p) {
    case TargetPlatform::Linux:
    case TargetPlatform::MacOS:
    case TargetPlatform::Windows: return true;
    default: return false;
    }
}

void ScrollBehaviorAdaptive::apply(QAbstractScrollArea* view, Qt::Orientation axis,
                                   std::optional<TargetPlatform> platform) {
    if (!view) return;
    const bool bar = showsScrollBar(platform.value_or(currentPlatform()));
    const Qt::ScrollBarPolicy policy = bar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (axis == Qt::Horizontal)
        view->setHorizontalScrollBarPolicy(policy);
    else
        view->setVerticalScrollBarPolicy(policy);
    if (bar && axis == Qt::Horizontal) {
        QMargins m = viewportMargins(view);
        // The margin is only ever raised: a bottom of 0 becomes 2, while 5 stays 5.
        if (m.bottom() < kHorizontalBottomPadding) {
            m.setBottom(kHorizontalBottomPadding);
            // setViewportMargins is overloaded, so the cast selects the QMargins form.
            auto set =
                static_cast<void (QAbstractScrollArea::*)(const QMargins&)>(&ViewportMarginsAccess::setViewportMargins);
            (view->*set)(m);
        }
    }
}

QMargins ScrollBehaviorAdaptive::viewportMargins(const QAbstractScrollArea* view) {
    if (!view) return {};
    auto get = &ViewportMarginsAccess::viewportMargins;
    return (view->*get)();
}
