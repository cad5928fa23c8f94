#pragma once

#include <QtCore/QString>

// What the records ask of the running program, through the installed services: the user's base
// currency, who is signed in, the current book and fresh record ids.
namespace BeanEnv {

// The user's base currency (ports::MoneyDisplay); "CNY" when none is known.
QString baseCurrency();

QString loginUserId(); // Session::userId(): "" when nobody is signed in
bool isSignedIn();

// The current book's id (ports::CurrentBook); -1, the built-in book, when none is installed.
qint64 currentBookId();

// A record id made on the device (functions::generateId): 19 digits today.
qint64 generateId();

} // namespace BeanEnv
