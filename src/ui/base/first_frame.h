#pragma once

#include <functional>

class QWidget;

// Runs `fn` once, just after the window's next paint; callbacks of one window run in the order
// they were asked for.
namespace first_frame {
void onFirstFrame(QWidget* window, std::function<void()> fn);
// Runs `fn` once, after the paint that follows the first frame's callbacks (what they read is on
// screen then), or `latestMs` after those callbacks when no paint follows; never once the window
// is gone.
void afterFirstFrameWork(QWidget* window, std::function<void()> fn, int latestMs = 1000);
// Milliseconds since this process started, from the kernel's start time of the process; -1 when
// unknown.
long long processAgeMs();
// At the window's first frame: prints "first frame after <ms> ms" and quits the application.
void printAgeAndQuit(QWidget* window);
} // namespace first_frame
