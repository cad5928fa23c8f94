#pragma once

#include <QtCore/QStringList>

#include <optional>

class HomeWindow;
class RootView;

namespace app_startup {

// A launch while another instance serves this data folder hands that instance its call and
// ends: gives the exit code then (0, or 2 for arguments it does not understand). None: this
// launch becomes the instance.
std::optional<int> forwardToRunningInstance(const QStringList& arguments);

// The root view with its state in the window; the single-instance socket and the native
// channel; then this launch's own call.
RootView* buildRoot(HomeWindow* window, const QStringList& arguments);

// With ZELVO_STARTUP_PROBE=1: prints the milliseconds from process start to the first frame
// and quits.
void armStartupProbe(HomeWindow* window);

} // namespace app_startup
