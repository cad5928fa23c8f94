#pragma once

#include <QtCore/QString>
#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class User;
namespace ports {
class SignedInUser;
}

// The one holder of who is signed in: the user's record and the login token, read from the
// settings store at start-up, stored encrypted, and announced on the event bus ("account.change"
// with whether a user is signed in, "account.refresh" after a profile update). Per-user settings
// keys follow the user held here.
class AccountManager {
public:
    static inline const char* const kUserKey = "u_account_datav2";
    static inline const char* const kLegacyUserKey = "u_account_data";
    static inline const char* const kTokenPrefix = "u_actok2_";
    static inline const char* const kLegacyTokenPrefix = "u_actok_";

    static AccountManager& instance();

    const User* user() const { return _user.get(); }
    const std::optional<QString>& token() const { return _token; }
    // Both a user record and a token are held.
    bool isLogin() const;
    QString getLoginUserId() const; // "" when signed out
    std::optional<qint64> userRegistrationTime() const;

    // Reads the user, then the token. A value that cannot be decrypted or read stops there
    // with a log line, leaving nobody signed in; nothing is deleted.
    const User* init();

    // Signed in: true. Otherwise a toast (the given text or "Please log in first") and false.
    bool checkLogin(const std::optional<QString>& toastMsg = std::nullopt);

    // Holds both values for the sign-in flow; nothing is stored or announced yet.
    bool onPreLogin(std::shared_ptr<User> user, std::optional<QString> token);
    // Stores user and token, picks the book, announces the sign-in, then sets up the feedback
    // client with this user.
    QCoro::Task<void> afterLogin();
    // Replaces and stores the record (the token stays); false without a user, and false, with a
    // log line, unless a user with the same id is held with a token (a late answer after a
    // sign-out or a sign-in of another user changes nothing).
    bool updateInfo(std::shared_ptr<User> user, bool notify = true);
    // A sign-in that stopped before afterLogin(): the user and token held for it are dropped and a
    // record of that user stored meanwhile is removed, so nothing of it stays signed in.
    void abortPreLogin();
    // Signs out: the user's lock, the switch caches, the token, the synchronisation, the user,
    // the book, the stored record, then the announcement and the anonymous feedback user.
    bool onLogout();

    void notifyLogin();
    void _notifyRefresh();

    std::shared_ptr<User> _readUser();
    std::optional<QString> _readToken();
    bool _saveUserInfo(const User* user);
    bool _saveToken(const std::optional<QString>& token);

    static QString tokenKey(const QString& userId);

    // The session this manager answers (installed by installServices()).
    static ports::SignedInUser& signedInUser();

    // Tests: nobody held.
    void resetForTest();

private:
    AccountManager() = default;

    std::shared_ptr<User> _user;
    std::optional<QString> _token;
};

inline AccountManager& accountManager() { return AccountManager::instance(); }
