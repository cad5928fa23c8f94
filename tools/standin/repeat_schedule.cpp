/*
 * Runs repeating bill tasks by walking the calendar day by day and making a bill on each day the
 * task's rule selects. taskRunsOn is the single test of a rule, used both for making bills and for
 * finding the next run day. catchUpTask does the walk for saved and for due tasks, taking up after
 * the day in "lastrun" and stopping at the schedule clock or at the task's end. A task has status
 * 1 while running, 0 while suspended and -1 once ended. repeatTaskRefusal holds the checks on a
 * task's form, accounts, book and category, which saveRepeatTask does not repeat.
 */
#include "repeat_schedule.h"

#include "asset_balances.h"
#include "bill_store.h"
#include "plan_schedule.h"
#include "standin_records.h"
#include "standin_routes.h"
#include "standin_store.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <algorithm>

namespace standin {

namespace repeat_schedule_impl {

constexpr int kDaysPerCall = 10'000; // a task started long ago catches up over several calls
// Equal to the largest step "bystep" accepts, so the next run of such a task falls within the
// search. It also spans the eight years that can lie between two leap days.
constexpr int kLookAheadDays = 3660;
const char* const kDate = "yyyy-MM-dd";

QDate taskDateOf(const Json& v) {
    return v.is_string() ? QDate::fromString(QString::fromStdString(v.get<std::string>()), QString::fromLatin1(kDate))
                         : QDate();
}

std::string taskDateText(const QDate& d) { return d.toString(QString::fromLatin1(kDate)).toStdString(); }

Json taskDataOf(const Json& task) {
    Json data = task.value("data", Json::object());
    return data.is_object() ? data : Json::object();
}

// Accepts an integer or a text holding one, such as " 5 ". A fraction or a text like "5x" becomes
// 0, which matches no weekday and no day of a month.
long long taskWholeNumber(const Json& v) {
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(v.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

std::vector<long long> taskNumbersOf(const Json& rule) {
    std::vector<long long> out;
    const Json values = rule.value("value", Json::array());
    if (values.is_array())
        for (const Json& v : values)
            out.push_back(taskWholeNumber(v));
    return out;
}

std::string taskKindOf(const Json& rule) {
    const Json t = rule.value("type", Json(nullptr));
    return t.is_string() ? t.get<std::string>() : std::string();
}

// The task's time of day: "H:m" (either part without leading zeros); midnight when absent.
QTime taskRunTimeOf(const Json& data) {
    const Json t = data.value("time", Json(nullptr));
    if (!t.is_string()) return QTime(0, 0);
    const QStringList parts = QString::fromStdString(t.get<std::string>()).split(QLatin1Char(':'));
    if (parts.size() != 2) return QTime(0, 0);
    const QTime time(parts[0].toInt(), parts[1].toInt());
    return time.isValid() ? time : QTime(0, 0);
}

bool isTransferTask(long long type) { return type == 2 || type == 3; }

// The data keeps the account in "fromid" for every type. Types 2 and 3 write it as "fromid" beside
// "targetid" and have no category; the other types write it as "assetid" and leave both transfer
// ids at -1.
Json taskBill(Store& s, const std::string& owner, const Json& task, const QDate& day) {
    const Json data = taskDataOf(task);
    const long long type = jsonInt(task.value("type", Json(0)));
    const long long now = nowSeconds();
    const long long from = jsonInt(data.value("fromid", Json(-1)), -1);
    const long long target = jsonInt(data.value("targetid", Json(-1)), -1);
    const long long cateId = jsonInt(data.value("cateid", Json(-1)), -1);
    Json extra = Json::object();
    const double fee = jsonNum(data.value("fee", Json(0.0)));
    if (fee != 0) extra["transfee"] = fee;
    const long long flags = jsonInt(data.value("billflag", Json(0)));
    if (flags != 0) extra["flag"] = flags;
    if (data.contains("tags") && data["tags"].is_array()) extra["tags"] = data["tags"];
    // The currency is copied only for a bill that is no transfer and names no account.
    if (!isTransferTask(type) && from < 1 && data.contains("currency") && data["currency"].is_string())
        extra["currency"] = data["currency"];
    return Json{{"id", newServerBillId(s)},
                {"userid", owner},
                {"bookid", jsonInt(data.value("bookid", Json(-1)), -1)},
                {"type", type},
                {"money", jsonNum(data.value("money", Json(0.0)))},
                {"cateid", !isTransferTask(type) && cateId > 0 ? Json(cateId) : Json(nullptr)},
                {"remark", data.value("remark", Json(nullptr))},
                {"time", QDateTime(day, taskRunTimeOf(data)).toSecsSinceEpoch()},
                {"createtime", now},
                {"updatetime", now},
                {"assetid", isTransferTask(type) ? -1 : from},
                {"fromid", isTransferTask(type) ? from : -1},
                {"targetid", isTransferTask(type) ? target : -1},
                {"images", data.value("images", Json(nullptr)).is_array() ? data["images"] : Json::array()},
                {"platform", 120},
                {"packid", task.value("packid", Json(-1))},
                {"status", 1},
                {"extra", extra}};
}

struct EndRule {
    long long count = 0; // above 0: after this many runs
    QDate date;          // valid: the last day that runs
};

// A count above 0 wins and the date is then not read. With neither, both limits stay unset and the
// task has no end.
EndRule taskEndOf(const Json& data) {
    EndRule e;
    const Json end = data.value("end", Json(nullptr));
    if (!end.is_object()) return e;
    e.count = jsonInt(end.value("count", Json(0)));
    if (e.count <= 0) e.date = taskDateOf(end.value("date", Json(nullptr)));
    return e;
}

// Makes the bills of the task's run days from where it stopped up to the schedule clock.
void catchUpTask(Store& s, const std::string& owner, Json& task, Json& bills) {
    if (jsonInt(task.value("status", Json(1)), 1) != 1) return;
    const Json data = taskDataOf(task);
    const QDate start = taskDateOf(data.value("start", Json(nullptr)));
    if (!start.isValid()) return;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(scheduleNowSeconds(s));
    const QDate today = now.date();
    const QTime at = taskRunTimeOf(data);
    const EndRule end = taskEndOf(data);
    const Json rule = data.value("repeat", Json::object());
    long long count = jsonInt(task.value("count", Json(0)));
    // The walk begins at the latest of three days: the start, "runfrom" and the day after
    // "lastrun". With a start of 1 January, "runfrom" 10 March and "lastrun" 12 March it begins on
    // 13 March.
    QDate day = start;
    if (const QDate from = taskDateOf(task.value("runfrom", Json(nullptr))); from.isValid() && from > day) day = from;
    if (const QDate last = taskDateOf(task.value("lastrun", Json(nullptr))); last.isValid() && last >= day)
        day = last.addDays(1);
    bool ended = false;
    for (int step = 0; step < kDaysPerCall && day <= today; ++step, day = day.addDays(1)) {
        // The limits are tested before a day is run, so a task that already has its full count
        // makes no further bill.
        if (end.count > 0 && count >= end.count) {
            ended = true;
            break;
        }
        if (end.date.isValid() && day > end.date) {
            ended = true;
            break;
        }
        // Leaves before today is marked as walked, so a later call, once the time of day has come,
        // looks at today again.
        if (day == today && now.time() < at) break;
        if (taskRunsOn(rule, start, day)) {
            Json bill = taskBill(s, owner, task, day);
            putBill(s, owner, bill);
            applyBill(s, owner, bill, 1);
            bills.push_back(bill);
            ++count;
        }
        // Marks each day walked, whether or not the rule selected it, so "lastrun" is the last day
        // examined and not the day of the last bill. The number of bills is in "count".
        task["lastrun"] = taskDateText(day);
    }
    // The last allowed run can fall on the last day walked, after which the test inside the loop
    // is not reached again. With a limit of 3, the third bill ends the task in the same call.
    if ((end.count > 0 && count >= end.count) || (end.date.isValid() && today > end.date)) ended = true;
    task["count"] = count;
    if (ended) task["status"] = -1;
}

// Checks the form of a rule's values, not whether they ever match: "2-30" passes as a yearly date
// although no such day comes. "day" needs no values; the other kinds need at least one, and one
// bad entry refuses the whole list.
bool taskValueFormOk(const std::string& kind, const Json& values) {
    if (kind == "day") return true;
    if (!values.is_array() || values.empty()) return false;
    for (const Json& v : values) {
        if (kind == "year") {
            if (!v.is_string()) return false;
            const QStringList parts = QString::fromStdString(v.get<std::string>()).split(QLatin1Char('-'));
            if (parts.size() != 2) return false;
            bool okM = false, okD = false;
            const int m = parts[0].toInt(&okM), d = parts[1].toInt(&okD);
            if (!okM || !okD || m < 1 || m > 12 || d < 1 || d > 31) return false;
            continue;
        }
        const long long n = taskWholeNumber(v);
        if (kind == "week" && (n < 1 || n > 7)) return false;
        // 32 is accepted besides the real days because taskRunsOn reads it as the last day of the
        // month.
        if (kind == "month" && (n < 1 || n > 32)) return false;
        if (kind == "bystep" && (n < 1 || n > 3660)) return false;
    }
    return kind == "week" || kind == "month" || kind == "year" || kind == "bystep";
}

long long taskCategoryBook(Store& s, long long cateId) {
    auto row = s.queryOne("SELECT bookid FROM categories WHERE id=?", {cateId});
    // The fallback must differ from -1, the value a missing book id gets in repeatTaskRefusal;
    // otherwise an unknown category would seem to belong to a missing book.
    return row ? (*row)["bookid"].get<long long>() : -2;
}

} // namespace repeat_schedule_impl

using namespace repeat_schedule_impl;

bool taskRunsOn(const Json& rule, const QDate& start, const QDate& day) {
    const std::string kind = taskKindOf(rule);
    if (day < start) return false;
    if (kind == "day") return true;
    const std::vector<long long> values = taskNumbersOf(rule);
    auto listed = [&values](long long n) { return std::find(values.begin(), values.end(), n) != values.end(); };
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday, the range taskValueFormOk accepts.
    if (kind == "week") return listed(day.dayOfWeek());
    // With 32 listed the task runs on 30 April and on 28 or 29 February. A listed 31 selects
    // nothing in a month that has no such day.
    if (kind == "month") return listed(day.day()) || (day.day() == day.daysInMonth() && listed(32));
    if (kind == "year") {
        // Yearly values are texts such as "3-15", which taskNumbersOf turns into 0, so the raw
        // list is read again here.
        const Json list = rule.value("value", Json::array());
        if (!list.is_array()) return false;
        for (const Json& v : list) {
            if (!v.is_string()) continue;
            const QStringList parts = QString::fromStdString(v.get<std::string>()).split(QLatin1Char('-'));
            if (parts.size() == 2 && parts[0].toInt() == day.month() && parts[1].toInt() == day.day()) return true;
        }
        return false;
    }
    if (kind == "bystep") {
        // Only the first value counts as the step, and the floor of 1 prevents a division by zero.
        // The start itself is a run day: a step of 3 from 1 March gives 1, 4 and 7 March.
        const long long n = std::max(1LL, values.empty() ? 1LL : values.front());
        return start.daysTo(day) % n == 0;
    }
    return false;
}

// Looks only at the start and the rule. The task's end, status and count play no part, so a day
// can be returned for a suspended or ended task too.
std::optional<QDate> nextTaskRunDay(const Json& task, const QDate& today) {
    const Json data = taskDataOf(task);
    const QDate start = taskDateOf(data.value("start", Json(nullptr)));
    if (!start.isValid()) return std::nullopt;
    const Json rule = data.value("repeat", Json::object());
    // A start in the future runs on its own day when the rule selects it.
    QDate day = start > today ? start : today.addDays(1);
    for (int i = 0; i < kLookAheadDays; ++i, day = day.addDays(1))
        if (taskRunsOn(rule, start, day)) return day;
    return std::nullopt;
}

std::string repeatTaskRefusal(Store& s, const std::string& owner, const Json& task) {
    const Json data = taskDataOf(task);
    const Json rule = data.value("repeat", Json(nullptr));
    if (!rule.is_object()) return "The repeat rule is missing";
    if (!taskValueFormOk(taskKindOf(rule), rule.value("value", Json(nullptr)))) return "Unknown repeat rule";
    if (!taskDateOf(data.value("start", Json(nullptr))).isValid()) return "The start must be a date";
    const long long type = jsonInt(task.value("type", Json(-1)), -1);
    // A missing type reads as -1 and is refused here, although taskBill would take it as 0.
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 5) return "Unknown bill type";
    if (jsonNum(data.value("money", Json(0.0))) <= 0) return "The amount must be above 0";
    const long long bookId = jsonInt(data.value("bookid", Json(-1)), -1);
    if (!canUseBook(s, owner, bookId)) return "Book not found";
    const long long from = jsonInt(data.value("fromid", Json(-1)), -1);
    const long long target = jsonInt(data.value("targetid", Json(-1)), -1);
    auto ownAccount = [&](long long id) { return ownRecord(s, "asset", textOf(id), owner).has_value(); };
    if (isTransferTask(type)) {
        // A transfer needs two different accounts, both the owner's. It returns before the
        // category checks, since taskBill writes no category for it.
        if (!ownAccount(from) || !ownAccount(target) || from == target) return "Asset not found";
        return {};
    }
    // Outside transfers the account is optional, so only an id above 0 is looked up.
    if (from > 0 && !ownAccount(from)) return "Asset not found";
    const long long cateId = jsonInt(data.value("cateid", Json(-1)), -1);
    if (cateId <= 0 || !categoryUsable(s, owner, cateId)) return "Category not found";
    if (taskCategoryBook(s, cateId) != bookId) return "The category is not of the book";
    return {};
}

// Removes the walk's own position marks. They don't come back with an edited task, which is why
// saveRepeatTask copies them from the stored one.
Json repeatTaskOut(Json task) {
    task.erase("lastrun");
    task.erase("runfrom");
    return task;
}

// The id must be numeric text, as std::stoll throws otherwise. An edit keeps the stored progress,
// so days already walked are not billed again under the new rule. It also keeps the status, so a
// suspended task stays suspended and catchUpTask makes nothing for it.
Json saveRepeatTask(Store& s, const std::string& owner, Json task, const std::optional<Json>& stored,
                    const std::string& id, Json& bills) {
    const long long now = nowSeconds();
    task["id"] = std::stoll(id);
    task["userid"] = owner;
    task["updatetime"] = now;
    if (stored) {
        for (const char* key : {"count", "status", "packid", "createtime", "lastrun", "runfrom"})
            task[key] = stored->value(key, Json(nullptr));
    } else {
        task["count"] = 0;
        task["status"] = 1;
        task["packid"] = s.nextId(kPackIds);
        if (!task.contains("createtime") || !task["createtime"].is_number()) task["createtime"] = now;
    }
    // Must precede the copy into the record, or the bills made here would be missing from the
    // stored count and "lastrun".
    catchUpTask(s, owner, task, bills);
    Record r;
    r.id = id;
    r.owner = owner;
    r.body = task;
    putRecord(s, "repeattask", r);
    return repeatTaskOut(task);
}

// Switches between 1 and 0 and gives no value for any other status, so an ended task cannot be
// started again this way. It makes no bills itself; a resumed task gets them from the next run.
std::optional<Json> toggleRepeatTask(Store& s, const std::string& owner, Json task, const std::string& id) {
    const long long status = jsonInt(task.value("status", Json(1)), 1);
    if (status != 0 && status != 1) return std::nullopt;
    if (status == 1) {
        task["status"] = 0;
    } else {
        // The days it was suspended never run.
        const QDate today = QDateTime::fromSecsSinceEpoch(scheduleNowSeconds(s)).date();
        task["status"] = 1;
        // Resuming on 20 March after a suspension on 5 March sets "runfrom" to the 20th and
        // "lastrun" to the 19th, so the walk skips the days between.
        task["runfrom"] = taskDateText(today);
        task["lastrun"] = taskDateText(today.addDays(-1));
    }
    task["updatetime"] = nowSeconds();
    Record r;
    r.id = id;
    r.owner = owner;
    r.body = task;
    putRecord(s, "repeattask", r);
    return repeatTaskOut(task);
}

Json runDueRepeatTasks(Store& s, const std::string& owner) {
    Json bills = Json::array();
    for (Record r : listRecords(s, "repeattask", owner)) {
        if (jsonInt(r.body.value("status", Json(1)), 1) != 1) continue;
        const Json before = r.body;
        catchUpTask(s, owner, r.body, bills);
        // Written only when the walk changed something. Moving "lastrun" is such a change, so a
        // day without a bill is saved as well. The update time is left alone.
        if (r.body != before) putRecord(s, "repeattask", r);
    }
    return bills;
}

} // namespace standin
