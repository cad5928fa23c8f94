#pragma once

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>
#include <utility>

// Where what escapes a detached task goes after its log line, as "<what>: <error>" (the crash
// catcher sets it when it is made); none: the log line alone.
void setDetachedFailureReporter(std::function<void(const QString& text)> reporter);

namespace detach_impl {
// Awaits the task; an exception that escapes it is logged and reported once under `what`.
QCoro::Task<void> guarded(QCoro::Task<void> task, QString what);

template <typename T>
QCoro::Task<void> dropResult(QCoro::Task<T> task) {
    co_await std::move(task);
}
} // namespace detach_impl

// The one way to start a task nobody awaits: it runs on by itself, and whatever it throws is
// logged and handed to the failure reporter under its name; nothing escapes. Its result is dropped.
//   detach(_logic->load(), "login records");
template <typename T>
void detach(QCoro::Task<T>&& task, const QString& what) {
    // The one place a task is dropped on purpose: guarded awaits it and catches what escapes.
    if constexpr (std::is_void_v<T>)
        static_cast<void>(detach_impl::guarded(std::move(task), what));
    else
        static_cast<void>(detach_impl::guarded(detach_impl::dropResult(std::move(task)), what));
}
