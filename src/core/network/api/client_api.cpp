#include "core/network/api/client_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/abs_parser.h"
#include "core/network/request_environment.h"

QCoro::Task<APIResult> ClientAPI::uploadLog(const QString& tag, const QString& value,
                                            const std::optional<Json>& params) {
    CommonRequest r("client", "log");
    r.dataId(tag);
    if (!value.isEmpty()) r.value(value);
    if (params && params->is_object() && !params->empty()) r.param("json", QString::fromStdString(params->dump()));
    const auto& env = RequestEnvironment::instance();
    const QString uid = env.userId ? env.userId() : QString();
    if (!uid.isEmpty()) r.userId(uid);
    r.parser = std::make_shared<EmptyParser>();
    return r.post();
}
