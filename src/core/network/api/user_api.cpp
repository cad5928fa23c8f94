#include "core/network/api/user_api.h"

#include "core/network/abs_request.h"

QCoro::Task<APIResult> UserAPI::updateConfig(const QString& uid, const Json& settings) {
    return CommonRequest("user", "updateconfig").userId(uid).value(settings).post();
}
