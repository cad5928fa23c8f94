#pragma once

#include "core/network/api_result.h"

#include <QtCore/QString>
#include <qcoro/qcorotask.h>

// The currency list with its rates.
class CurrencyAPI {
public:
    QCoro::Task<APIResult> list(const QString& uid); // QList<Currency>
};
