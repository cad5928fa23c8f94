/*
 * Typed access to one settings file, in two key spaces: system keys are used as given, user keys
 * get the current user's id in front. The public methods pick the key and apply defaults, then go
 * through the underscore methods to store(), which opens the file on demand and opens it again
 * when the data folder's generation changes. Text can pass through Encrypt on the way in and out.
 */
#include "utils/kv.h"

#include "utils/app_paths.h"
#include "utils/encrypt.h"
#include "utils/log_categories.h"
#include "utils/prefs_store.h"
#include "utils/session.h"

#include <QtCore/QDebug>
#include <memory>

namespace kv_impl {
// The open store and the AppPaths generation it was opened under; the two are set together in
// store().
struct Opened {
    std::unique_ptr<PrefsStore> store;
    int generation = -1;
};
Opened& opened() {
    static Opened o;
    return o;
}
} // namespace kv_impl

using namespace kv_impl;

QString KV::filePath() { return AppPaths::dataFile("settings.json"); }

bool KV::init() {
    store();
    return true;
}

// The next call that needs the store opens the file afresh.
void KV::closeForTest() { opened().store.reset(); }

PrefsStore& KV::store() {
    Opened& o = opened();
    // A changed generation means filePath() may now name another file. Replacing the store
    // destroys the old one, so a reference from an earlier call must not be held across such a
    // change.
    if (!o.store || o.generation != AppPaths::generation()) {
        o.store = std::make_unique<PrefsStore>(filePath());
        o.generation = AppPaths::generation();
    }
    return *o.store;
}

QString KV::_getUserKey(const QString& key) {
    const QString uid = Session::userId();
    // User "7" with key "theme" gives "7_theme". The id is asked for at each call, so the same key
    // reaches another entry after a change of user. With no user id the bare key is used, the same
    // entry the system methods reach.
    return uid.isEmpty() ? key : uid + "_" + key;
}

std::optional<QString> KV::_getString(const QString& key, bool decrypt) {
    auto v = store().string(key);
    if (!v || !decrypt) return v;
    // Throws EncryptError for a value that does not decrypt; the error passes to the caller and
    // the stored text stays as it was, since the rewrite comes after this line.
    const QString plain = Encrypt::aesDecrypt(*v);
    if (!Encrypt::isCurrentForm(*v)) {
        // A value of an earlier release: stored again in the current form at this read.
        store().setString(key, Encrypt::aesEncrypt(plain));
        qCInfo(lcCore) << "settings: encrypted value moved to the current form";
    }
    return plain;
}

bool KV::_setString(const QString& key, const std::optional<QString>& text, bool encrypt) {
    // An absent or null text removes the key, while an empty but non-null text is stored.
    if (!text || text->isNull()) return _remove(key);
    return store().setString(key, encrypt ? Encrypt::aesEncrypt(*text) : *text);
}

std::optional<qint64> KV::_getInt(const QString& key) { return store().integer(key); }
bool KV::_setInt(const QString& key, qint64 value) { return store().setInteger(key, value); }

bool KV::_getBool(const QString& key, std::optional<bool> defV) {
    PrefsStore& s = store();
    // A default of true counts only while the key is absent: a stored 0 still gives false. Other
    // defaults need no such check, because the comparison below gives true only for a stored 1.
    if (defV.value_or(false) && !s.contains(key)) return true;
    return s.integer(key) == 1;
}

bool KV::_setBool(const QString& key, bool value) { return store().setInteger(key, value ? 1 : 0); }
std::optional<double> KV::_getDouble(const QString& key) { return store().real(key); }
bool KV::_setDouble(const QString& key, double value) { return store().setReal(key, value); }
bool KV::_remove(const QString& key) { return store().remove(key); }
bool KV::_contains(const QString& key) { return store().contains(key); }

std::optional<QString> KV::getSysString(const QString& key, const GetStringOptions& o) {
    auto v = _getString(key, o.decrypt);
    // The default replaces an absent value only; an empty text that was stored is returned as it
    // is.
    return v ? v : o.def;
}
bool KV::saveSysString(const QString& key, const std::optional<QString>& text, const SaveStringOptions& o) {
    return _setString(key, text, o.encrypt);
}
std::optional<qint64> KV::getSysInt(const QString& key, const GetIntOptions& o) {
    auto v = _getInt(key);
    return v ? v : o.def;
}
bool KV::saveSysInt(const QString& key, qint64 value) { return _setInt(key, value); }
bool KV::getSysBool(const QString& key, const GetSysBoolOptions& o) { return _getBool(key, o.defV); }
bool KV::saveSysBool(const QString& key, bool value) { return _setBool(key, value); }
std::optional<double> KV::getSysDouble(const QString& key) { return _getDouble(key); }
bool KV::saveSysDouble(const QString& key, double value) { return _setDouble(key, value); }
bool KV::removeSys(const QString& key) { return _remove(key); }
bool KV::containsKey(const QString& key) { return _contains(key); }

std::optional<QString> KV::getUserString(const QString& key, const GetUserStringOptions& o) {
    auto v = _getString(_getUserKey(key));
    return v ? v : o.def;
}
bool KV::saveUserString(const QString& key, const std::optional<QString>& text) {
    return _setString(_getUserKey(key), text);
}
std::optional<qint64> KV::getUserInt(const QString& key, const GetIntOptions& o) {
    auto v = _getInt(_getUserKey(key));
    return v ? v : o.def;
}
bool KV::saveUserInt(const QString& key, qint64 value) { return _setInt(_getUserKey(key), value); }
bool KV::getUserBool(const QString& key, const GetUserBoolOptions& o) { return _getBool(_getUserKey(key), o.def); }
bool KV::saveUserBool(const QString& key, bool value) { return _setBool(_getUserKey(key), value); }
bool KV::removeUser(const QString& key) { return _remove(_getUserKey(key)); }
bool KV::containsUserKey(const QString& key) { return _contains(_getUserKey(key)); }
