#pragma once

#include <QtCore/QString>

// Which server base addresses the program will talk to: https anywhere, plain http only to a
// loopback address (the local stand-in, tests).
namespace host_rules {

bool isAllowedHost(const QString& url);
// The address with a trailing "/" added when it lacks one; an empty text stays empty.
QString withSlash(const QString& url);

} // namespace host_rules
