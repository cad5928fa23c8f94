#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

// The install data of the automatic-recording shortcut.
class AutoRecordAPI {
public:
    QCoro::Task<APIResult> getShortcutsUrl(const QString& uid); // ShortcutsInitResult
};
