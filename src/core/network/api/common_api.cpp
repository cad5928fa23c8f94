/*
 * Requests an upload token for one kind of file; the region mark is read from ImageHostConfig only
 * when location is none, not when it is empty.
 */
#include "core/network/api/common_api.h"

#include "core/network/abs_request.h"
#include "core/network/parser/abs_parser.h"
#include "utils/image_host_config.h"

QCoro::Task<APIResult> CommonAPI::getUploadToken(const QString& uid, int kind, const std::optional<QString>& location) {
    CommonRequest r("common", "uploadtoken");
    r.userId(uid).param("dt", kind).param("location", location ? *location : ImageHostConfig::getLocationConfig());
    return r.withParser(std::make_shared<StringValueParser>()).post();
}
