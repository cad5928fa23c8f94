#pragma once

#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

#include <utility>

// Starts a task of the category screens that nobody awaits; what it throws is logged.
namespace category_tasks {

inline QCoro::Task<void> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "category task failed:" << e.what();
    }
}

} // namespace category_tasks

inline void detachTask(QCoro::Task<void>&& task) { category_tasks::guarded(std::move(task)); }
