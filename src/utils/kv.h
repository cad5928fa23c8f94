#pragma once

#include <QtCore/QString>
#include <optional>

class PrefsStore;

// Named arguments of KV, used with designated initialisers: {.decrypt = true}.
struct KVGetStringOptions {
    bool decrypt = false;
    std::optional<QString> def;
};
struct KVSaveStringOptions {
    bool encrypt = false;
};
struct KVGetIntOptions {
    std::optional<qint64> def;
};
struct KVGetSysBoolOptions {
    std::optional<bool> defV;
};
struct KVGetUserBoolOptions {
    bool def = false;
};
struct KVGetUserStringOptions {
    std::optional<QString> def;
};

// The program's settings store. System keys are used as given; per-user keys become
// "<user id>_<key>" while a user is signed in (Session), the bare key otherwise. Booleans are
// stored as the integers 1 and 0. Reads come from memory; every write goes to disk at once and
// returns whether it was saved.
//
// A text that is std::nullopt or a null QString counts as missing: saving it removes the key.
// Encrypted texts go through Encrypt; reading one that does not decrypt throws EncryptError.
class KV {
public:
    using GetStringOptions = KVGetStringOptions;
    using SaveStringOptions = KVSaveStringOptions;
    using GetIntOptions = KVGetIntOptions;
    using GetSysBoolOptions = KVGetSysBoolOptions;
    using GetUserBoolOptions = KVGetUserBoolOptions;
    using GetUserStringOptions = KVGetUserStringOptions;

    // Opens the store ("settings.json" in the data folder). Further calls do nothing. Any
    // other call opens it on demand, and again whenever the data folder moves.
    static bool init();
    static QString filePath();
    // Drops the open store; the next call reads the file again, as after a restart.
    static void closeForTest();

    // System keys.
    static std::optional<QString> getSysString(const QString& key, const GetStringOptions& o = {});
    static bool saveSysString(const QString& key, const std::optional<QString>& text, const SaveStringOptions& o = {});
    static std::optional<qint64> getSysInt(const QString& key, const GetIntOptions& o = {});
    static bool saveSysInt(const QString& key, qint64 value);
    static bool getSysBool(const QString& key, const GetSysBoolOptions& o = {});
    static bool saveSysBool(const QString& key, bool value);
    static std::optional<double> getSysDouble(const QString& key);
    static bool saveSysDouble(const QString& key, double value);
    static bool removeSys(const QString& key);
    static bool containsKey(const QString& key);

    // Per-user keys, mapped through _getUserKey at the moment of the call.
    static std::optional<QString> getUserString(const QString& key, const GetUserStringOptions& o = {});
    static bool saveUserString(const QString& key, const std::optional<QString>& text);
    static std::optional<qint64> getUserInt(const QString& key, const GetIntOptions& o = {});
    static bool saveUserInt(const QString& key, qint64 value);
    static bool getUserBool(const QString& key, const GetUserBoolOptions& o = {});
    static bool saveUserBool(const QString& key, bool value);
    static bool removeUser(const QString& key);
    static bool containsUserKey(const QString& key);

    // The layer under both, on keys as given.
    static QString _getUserKey(const QString& key);
    static std::optional<QString> _getString(const QString& key, bool decrypt = false);
    static bool _setString(const QString& key, const std::optional<QString>& text, bool encrypt = false);
    static std::optional<qint64> _getInt(const QString& key);
    static bool _setInt(const QString& key, qint64 value);
    static bool _getBool(const QString& key, std::optional<bool> defV = std::nullopt);
    static bool _setBool(const QString& key, bool value);
    static std::optional<double> _getDouble(const QString& key);
    static bool _setDouble(const QString& key, double value);
    static bool _remove(const QString& key);
    static bool _contains(const QString& key);

private:
    static PrefsStore& store();
};
