#pragma once

#include <QtCore/QMargins>
#include <QtCore/Qt>
#include <optional>

class QAbstractScrollArea;

enum class TargetPlatform { Android, Fuchsia, IOS, Linux, MacOS, Windows };

// Scroll bars on desktop platforms only. A horizontal list gets 2 px of room at the bottom so the
// bar never sits on its content; a vertical list gets none. Nothing else about scrolling changes.
class ScrollBehaviorAdaptive {
public:
    static TargetPlatform currentPlatform();
    static bool showsScrollBar(TargetPlatform p);

    static void apply(QAbstractScrollArea* view, Qt::Orientation axis,
                      std::optional<TargetPlatform> platform = std::nullopt);

    static constexpr int kHorizontalBottomPadding = 2;
    // The room kept between the list's edges and its content.
    static QMargins viewportMargins(const QAbstractScrollArea* view);
};
