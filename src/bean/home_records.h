#pragma once

#include "bean/i_bean.h"

#include <QtCore/QMetaType>
#include <optional>

// The announcement the server may place on the home page.
class HomeActivity {
public:
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> desc;
    std::optional<QString> gototitle;
    std::optional<QString> gotoUrl; // "goto"
    qint64 start = 0;
    qint64 end = 0;

    static HomeActivity fromJson(const Json& map); // a null or malformed map gives an invalid activity
    Json toJson() const;                           // null when not valid
    bool validate() const;
    bool notExpired() const;
    static QString getRemoveKey(const QString& id) { return QStringLiteral("home_activity_rm_") + id; }
    bool operator==(const HomeActivity&) const = default;
};

// A named text kept in the key-value table.
class KeyValue : public IBean {
public:
    std::optional<QString> key;
    std::optional<QString> value;

    static std::optional<KeyValue> fromJson(const Json& map);
    Json toJson() const override;
};

// A user-defined group of assets. The server calls its id "groupid", the table "id".
class AssetGroup : public IBean {
public:
    QString id;
    QString name;
    int sort = 500;
    QString userid;

    static std::optional<AssetGroup> fromJson(const Json& map);
    static std::optional<AssetGroup> fromDB(const Json& row);
    Json toJson() const override;
};

// How many installment plans and repeat tasks still use an asset.
struct AssetDeleteCheck {
    int installcount = 0;
    int repeatcount = 0;
    static AssetDeleteCheck fromJson(const Json& map);
};

Q_DECLARE_METATYPE(HomeActivity)
Q_DECLARE_METATYPE(KeyValue)
Q_DECLARE_METATYPE(AssetGroup)
Q_DECLARE_METATYPE(AssetDeleteCheck)
