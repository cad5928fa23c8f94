#pragma once

#include <map>
#include <string>

namespace standin {

std::string md5Hex(const std::string& text);

// "" when the identifying and signing headers are in order, else what is wrong.
// Header names are in lower case.
std::string checkRequestHeaders(const std::map<std::string, std::string>& headers, const std::string& ctrl,
                                const std::string& act);

// The signatures a client must send for this moment (for the stand-in's own checks and tests).
std::string expectedRequestId(const std::string& pkg, long long versionCode, long long nowMs, const std::string& ctrl,
                              const std::string& act);
std::string expectedToken(const std::string& requestId, const std::string& ctrl, const std::string& act);

} // namespace standin
