#pragma once

#include <QtCore/QString>
#include <functional>

// Who is signed in. The account manager installs a provider that answers the signed-in user's
// id (empty unless it holds both a user and a token); settings and the database ask here.
class Session {
public:
    static QString userId(); // empty when nobody is signed in
    static bool isSignedIn() { return !userId().isEmpty(); }

    // An empty function means nobody is signed in.
    static void setUserIdProvider(std::function<QString()> provider);
    // Tests: a fixed user id; an empty text signs out.
    static void setUserIdForTest(const QString& userId);
};
