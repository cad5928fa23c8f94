/*
 * Carries a sign-in from the server's answer to a usable session. _onPreLogin puts the user and
 * token in place, loads the initial data through _loadInitData, and either finishes or aborts;
 * _onLoginSuccess stores what else the answer brought. The parts that depend on other modules come
 * in as replaceable steps, and a step that is not set is skipped.
 */
#include "logic/account/login_completion_logic.h"

#include "bean/category.h"
#include "bean/user.h"
#include "core/account_manager.h"
#include "core/api_configs.h"
#include "core/book_manager.h"
#include "core/network/api/category_api.h"
#include "database/category_dao.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <qcoro/qcorotask.h>

namespace login_completion_logic_impl {
// The answered categories with their sub-categories, one row each.
QList<Category> wholeTree(const APIResult& result) {
    QList<Category> rows;
    // An answer that cannot be read as categories gives an empty list. Each parent comes directly
    // before its sub-categories.
    for (const Category& c : result.dataAs<QList<Category>>().value_or(QList<Category>())) {
        rows << c;
        if (c.subList) rows += *c.subList;
    }
    return rows;
}

LoginInitSteps& installedSteps() {
    static LoginInitSteps steps;
    return steps;
}
} // namespace login_completion_logic_impl

// Returns a copy, so a LoginCompletion keeps the steps that were installed when it was built; a
// later install does not reach it.
LoginInitSteps LoginInitSteps::program() { return login_completion_logic_impl::installedSteps(); }

void LoginInitSteps::install(LoginInitSteps steps) { login_completion_logic_impl::installedSteps() = std::move(steps); }

LoginCompletion::LoginCompletion(LoginInitSteps steps) : _steps(std::move(steps)) {}

QCoro::Task<bool> LoginCompletion::_onPreLogin(std::shared_ptr<User> user, std::optional<QString> token) {
    AccountManager& am = AccountManager::instance();
    if (!am.onPreLogin(std::move(user), std::move(token))) {
        am.abortPreLogin();
        co_return false;
    }
    // Comes after onPreLogin because the loading asks AccountManager for the signed-in user's id.
    const bool loaded = co_await _loadInitData();
    if (!loaded) {
        // Nothing of the half-done sign-in stays: no user, no token, no stored record.
        am.abortPreLogin();
        co_return false;
    }
    co_await am.afterLogin();
    co_return true;
}

QCoro::Task<bool> LoginCompletion::_loadInitData() {
    try {
        const qint64 bookId = BookManager::instance().getCurrentBookId();
        const QString uid = AccountManager::instance().getLoginUserId();
        CategoryAPI api;
        const APIResult result = co_await api.list(uid, bookId, -1);
        // The categories of the current book are required, so a failed answer here ends the
        // sign-in. A failed answer for one of the other books further down only leaves that book's
        // categories out.
        if (!result.isSuccess()) co_return false;
        CategoryDao().saveAll(login_completion_logic_impl::wholeTree(result));
        if (_steps.refreshClientConfigs) co_await _steps.refreshClientConfigs(false);
        if (_steps.loadBooks) {
            const std::optional<QList<Book>> books = co_await _steps.loadBooks(1);
            // The other books' trees too, so that their pulled bills show their categories.
            for (const Book& b : books.value_or(QList<Book>())) {
                // This book's tree was already saved above.
                if (b.bookid == bookId) continue;
                const APIResult other = co_await api.list(uid, b.bookid, -1);
                if (other.isSuccess()) CategoryDao().saveAll(login_completion_logic_impl::wholeTree(other));
            }
        }
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcUi) << "sign-in: the initial data could not be loaded:" << e.what();
        co_return false;
    }
}

QCoro::Task<void> LoginCompletion::_onLoginSuccess(int platform, nlohmann::ordered_json data,
                                                   std::optional<QString> recordAccount) {
    KV::saveSysString(QString::fromLatin1(kLoginAccount), recordAccount);
    KV::saveSysInt(QString::fromLatin1(kLoginPlatform), platform);
    // Each part of the answer is optional, and one that is missing or has another JSON type is
    // passed over. Array elements that are not objects or give no Book are dropped one by one.
    if (auto it = data.find("userconfigs"); it != data.end() && it->is_object()) UserApiConfigs::saveConfigs(*it);
    if (auto it = data.find("books"); it != data.end() && it->is_array()) {
        QList<Book> books;
        for (const auto& e : *it) {
            if (!e.is_object()) continue;
            if (std::optional<Book> b = Book::fromJson(e)) books.append(std::move(*b));
        }
        // When no book could be read, the step is not called with an empty list.
        if (!books.isEmpty() && _steps.saveNewBookList) _steps.saveNewBookList(books, -1);
    }
    co_return;
}

bool LoginTokenRefresher::hasToken() {
    const auto& token = AccountManager::instance().token();
    return token && !token->isEmpty();
}

// Tells a token that is absent from one that is empty: no token gives false, "" gives true, and
// any other text gives false. hasToken is false in both of the first two cases.
bool LoginTokenRefresher::needRefresh() {
    const AccountManager& am = AccountManager::instance();
    if (!am.user() || !am.token()) return false;
    return am.token()->isEmpty();
}
