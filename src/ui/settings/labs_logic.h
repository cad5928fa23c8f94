#pragma once

#include "utils/state/state.h"

#include <QtCore/QString>
#include <functional>

namespace QCoro {
template <typename T>
class Task;
}

// The labs tools: the frame-rate overlay, the network route and the reset of the sync state.
namespace labs_tools {

inline constexpr const char* kFpsKey = "enable_fps";
// Whether the root view shows its frame-rate overlay: first read from "enable_fps", kept for the
// run; the root view follows every change at once.
StateProvider<bool>& fpsEnabledProvider();
// Flips the overlay and stores "enable_fps" as 1 or 0; gives the new value.
bool toggleFps();

// The label of the first listed host whose address is the chosen one ("" when none matches).
QString selectedRouteLabel();

enum class ResetCheck { Busy, TooQuick, Ask };
// Busy while a sync runs, TooQuick within 60 s of the user's last confirmed reset.
ResetCheck checkReset();

inline constexpr int kResetChunk = 1000;
// The confirmed reset: stamps "reset_sync_time", deletes the user's synced bills in chunks (the
// loop runs between them), each chunk after the sync times are forgotten, and starts a full sync
// without waiting. A failed deletion, or times that could not be saved, stops there and is
// reported by the caller. Gives the number deleted.
QCoro::Task<qint64> confirmReset(std::function<void()> startSync = {});

} // namespace labs_tools
