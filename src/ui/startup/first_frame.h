#pragma once

#include <functional>

class QWidget;

// Runs `fn` once, just after the window has painted its first frame.
namespace first_frame {
void onFirstFrame(QWidget* window, std::function<void()> fn);
}
