#pragma once

#include <QtCore/QString>

// Who is signed in: the installed ports::SignedInUser (the account manager's in the program).
// The settings store, the database, the records and the requests all ask here.
class Session {
public:
    static QString userId(); // empty when nobody is signed in
    static bool isSignedIn() { return !userId().isEmpty(); }

    // Tests: installs a session that answers this user id; an empty text signs out.
    static void setUserIdForTest(const QString& userId);
};
