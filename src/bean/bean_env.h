#pragma once

#include <QtCore/QString>
#include <functional>

// What the records ask of the running program: the user's base currency, who is signed in and
// fresh record ids. The owner of the server-sent switches installs the base-currency provider at
// start-up; until then the base currency is "CNY".
namespace BeanEnv {

QString baseCurrency();
void setBaseCurrencyProvider(std::function<QString()> provider);

QString loginUserId(); // Session::userId(): "" when nobody is signed in
bool isSignedIn();

// A record id made on the device: the time in milliseconds followed by six digits from 100000
// to 199999 (19 digits today).
qint64 generateId();

} // namespace BeanEnv
