/*
 * Keeps the signed-in user and token in memory and mirrors them, encrypted, in the key-value
 * store. init() restores them. A sign-in goes through onPreLogin(), which only fills memory, and
 * then either afterLogin(), which stores and announces it, or abortPreLogin(), which drops it. The
 * token's key is built from the held user, so the user has to be set before the token is read or
 * saved and cleared only after the token is removed.
 */
#include "core/account_manager.h"
#include "utils/json_input.h"

#include "bean/user.h"
#include "core/api_configs.h"
#include "core/bills/ledger.h"
#include "core/book_manager.h"
#include "core/local_auth.h"
#include "database/bill_dao.h"
#include "generated/s.h"
#include "utils/core_ports.h"
#include "utils/crash/detach.h"
#include "utils/events.h"
#include "utils/kv.h"
#include "utils/log_categories.h"
#include "utils/session.h"
#include "utils/ui_hooks.h"

#include <QtCore/QDebug>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace account_manager_impl {

using Json = nlohmann::ordered_json;

// The record's id, the one field the manager itself reads.
QString idOf(const User& user) { return user.id; }

} // namespace account_manager_impl

using namespace account_manager_impl;

AccountManager& AccountManager::instance() {
    static AccountManager m;
    return m;
}

namespace account_manager_impl {

// Asks the manager on every call and keeps no id, so it follows sign-ins and sign-outs without
// being told.
class AccountSession final : public ports::SignedInUser {
public:
    QString userId() const override { return AccountManager::instance().getLoginUserId(); }
};

} // namespace account_manager_impl

using namespace account_manager_impl;

ports::SignedInUser& AccountManager::signedInUser() {
    static account_manager_impl::AccountSession session;
    return session;
}

// A record without a token counts as signed out: getLoginUserId() is then empty although user()
// may still return a record.
bool AccountManager::isLogin() const { return _user && _token; }

QString AccountManager::getLoginUserId() const { return isLogin() ? idOf(*_user) : QString(); }

// Needs the record alone, so it can answer even when no token is held.
std::optional<qint64> AccountManager::userRegistrationTime() const { return _user ? _user->time : std::nullopt; }

QString AccountManager::tokenKey(const QString& userId) { return QString::fromLatin1(kTokenPrefix) + userId; }

const User* AccountManager::init() {
    try {
        // The order matters because _readToken() gives none without a user. If reading the token
        // throws, the record stays held but isLogin() is false.
        _user = _readUser();
        _token = _readToken();
    } catch (const std::exception& e) {
        qCWarning(lcCore) << "Account init error:" << e.what();
    }
    return _user.get();
}

std::shared_ptr<User> AccountManager::_readUser() {
    std::optional<QString> text = KV::getSysString(kUserKey, {.decrypt = true});
    if (!text || text->isEmpty()) {
        // An older unencrypted record is used only when the new key has nothing. It is moved to
        // the encrypted key and then parsed in this same call.
        const std::optional<QString> legacy = KV::getSysString(kLegacyUserKey);
        if (!legacy || legacy->isEmpty()) return nullptr;
        KV::saveSysString(kUserKey, legacy, {.encrypt = true});
        KV::removeSys(kLegacyUserKey);
        text = legacy;
    }
    const QByteArray bytes = text->toUtf8();
    const Json j = json_input::parse(bytes, "stored user record");
    if (j.is_discarded()) throw std::runtime_error("stored user record is not JSON");
    // A stored null means nobody is signed in and is no error; the other unreadable forms throw
    // and are logged by init().
    if (j.is_null()) return nullptr;
    if (!j.is_object()) throw std::runtime_error("stored user record is not a map");
    auto user = User::fromJson(j);
    if (!user) throw std::runtime_error("stored user record cannot be read");
    return std::make_shared<User>(std::move(*user));
}

std::optional<QString> AccountManager::_readToken() {
    if (!_user) return std::nullopt;
    const QString id = idOf(*_user);
    const std::optional<QString> token = KV::getSysString(tokenKey(id), {.decrypt = true});
    if (token && !token->isEmpty()) return token;

    // Same move as for the record: the older token key is read only if the new one is empty, and
    // its value is stored again encrypted.
    const QString legacyKey = QString::fromLatin1(kLegacyTokenPrefix) + id;
    const std::optional<QString> legacy = KV::getSysString(legacyKey);
    if (legacy && !legacy->isEmpty()) {
        KV::saveSysString(tokenKey(id), legacy, {.encrypt = true});
        KV::removeSys(legacyKey);
    }
    return legacy;
}

bool AccountManager::_saveUserInfo(const User* user) {
    if (!user) return KV::removeSys(kUserKey);
    return KV::saveSysString(kUserKey, QString::fromStdString(user->toJson().dump()), {.encrypt = true});
}

bool AccountManager::_saveToken(const std::optional<QString>& token) {
    // Without a held user there is no key to write to. An absent token removes the stored one.
    if (!_user) return false;
    const QString key = tokenKey(idOf(*_user));
    if (!token) return KV::removeSys(key);
    return KV::saveSysString(key, token, {.encrypt = true});
}

bool AccountManager::checkLogin(const std::optional<QString>& toastMsg) {
    if (isLogin()) return true;
    functions::toast(toastMsg.value_or(S::of().login_check_not()));
    return false;
}

// Replaces both values even if one is missing; the result tells whether the pair makes a complete
// sign-in.
bool AccountManager::onPreLogin(std::shared_ptr<User> user, std::optional<QString> token) {
    _user = std::move(user);
    _token = std::move(token);
    return isLogin();
}

QCoro::Task<void> AccountManager::afterLogin() {
    _saveUserInfo(_user.get());
    _saveToken(_token);
    // Bills recorded while nobody was signed in are this user's from now on: the signed-in lists
    // read them and the next push sends them.
    try {
        // Signed out nothing moved an account, so taking the bills over moves none either.
        qint64 adopted = 0;
        // The held user and token are already in place, so getLoginUserId() gives the new user's
        // id for the bills being taken over.
        ledger::Write().also([&] { adopted = BillDao().adoptSignedOutBills(getLoginUserId()); }).push(false).commit();
        if (adopted > 0) qCInfo(lcCore) << "sign-in: bills recorded signed out now wait to be pushed:" << adopted;
    } catch (const std::exception& e) {
        // Failing to take over the bills is only logged, so the sign-in itself still completes.
        qCWarning(lcCore) << "sign-in: the bills recorded signed out could not be taken over:" << e.what();
    }
    // Called before the announcement, so the manager has turned to the new user's books before
    // listeners hear of the sign-in.
    BookManager::instance().init();
    LocalAuthKit::signedIn();
    notifyLogin();
    // The feedback client keeps its own copy; hold the record for the call.
    const std::shared_ptr<User> user = _user;
    co_await ports::initFeedback(user.get());
}

bool AccountManager::updateInfo(std::shared_ptr<User> user, bool notify) {
    if (!user) return false;
    if (!isLogin() || idOf(*_user) != idOf(*user)) {
        qCWarning(lcCore) << "a user record for a user who is not signed in is ignored";
        return false;
    }
    // The previous record may be freed here, so a pointer obtained from user() must not be kept
    // across an update.
    _user = std::move(user);
    _saveUserInfo(_user.get());
    if (notify) _notifyRefresh();
    return true;
}

bool AccountManager::onLogout() {
    // Resolved now, while the leaving user's keys are still the per-user ones.
    LocalAuthKit::saveSecurityType(LocalAuthKit::Security_Protect_NONE);
    UserApiConfigs::resetCaches();
    // isLogin() turns false here while _user is still held, because _saveToken() needs the user's
    // id to find the key to remove.
    _token.reset();
    _saveToken(std::nullopt);

    ports::interruptSync();
    // Cleared before the book manager runs again, so that it finds nobody signed in.
    _user.reset();
    BookManager::instance().init(); // not awaited
    _saveUserInfo(nullptr);
    notifyLogin();
    // This function is no coroutine and cannot await, so the task is detached and the sign-out
    // returns without waiting for it.
    detach(ports::initFeedback(nullptr), "feedback client");
    return true;
}

void AccountManager::abortPreLogin() {
    // The id is taken before the reset because it is needed below to recognise the stored record.
    const QString id = _user ? idOf(*_user) : QString();
    _user.reset();
    _token.reset();
    if (id.isEmpty()) return;
    // Only a record of the aborted user goes; a stored record of someone else stays.
    const std::optional<QString> text = KV::getSysString(kUserKey, {.decrypt = true});
    if (!text || text->isEmpty()) return;
    // Text that does not parse fails the object test below, so it is left in the store. The token
    // is removed only together with a matching record.
    const Json j = json_input::parse(text->toUtf8(), "stored user record");
    if (j.is_object() && j.contains("id") && j["id"].is_string() &&
        QString::fromStdString(j["id"].get<std::string>()) == id) {
        KV::removeSys(kUserKey);
        KV::removeSys(tokenKey(id));
    }
}

// The event carries isLogin() as it is at this moment, so user and token must be final before the
// call: afterLogin() sends true, onLogout() false.
void AccountManager::notifyLogin() {
    send(events::accountChange, isLogin());
    ports::updateAllShortcuts();
}

// A separate event, so that listeners can tell a changed profile from a sign-in or sign-out.
void AccountManager::_notifyRefresh() { send(events::accountRefresh, isLogin()); }

// Clears memory only; stored values remain, and init() would read them back.
void AccountManager::resetForTest() {
    _user.reset();
    _token.reset();
}
