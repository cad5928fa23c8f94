#pragma once

#include <QtCore/QString>
#include <functional>

// What the records ask of the running program: the user's base currency, who is signed in, the
// current book and fresh record ids.
namespace BeanEnv {

// The user's base currency; the server-sent switches install their provider ("CNY" until then).
QString baseCurrency();
void setBaseCurrencyProvider(std::function<QString()> provider);

QString loginUserId(); // Session::userId(): "" when nobody is signed in
bool isSignedIn();

// The current book's id; the book manager installs the provider (-1, the built-in book, until then).
qint64 currentBookId();
void setCurrentBookIdProvider(std::function<qint64()> provider);

// A record id made on the device (functions::generateId): 19 digits today.
qint64 generateId();

} // namespace BeanEnv
