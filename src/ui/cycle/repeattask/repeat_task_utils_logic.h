#pragma once

#include "bean/repeat_task.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <optional>

// What a repeat rule means to the user: the next day it runs, the rule and the end as texts.
// Nothing is stored or sent; the clock is read at each call. Days are calendar days.
namespace repeat_task_utils {

// Local midnight of the next run day after today, or the start itself when it lies in the future
// and the rule selects it. None for an unknown kind, a start that is no date, or a rule whose
// listed days never come (a year day such as 2-30).
std::optional<QDateTime> getNextRepeatTime(const RepeatConfig& rule, const QString& start);
// The same for a given today (the runner's cross check and the tables).
std::optional<QDate> nextRunDay(const RepeatConfig& rule, const QDate& start, const QDate& today);

// "Monthly(1,15,End of Month)", "Weekly(Mon,Wed)", "Every 15 Days", "Daily".
QString getRepeatDescription(const RepeatConfig& rule);
// "Never End", "End after  5  executions.", "End by  2026-12-31 ", "Not Supported".
QString getRepeatEnd(const std::optional<RepeatEnd>& end);

} // namespace repeat_task_utils
