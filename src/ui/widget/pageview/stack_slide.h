#pragma once

class QStackedWidget;

namespace kit {

// Makes `index` the current page of `stack` and slides it in over `durationMs` with an ease curve,
// from the right when it lies after the old page, from the left when before. The stack is final at
// once (current index, focus, accessibility); only a picture of both pages moves above it. With the
// kit's animations off, or the stack not shown, nothing moves.
void slideStackTo(QStackedWidget* stack, int index, int durationMs);

} // namespace kit
