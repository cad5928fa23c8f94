#pragma once

#include "bean/asset.h"
#include "bean/bill.h"
#include "bean/category.h"
#include "bean/installment.h"
#include "bean/repeat_task.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <optional>

// Results of server calls that carry more than one record.

// asset/submit: the saved asset and the bill the server made with it, when any.
struct SubmitAssetWrapper {
    std::optional<Asset> asset;
    std::optional<Bill> bindBill;
};

// category/deletecheckv2: the user's own bills and other members' bills under the category.
struct DeleteCategoryCheckResult {
    int count = 0;
    int other = 0;
    static DeleteCategoryCheckResult fromJson(const Json& map); // 0 for a missing or unreadable count
};

// installment/submit, config, prepay: the plan and the bills the server made at once.
struct InstallmentSubmitBean {
    std::optional<Installment> install;
    std::optional<QList<Bill>> bills;
};

// repeat_task/submit, toggle: the task and the bills the server made at once.
struct RepeatTaskSubmitBean {
    std::optional<RepeatTask> task;
    std::optional<QList<Bill>> bills;
};

// baoxiao/baoxiao: the receiving account as the server holds it now and the bills it made or changed.
struct BaoxiaoResult {
    std::optional<Asset> asset;
    QList<Bill> bills;
};

// import/confirmresult: the categories the import made.
struct ImportResult {
    QList<Category> cates;
};

// One source platform of the bill import.
struct ImportPlatform {
    QString name;
    QString icon;
    qint64 id = 0;
    // None unless "id" is an integer; "name" and "icon" default to empty texts.
    static std::optional<ImportPlatform> fromJson(const Json& map);
};

// autorecord/shortcuts: where the shortcut is installed from.
struct ShortcutsInitResult {
    QString url;
    std::optional<qint64> startAt;
    // None unless "url" is a text.
    static std::optional<ShortcutsInitResult> fromJson(const Json& map);
};

Q_DECLARE_METATYPE(SubmitAssetWrapper)
Q_DECLARE_METATYPE(DeleteCategoryCheckResult)
Q_DECLARE_METATYPE(InstallmentSubmitBean)
Q_DECLARE_METATYPE(RepeatTaskSubmitBean)
Q_DECLARE_METATYPE(BaoxiaoResult)
Q_DECLARE_METATYPE(ImportResult)
Q_DECLARE_METATYPE(ImportPlatform)
Q_DECLARE_METATYPE(ShortcutsInitResult)
