/*
 * Keeps configuration values in the key-value store under two prefixes: application-wide ones as
 * system keys, and the signed-in user's as per-user keys. Server maps come in through the two
 * saveConfigs() calls, which hand each entry to a save function that picks the storage form from
 * the JSON type; the typed getters read the same keys and supply a default when nothing is stored.
 * A few often-read values also live in function-local statics, so writes to them must go through
 * _save() or updateCrashKit(), which refresh the copy along with the store. When the user changes,
 * resetCaches() has to run, or the previous user's cached values would still answer. Two small
 * adapters offer the same getters to other code as port interfaces.
 */
#include "core/api_configs.h"

#include "bean/bean_env.h"
#include "core/account_manager.h"
#include "utils/money_display_config.h"

#include "core/global/host_rules.h"
#include "core/server_host_config.h"
#include "core/user_configs_notifier.h"
#include "utils/app_config.h"
#include "utils/core_ports.h"
#include "utils/currency_helper.h"
#include "utils/kv.h"
#include "utils/log_categories.h"

#include <QtCore/QDebug>
#include <nlohmann/json.hpp>

namespace api_configs_impl {

using Json = nlohmann::ordered_json;

// Empty means not read yet in this run, which keeps "unknown" apart from a stored false.
std::optional<bool>& crashKitCache() {
    static std::optional<bool> v;
    return v;
}

// In the integer fields -1 means unset, so the next getter reads the store; the getters themselves
// fill in 1 or 0. The currency uses an empty optional for the same purpose.
struct UserCaches {
    int moneyColor = -1;
    int thousands = -1;
    int multiCurrency = -1;
    std::optional<QString> baseCurrency;
};

UserCaches& userCaches() {
    static UserCaches c;
    return c;
}

// Compact JSON text on one line. ordered_json keeps the keys in the order they were received, and
// a reader has to parse the text again.
QString jsonText(const Json& v) { return QString::fromStdString(v.dump()); }

// 1 or 0 for an integer or boolean value; -1 (unset, read again) otherwise.
int cacheValue(const Json& v) {
    // JSON true and false are not integers to the library, so they need their own branch ahead of
    // the integer one.
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return int(v.get<qint64>());
    // Null gives -1 without a warning because it is the normal way to remove a key: the next
    // getter then finds nothing stored and takes its default.
    if (!v.is_null()) qCWarning(lcNet) << "cached switch saved with a value that is not an integer";
    return -1;
}

QString configLink(const char* path) { return AppConfig::string(path); }

// Holds no state and asks the configuration classes again at each call, so a host or cover saved
// later is picked up by callers that keep the reference.
class ConfiguredResourceHosts final : public ports::ResourceHosts {
public:
    QString resUrl(const QString& path) const override { return ServerHostConfig::getResUrl(path); }
    QString publicImageHost() const override { return ApiConfigs::getPublicImageHost(); }
    QString defaultBookCover(const QString& builtInCover) const override {
        return UserApiConfigs::getDefaultBookCover(builtInCover);
    }
};

} // namespace api_configs_impl

using namespace api_configs_impl;

// The object is built at the first call and lives until the program exits, so the returned
// reference may be kept.
ports::ResourceHosts& UserApiConfigs::resourceHosts() {
    static api_configs_impl::ConfiguredResourceHosts hosts;
    return hosts;
}

// ---- ApiConfigs

QString ApiConfigs::_getRealKey(const QString& name) { return QStringLiteral("apiconfa_") + name; }

// The result of each save is ignored: an entry of an unsupported type, such as an array or a
// fraction, is passed over and the entries after it are still stored.
void ApiConfigs::saveConfigs(const Json& map) {
    if (!map.is_object() || map.empty()) return;
    for (auto it = map.begin(); it != map.end(); ++it)
        save(QString::fromStdString(it.key()), it.value());
}

bool ApiConfigs::save(const QString& name, const Json& value) {
    const QString key = _getRealKey(name);
    if (value.is_null()) return KV::removeSys(key);
    if (value.is_object()) return KV::saveSysString(key, jsonText(value));
    if (value.is_boolean()) return KV::saveSysBool(key, value.get<bool>());
    if (value.is_number_integer()) return KV::saveSysInt(key, value.get<qint64>());
    if (value.is_string()) return KV::saveSysString(key, QString::fromStdString(value.get<std::string>()));
    return false;
}

std::optional<QString> ApiConfigs::getString(const QString& name, const std::optional<QString>& def) {
    return KV::getSysString(_getRealKey(name), {.def = def});
}

bool ApiConfigs::getBool(const QString& name, std::optional<bool> def) {
    return KV::getSysBool(_getRealKey(name), {.defV = def});
}

// A "crashkit_enable" that arrives through saveConfigs() after this first read changes the store
// but not the cached answer; updateCrashKit() changes both.
bool ApiConfigs::enableCrashKit() {
    auto& cache = crashKitCache();
    if (!cache) cache = getBool(QStringLiteral("crashkit_enable"), true);
    return *cache;
}

void ApiConfigs::updateCrashKit(bool enabled) {
    crashKitCache() = enabled;
    save(QStringLiteral("crashkit_enable"), Json(enabled));
}

// The stored host comes from outside the program, so it is tested at each read and replaced by the
// configured link when host_rules refuses it. The warning leaves the refused text out of the log.
QString ApiConfigs::getPublicImageHost() {
    const QString def = configLink("links.pub_image_host");
    const QString host = getString(QStringLiteral("pub_image_host"), def).value_or(def);
    if (host_rules::isAllowedHost(host)) return host;
    qCWarning(lcNet) << "public image host refused (https only, http for loopback)";
    return def;
}

QString ApiConfigs::getShareBookGuideUrl() {
    return getString(QStringLiteral("sharebook_url"), configLink("links.sharebook_url")).value_or(QString());
}

QString ApiConfigs::getRepeatTaskGuideUrl() {
    return getString(QStringLiteral("repeattask_url"), configLink("links.repeattask_url")).value_or(QString());
}

QString ApiConfigs::getInstallmentGuideUrl() {
    return getString(QStringLiteral("instalment_url"), configLink("links.instalment_url")).value_or(QString());
}

// Has no built-in fallback, so the caller must handle an empty optional.
std::optional<QString> ApiConfigs::getAppBeiAn() { return getString(QStringLiteral("app_beian")); }

QString ApiConfigs::getXHSEntry() {
    return getString(QStringLiteral("xhs_profile"), configLink("links.xhs_profile")).value_or(QString());
}

void ApiConfigs::resetForTest() { crashKitCache().reset(); }

// ---- UserApiConfigs

QString UserApiConfigs::_getRealKey(const QString& name) { return QStringLiteral("confu_") + name; }

// Listeners are told once, after the last entry, so a handler that reads several switches sees the
// whole new set. A map that is empty or not an object returns early and sends no signal.
void UserApiConfigs::saveConfigs(const Json& map) {
    if (!map.is_object() || map.empty()) return;
    for (auto it = map.begin(); it != map.end(); ++it)
        _save(QString::fromStdString(it.key()), it.value());
    emit UserConfigsNotifier::instance().changed();
}

// Refreshes the cached copy first, then writes the store. A value that cannot be cached leaves the
// copy unset, so the next getter goes back to the store.
bool UserApiConfigs::_save(const QString& name, const Json& value) {
    UserCaches& c = userCaches();
    if (name == QLatin1String("moneycolor")) {
        c.moneyColor = cacheValue(value);
    } else if (name == QLatin1String("thousands")) {
        c.thousands = cacheValue(value);
    } else if (name == QLatin1String("basecur")) {
        c.baseCurrency =
            value.is_string() ? std::optional<QString>(QString::fromStdString(value.get<std::string>())) : std::nullopt;
        // CurrencyHelper is reset after the cached code is replaced, so with a text value a fresh
        // lookup through getBaseCurrency() gets the new code.
        CurrencyHelper::resetBaseCurrency();
    } else if (name == QLatin1String("mcurrency")) {
        c.multiCurrency = cacheValue(value);
        CurrencyHelper::resetBaseCurrency();
    } else if (name == QLatin1String("weekstart")) {
        // getWeekStart() looks at "week" before "weekstart". Without this removal an old "week" of
        // 7 would go on hiding a newly saved "mon".
        KV::removeUser(_getRealKey(QStringLiteral("week")));
    }

    const QString key = _getRealKey(name);
    if (value.is_null()) return KV::removeUser(key);
    if (value.is_object()) return KV::saveUserString(key, jsonText(value));
    if (value.is_number_integer()) return KV::saveUserInt(key, value.get<qint64>());
    if (value.is_string()) return KV::saveUserString(key, QString::fromStdString(value.get<std::string>()));
    if (value.is_boolean()) {
        // getBool() lets a system key with the bare name answer before the per-user key, so it has
        // to go, or the next read would return the old value instead of this one.
        if (KV::containsKey(name)) KV::removeSys(name);
        return KV::saveUserBool(key, value.get<bool>());
    }
    return false;
}

void UserApiConfigs::updateUserSwitch(const QString& name, int value) { _save(name, Json(value)); }

// An unset cache never equals the code, so the first update of a run is written even when the
// store already holds the same currency.
void UserApiConfigs::updateBaseCurrency(const QString& code) {
    if (userCaches().baseCurrency == code) return;
    _save(QStringLiteral("basecur"), Json(code.toStdString()));
}

void UserApiConfigs::updateExpandSubList(bool value) { _save(QStringLiteral("expandsublist"), Json(value)); }

std::optional<QString> UserApiConfigs::getString(const QString& name, const std::optional<QString>& def) {
    return KV::getUserString(_getRealKey(name), {.def = def});
}

std::optional<qint64> UserApiConfigs::getInt(const QString& name) { return KV::getUserInt(_getRealKey(name)); }

bool UserApiConfigs::getBool(const QString& name, bool def) {
    if (KV::containsKey(name)) {
        const bool legacy = KV::getSysBool(name);
        KV::removeSys(name);
        return legacy;
    }
    return KV::getUserBool(_getRealKey(name), {.def = def});
}

// The switches from here to isExpandSubList() are not cached. The second argument is the answer
// for a user with no stored value, so changing it changes what those users see.
bool UserApiConfigs::isAssetOpen() { return getBool(QStringLiteral("asseton2"), true); }
bool UserApiConfigs::isGracePeriodEnabled() { return getBool(QStringLiteral("graceperiod"), true); }
bool UserApiConfigs::isAssetRecordOpened() { return getBool(QStringLiteral("assetrecord"), false); }
bool UserApiConfigs::isTagEnabled() { return getBool(QStringLiteral("tagon"), false); }
bool UserApiConfigs::isOpenDebtLoan() { return getBool(QStringLiteral("open_debt_loan"), true); }
bool UserApiConfigs::isBillRemarkFirstOpen() { return getBool(QStringLiteral("billremarkfirst"), false); }
bool UserApiConfigs::isBillFullCategoryOpen() { return getBool(QStringLiteral("billfullcategory"), false); }
bool UserApiConfigs::isBillShowIconOpen() { return getBool(QStringLiteral("billshowicon"), false); }
bool UserApiConfigs::isBaoXiaoOpen() { return getBool(QStringLiteral("baoxiaoon"), false); }
bool UserApiConfigs::isBillImageOpen() { return getBool(QStringLiteral("billimageon"), true); }
bool UserApiConfigs::isBillFlagOpen() { return getBool(QStringLiteral("billflag"), true); }
bool UserApiConfigs::isBillTimeOpen() { return getBool(QStringLiteral("billtimeon"), false); }
bool UserApiConfigs::isExpandSubList() { return getBool(QStringLiteral("expandsublist"), true); }

bool UserApiConfigs::isCouponOpen() {
    // A record without a registration time counts as registered now.
    bool def = true;
    if (AccountManager::instance().isLogin()) {
        const std::optional<qint64> time = AccountManager::instance().userRegistrationTime();
        // Registration before the cutoff turns coupons on by default: 1655135999 gives true,
        // 1655136000 gives false. This sets the default alone; a stored "couponon" still wins.
        def = time && *time < kCouponCutoffSeconds;
    }
    return getBool(QStringLiteral("couponon"), def);
}

bool UserApiConfigs::isThousandsEnabled() {
    int& c = userCaches().thousands;
    if (c == -1) c = getBool(QStringLiteral("thousands")) ? 1 : 0;
    return c == 1;
}

bool UserApiConfigs::isMultiCurrencyOpen() {
    int& c = userCaches().multiCurrency;
    if (c == -1) c = getBool(QStringLiteral("mcurrency")) ? 1 : 0;
    return c == 1;
}

bool UserApiConfigs::getMoneyColorFlag() {
    int& c = userCaches().moneyColor;
    if (c == -1) c = getBool(QStringLiteral("moneycolor"), true) ? 1 : 0;
    return c == 1;
}

QString UserApiConfigs::getBaseCurrency() {
    auto& c = userCaches().baseCurrency;
    // An empty code counts as unset too, so an empty text saved as "basecur" sends the next call
    // back to the store.
    if (!c || c->isEmpty())
        c = getString(QStringLiteral("basecur"), QStringLiteral("CNY")).value_or(QStringLiteral("CNY"));
    return *c;
}

// The integer "week" outranks the text "weekstart". A stored 7 gives 7, while a stored 3 gives 1
// without looking at the text; any text other than "sun" or "sat" also means Monday.
int UserApiConfigs::getWeekStart() {
    if (const auto week = getInt(QStringLiteral("week"))) {
        if (*week == 6 || *week == 7) return int(*week);
        return 1;
    }
    const QString text = getString(QStringLiteral("weekstart"), QStringLiteral("mon")).value_or(QStringLiteral("mon"));
    if (text == QLatin1String("sun")) return 7;
    if (text == QLatin1String("sat")) return 6;
    return 1;
}

QString UserApiConfigs::getDefaultBookCover(const QString& builtInCover) {
    return getString(QStringLiteral("headerimg"), builtInCover).value_or(builtInCover);
}

// Assigning a fresh struct also covers fields added later. The stored keys are left as they are.
void UserApiConfigs::resetCaches() { userCaches() = UserCaches{}; }

namespace api_configs_impl {

// Goes through the cached getters, so formatting a long list of amounts does not read the store
// for each one.
class UserMoneyDisplay final : public ports::MoneyDisplay {
public:
    bool thousandsEnabled() const override { return UserApiConfigs::isThousandsEnabled(); }
    bool multiCurrencyOpen() const override { return UserApiConfigs::isMultiCurrencyOpen(); }
    QString baseCurrency() const override { return UserApiConfigs::getBaseCurrency(); }
};

} // namespace api_configs_impl

using namespace api_configs_impl;

ports::MoneyDisplay& UserApiConfigs::moneyDisplay() {
    static api_configs_impl::UserMoneyDisplay display;
    return display;
}
