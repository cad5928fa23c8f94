#pragma once

#include "bean/book.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}
class User;

// What the sign-in loads before the user counts as signed in, beside the categories: the client
// configuration and the visible books. Tests replace them.
struct LoginInitSteps {
    std::function<QCoro::Task<void>(bool notify)> refreshClientConfigs;
    std::function<QCoro::Task<std::optional<QList<Book>>>(int visible)> loadBooks;
    std::function<void(const QList<Book>& books, int visible)> saveNewBookList;

    // The program's steps, as the wiring point installed them (none before).
    static LoginInitSteps program();
    static void install(LoginInitSteps steps);
};

// From a positive sign-in answer to a signed-in program: the user and token held, the initial
// data loaded, then stored and announced, then the extras of the answer. A sign-in that stops on
// the way leaves nobody signed in and nothing stored.
class LoginCompletion {
public:
    explicit LoginCompletion(LoginInitSteps steps = LoginInitSteps::program());

    // True when the user is signed in with the initial data loaded.
    QCoro::Task<bool> _onPreLogin(std::shared_ptr<User> user, std::optional<QString> token);
    QCoro::Task<bool> _loadInitData();
    // recordAccount none removes "login_account".
    QCoro::Task<void> _onLoginSuccess(int platform, nlohmann::ordered_json data,
                                      std::optional<QString> recordAccount = std::nullopt);

    static inline const char* const kLoginAccount = "login_account";
    static inline const char* const kLoginPlatform = "login_platform";

private:
    LoginInitSteps _steps;
};

// A signed-in user whose stored token is the empty text must sign in again.
class LoginTokenRefresher {
public:
    static bool hasToken();
    static bool needRefresh();
};
