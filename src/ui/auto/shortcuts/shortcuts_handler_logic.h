#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/tag.h"
#include "core/global/root_hooks.h"
#include "utils/core_ports.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// The options of the automatic-recording shortcut, read from the user's settings.
struct CustomConfig {
    using Json = nlohmann::ordered_json;

    static constexpr const char* kFlagCountKey = "auto_shortcut_flag_count";
    static constexpr const char* kFlagBudgetKey = "auto_shortcut_flag_budget";
    static constexpr const char* kNotifyKey = "auto_shortcut_enable_notification";
    static constexpr const char* kBillImageKey = "auto_shortcut_enable_bill_image2";
    static constexpr const char* kGotoAddKey = "auto_shortcut_goto_add";

    QString userId;
    int billFlagCount = 0;
    int billFlagBudget = 0;
    int enableNotify = 1;
    int enableBillImage = 1;
    int gotoAddPage = 0; // 0 the shortcut's pop-up, 1 the bookkeeping screen

    // {"userId"} and then each option only when it is 1.
    Json toJson() const;
};

// The data the shortcut offers: the user, the current book, and the lists asked for.
struct ShortcutsAutoConfigs {
    using Json = nlohmann::ordered_json;

    QString userId;
    qint64 bookId = -1;
    std::optional<QList<Category>> category;
    std::optional<QList<Asset>> asset;
    std::optional<QList<Tag>> tags;
    std::optional<CustomConfig> customConfig;

    // The signed-in user and the current book, no lists.
    static ShortcutsAutoConfigs init(std::optional<CustomConfig> config = std::nullopt);
    // All six keys, null where a field is none.
    Json toJson() const;
};

// Automatic recording: a payload of the shortcut becomes a saved bill with its balance moves, and
// the shortcut is kept supplied with the user's books, categories, accounts, tags and options.
// Holds no state; every call reads the session, the settings and the database as they are.
class ShortcutsHandler {
public:
    using Json = nlohmann::ordered_json;

    // Payload times below this mean "now".
    static constexpr qint64 kMinTime = 10086;
    static constexpr const char* kAddedKey = "auto_shortcut_added";
    static constexpr const char* kPermissionKey = "system_notificaion_permission";

    // A payload from the host: a non-text argument is refused with "参数错误".
    static QCoro::Task<AutoResult> receiveZelvoAutoShortcuts(const Json& argument);
    // One payload text: refused with its message, or the bill and its accounts written in one
    // transaction before the answer.
    static AutoResult handleShortcuts(const QString& payload);

    // The signed-in user's sub-category when there is one, else the first-level one, else none.
    static std::optional<Category> checkCategory(qint64 level1Id, qint64 level2Id);
    // The signed-in user's own account of this id, or none.
    static std::optional<Asset> checkAsset(qint64 id);
    // The amount brought to the cent; a non-finite amount, one beyond the amounts kept to the cent
    // or one below 0 gives the refusal "Wrong bill amount:" with its plain form instead.
    static std::optional<QString> refuseAmount(double raw, double& amount);
    // One log row for a recorded bill.
    static void addLog(const Bill& bill, const Json& params);

    // Shortcut data. Each sends through the host's "updateShortcutData"; true when sent.
    struct UpdateOptions {
        bool withAsset = true;
        bool withCategory = true;
        bool withTag = true;
    };
    static QCoro::Task<bool> updateAllConfig(UpdateOptions o);
    static QCoro::Task<bool> updateAllConfig() { return updateAllConfig(UpdateOptions{}); }
    static QCoro::Task<bool> onBookSwitched();
    static QCoro::Task<bool> onBookChanged();
    static QCoro::Task<bool> onAssetChanged();
    // The options alone, as the settings page sends them after a change.
    static QCoro::Task<void> sendCustomConfigs(const CustomConfig& config);
    static CustomConfig loadCustomConfigs();
    static bool isReady();
    // The current book's category tree and the shown accounts, as JSON text.
    static QString debugInfoText();
    // Copies debugInfoText() with the clipboard's toast.
    static void getDebugInfo();

    // Starts the push of unsynced bills after a recording (tests count it instead).
    static std::function<void()>& startPush();

    // The shortcut-data service of the core (installServices()).
    static ports::Shortcuts& service();
    // The door of the host's payloads.
    static void install();
};
