#pragma once

// The font configuration (every fontconfig file parsed, the font caches read) is loaded on a
// worker while the application object connects to the display, so the first text laid out does
// not wait for it.
namespace font_warmup {
// Before the application object is made.
void start();
// Before the first font is asked for: waits for the worker.
void finish();
} // namespace font_warmup
