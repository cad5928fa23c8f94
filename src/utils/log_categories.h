#pragma once

#include <QtCore/QLoggingCategory>

// The program's logging categories, one per area. Lines are written in one style:
//   qCWarning(lcDb) << "bills: cannot be read:" << reason;
// the area as the category, then what failed and why. Debug lines are off unless enabled
// (QT_LOGGING_RULES="zelvo.db.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDb)   // zelvo.db: the database
Q_DECLARE_LOGGING_CATEGORY(lcNet)  // zelvo.net: server calls
Q_DECLARE_LOGGING_CATEGORY(lcSync) // zelvo.sync: synchronisation
Q_DECLARE_LOGGING_CATEGORY(lcUi)   // zelvo.ui: windows, pages and the kit
Q_DECLARE_LOGGING_CATEGORY(lcCore) // zelvo.core: settings, accounts, books and the rest
