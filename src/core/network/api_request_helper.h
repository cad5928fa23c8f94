#pragma once

#include "core/network/abs_request.h"

#include <QtCore/QList>
#include <functional>
#include <optional>

// Builders of error hooks for calls that handle a nested code of 8888 themselves.
namespace api_request_helper {

struct ErrorPair {
    std::optional<int> first;                       // the nested code
    std::function<void(const QString& msg)> second; // called with the nested message
};

OnRequestError buildOnRequestErrorMultiple(QList<ErrorPair> pairs);
OnRequestError buildOnRequestErrorWithExtraMsg(int code, std::function<void(const QString& msg)> callback);

} // namespace api_request_helper
