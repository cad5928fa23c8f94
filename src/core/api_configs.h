#pragma once

namespace ports {
class MoneyDisplay;
class ResourceHosts;
} // namespace ports

#include <QtCore/QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

// Application-wide switches and values sent by the server, kept under the system keys
// "apiconfa_<name>".
class ApiConfigs {
public:
    using Json = nlohmann::ordered_json;

    static QString _getRealKey(const QString& name);

    // Stores each entry of a map, in order; an empty map or a value that is not a map does nothing.
    static void saveConfigs(const Json& map);
    // Null removes the key; a map is stored as its JSON text, an integer as an integer, a text as
    // a text, a boolean as 1 or 0. Anything else is not stored and gives false.
    static bool save(const QString& name, const Json& value);

    static std::optional<QString> getString(const QString& name, const std::optional<QString>& def = std::nullopt);
    static bool getBool(const QString& name, std::optional<bool> def = std::nullopt);

    // The crash-report switch: read once per run ("crashkit_enable", default true).
    static bool enableCrashKit();
    static void updateCrashKit(bool enabled);

    static QString getPublicImageHost(); // https only, else the built-in host
    static QString getShareBookGuideUrl();
    static QString getRepeatTaskGuideUrl();
    static QString getInstallmentGuideUrl();
    static std::optional<QString> getAppBeiAn();
    static QString getXHSEntry();

    static void resetForTest();
};

// The signed-in user's own switches, kept under the per-user keys "confu_<name>". A few values
// are cached for the run and reset at sign-out.
class UserApiConfigs {
public:
    using Json = nlohmann::ordered_json;

    static QString _getRealKey(const QString& name);

    // Stores each entry of a map, in order.
    static void saveConfigs(const Json& map);
    static bool _save(const QString& name, const Json& value);
    static void updateUserSwitch(const QString& name, int value);
    static void updateBaseCurrency(const QString& code);
    static void updateExpandSubList(bool value);

    static std::optional<QString> getString(const QString& name, const std::optional<QString>& def = std::nullopt);
    static std::optional<qint64> getInt(const QString& name);
    // A legacy system key named exactly `name` answers once and is removed; otherwise the
    // per-user key with the default.
    static bool getBool(const QString& name, bool def = false);

    static bool isAssetOpen();
    static bool isGracePeriodEnabled();
    static bool isAssetRecordOpened();
    static bool isTagEnabled();
    static bool isOpenDebtLoan();
    static bool isBillRemarkFirstOpen();
    static bool isBillFullCategoryOpen();
    static bool isBillShowIconOpen();
    static bool isBaoXiaoOpen();
    static bool isBillImageOpen();
    static bool isBillFlagOpen();
    static bool isBillTimeOpen();
    static bool isExpandSubList();
    static bool isCouponOpen();
    static bool isThousandsEnabled();  // cached
    static bool isMultiCurrencyOpen(); // cached
    static bool getMoneyColorFlag();   // cached
    static QString getBaseCurrency();  // cached
    // 1 Monday, 6 Saturday, 7 Sunday.
    static int getWeekStart();
    // The cover of a new default book: "headerimg", or the given built-in cover.
    static QString getDefaultBookCover(const QString& builtInCover);

    // The amount display switches and the base currency read here (installed by installServices()).
    static ports::MoneyDisplay& moneyDisplay();
    // The resource, public image and cover hosts as a service (installed by installServices()).
    static ports::ResourceHosts& resourceHosts();

    // Sign-out: the four cached values become unset.
    static void resetCaches();

    static inline constexpr qint64 kCouponCutoffSeconds = 1655136000;
};
