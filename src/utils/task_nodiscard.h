#pragma once
// Marks QCoro::Task [[nodiscard]]: a task started and dropped runs unobserved, so with
// -Werror=unused-result a bare `load();` fails the build. Await it, keep it, or start it with
// detach(task, "what") (utils/crash/detach.h). The mark must come before QCoro's own declaration,
// so the precompiled header (or -include, without one) puts this first in every file.
namespace QCoro {
template <typename T>
class [[nodiscard("await the task or start it with detach(task, \"what\")")]] Task;
} // namespace QCoro
#include <qcoro/qcorotask.h>
