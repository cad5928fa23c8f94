/*
 * Declares the calls for listing, saving, toggling and deleting recurring bills, each giving a
 * coroutine task that yields an APIResult.
 */
#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

// Forward declarations are enough, as both types appear here only by reference.
class RepeatTask;
class SortFilter;

// Recurring bills.
class RepeatTaskAPI {
public:
    QCoro::Task<APIResult> list(const QString& uid, const SortFilter& sort); // QList<RepeatTask>
    QCoro::Task<APIResult> submit(const QString& uid, const RepeatTask& task,
                                  const QString& operationId = {});   // RepeatTaskSubmitBean
    QCoro::Task<APIResult> toggle(const QString& uid, qint64 taskId); // RepeatTaskSubmitBean
    QCoro::Task<APIResult> deleteTask(const QString& uid, qint64 taskId);
};
