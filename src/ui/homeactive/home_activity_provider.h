#pragma once

#include "bean/home_records.h"
#include "utils/state/state.h"

#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The server's home announcement: read at most every two hours, cached between runs, hidden for
// good once closed.
namespace home_activity {

inline constexpr const char* kCacheKey = "home_activity"; // the last answer's record as JSON text

using Provider = AsyncProvider<std::optional<HomeActivity>>;

// The banner to show, or nothing. Computed by ensureLoaded() and refresh().
Provider& homeActivityProvider();
// Starts the first computation of the run; later calls do nothing.
void ensureLoaded();
// Computes the value again.
void refresh();
// The announcement to show: the server's (when the gate has expired) or the cached one, when
// valid, current and never closed.
QCoro::Task<std::optional<HomeActivity>> compute();
// Stores the close time of the record, hides every banner for the rest of the run.
void onClose(const HomeActivity& activity);

// Tests: forget the run (a restart).
void resetForTest();

} // namespace home_activity
