#pragma once

#include "standin_server.h"

#include <QtCore/QDate>
#include <optional>
#include <string>

namespace standin {

class Store;

// Repeat tasks as the server runs them: the run days of a rule, the bills of the days that have
// come by the schedule clock, the task's count and end.

// Whether the rule of `task` runs on the day (its start counts from `start`).
bool taskRunsOn(const Json& rule, const QDate& start, const QDate& day);
// The first day after `today` on which the task would run (the runner's own answer, for the
// client's next date to be checked against), looked for up to ten years on; none when no day comes.
std::optional<QDate> nextTaskRunDay(const Json& task, const QDate& today);

// Why a task is refused (empty: accepted).
std::string repeatTaskRefusal(Store& store, const std::string& owner, const Json& task);
// Stores a new or edited task of the owner (an edit keeps count, status and pack) and makes its
// due bills into `bills`; returns the task as the calls answer it.
Json saveRepeatTask(Store& store, const std::string& owner, Json task, const std::optional<Json>& stored,
                    const std::string& id, Json& bills);
// Suspends a running task or resumes a suspended one; a resumed task runs from the schedule's
// today on. None when the task is neither.
std::optional<Json> toggleRepeatTask(Store& store, const std::string& owner, Json task, const std::string& id);
// A stored task as the calls answer it (without the server's own bookkeeping).
Json repeatTaskOut(Json task);
// Makes the due bills of every running task of the owner. Returns the bills made.
Json runDueRepeatTasks(Store& store, const std::string& owner);

} // namespace standin
