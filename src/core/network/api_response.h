#pragma once

#include "core/network/api_result.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class AbsRequest;

// Why a call failed before an envelope could be read.
struct RequestFailure {
    enum Kind { Timeout, BadResponse, Format, Other };
    Kind kind = Other;
    QString timeoutKind; // "connectTimeout", "receiveTimeout"
    int httpStatus = 0;  // 0 when there was no answer
    QString message;     // the underlying error or decoder message
};

// The request layer's handling of answers and failures.
namespace api_response {

// Reads one answer body (status 200..299) into an APIResult, showing messages and signing the
// user out as the envelope says. A body that cannot be read gives code -1.
APIResult _parseAPIResponse(const QByteArray& body, const AbsRequest& request);

// Reports a failure of the transport or of the format: the toast of its kind, and a log line.
void _onRequestError(const RequestFailure& failure, const AbsRequest& request);

} // namespace api_response
