#pragma once

#include "utils/state/state.h"

#include <QtCore/QString>

namespace QCoro {
template <typename T>
class Task;
}

// The base currency code of a user, keyed by the signed-in user id; it starts from the stored
// switch "basecur".
namespace base_currency {

using Provider = StateProvider<QString>;
StateFamily<QString, Provider>& baseCurrencyProvider();
// The signed-in user's provider.
std::shared_ptr<Provider> current();

// Changes the base currency on the server; on success stores it, sets the provider and tells
// the asset and bill lists to reload. False when unchanged or refused.
QCoro::Task<bool> change(QString code);

} // namespace base_currency
