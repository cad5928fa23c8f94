#pragma once

// For tests that drive the program from outside under a real X server: with ZELVO_UI_PROBE set
// to a file path, the program keeps a JSON picture of its shown windows and controls in that file
// (class, object and accessible names, screen rectangle, focus, the category id of a grid cell),
// rewritten when it changes. Without the variable nothing happens.
namespace ui_probe {
void armFromEnvironment();
}
