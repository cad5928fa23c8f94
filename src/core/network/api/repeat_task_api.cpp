/*
 * Sends the calls for recurring bills. Submit and toggle read their answers with the same parser,
 * which returns the task together with its bills. The list goes through the generic record parser
 * and carries its sort order in "flts". Deleting has no typed answer.
 */
#include "core/network/api/repeat_task_api.h"

#include "bean/api_results.h"
#include "bean/filter/value_filters.h"
#include "bean/repeat_task.h"
#include "core/network/abs_request.h"
#include "core/network/parser/record_parsers.h"

namespace repeat_task_api_impl {

using Json = nlohmann::ordered_json;

using RepeatTaskListParser = RecordListParser<RepeatTask>;

// "task" and "bills". With requireTask an answer without a readable task is a failure.
class RepeatTaskSubmitParser : public AbsParser<RepeatTaskSubmitBean> {
public:
    // Both users of this parser pass false, so a missing task does not fail the call and callers
    // must test bean.task.
    explicit RepeatTaskSubmitParser(bool requireTask) : _requireTask(requireTask) {}
    // The task is read first, and a required but unreadable one throws before the bills are looked
    // at. When it is not required, "task" may be absent or of another JSON type: bean.task then
    // stays unset and the bills are still returned.
    std::optional<RepeatTaskSubmitBean> parse(const Json* data) override {
        const Json& d = requireData(data);
        RepeatTaskSubmitBean bean;
        auto it = d.find("task");
        if (it != d.end() && it->is_object()) bean.task = RepeatTask::fromJson(*it);
        if (_requireTask && !bean.task) throw ParseError("the answer holds no readable \"task\"");
        bean.bills = readBillList(d, "bills");
        return bean;
    }

private:
    bool _requireTask;
};

} // namespace repeat_task_api_impl

QCoro::Task<APIResult> RepeatTaskAPI::list(const QString& uid, const SortFilter& sort) {
    CommonRequest r("repeat_task", "list");
    // Only page 0 is requested; the method offers no way to ask for a later one.
    r.userId(uid).pageIndex(0).param("flts", BaseFilter<QString>::buildFilterParams({&sort}));
    return r.withParser(std::make_shared<repeat_task_api_impl::RepeatTaskListParser>()).post();
}

QCoro::Task<APIResult> RepeatTaskAPI::submit(const QString& uid, const RepeatTask& task, const QString& operationId) {
    CommonRequest r("repeat_task", "submit");
    r.userId(uid).value(task.toJson()).operation(operationId);
    return r.withParser(std::make_shared<repeat_task_api_impl::RepeatTaskSubmitParser>(false)).post();
}

QCoro::Task<APIResult> RepeatTaskAPI::toggle(const QString& uid, qint64 taskId) {
    CommonRequest r("repeat_task", "toggle");
    // The request holds the task id but no wanted state, so the caller learns the new state from
    // the returned task, when there is one.
    r.userId(uid).dataId(taskId);
    return r.withParser(std::make_shared<repeat_task_api_impl::RepeatTaskSubmitParser>(false)).post();
}

QCoro::Task<APIResult> RepeatTaskAPI::deleteTask(const QString& uid, qint64 taskId) {
    return CommonRequest("repeat_task", "delete").userId(uid).dataId(taskId).post();
}
