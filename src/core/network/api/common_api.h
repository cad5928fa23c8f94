#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

#include <optional>

// The upload token of object storage.
class CommonAPI {
public:
    enum UploadKind { BillImages = 1, CoversAndAvatars = 2, ImportFiles = 3 };

    // location: the installation's region mark; none reads it from the settings.
    QCoro::Task<APIResult> getUploadToken(const QString& uid, int kind,
                                          const std::optional<QString>& location = std::nullopt); // QString
};
