#pragma once

#include <QtCore/QString>

namespace functions {

// MD5 of the UTF-8 bytes, 32 lower-case hex digits.
QString md5_encode(const QString& text);

} // namespace functions
