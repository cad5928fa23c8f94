#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

// The paged bill pull.
class SyncApi {
public:
    // data: a SyncPullAnswer (the page or why it cannot be read); none without data.
    static QCoro::Task<APIResult> pull(const QString& uid, qint64 bookId, const QString& lasttimes, qint64 pageOffset,
                                       const std::optional<QString>& pageSign);
};
