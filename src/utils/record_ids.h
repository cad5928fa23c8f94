#pragma once

#include <QtCore/QString>

// Ids of new records and upload keys.
namespace functions {

// Milliseconds since the epoch x 1,000,000 + a random number from 100000 to 199999. Ids made
// in one run never repeat.
qint64 generateId();
// prefix + a version-4 UUID as 32 lower-case hex digits.
QString _generateUploadFileKey(const QString& prefix = {});

} // namespace functions
