#pragma once

#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <optional>

// A type the asset editor offers.
class AssetType : public IBean {
public:
    std::optional<QString> icon;
    std::optional<QString> name;
    std::optional<int> type;
    std::optional<int> stype;
    std::optional<QString> c; // the colour a new asset of this type takes

    static std::optional<AssetType> fromJson(const Json& map); // throws BeanError when malformed
    Json toJson() const override;
    static QString getTypeName(int type);
};

// One entry of the flat asset type list: a group header (no type) or a type of the nearest
// header before it.
class AssetTypeWrapper : public IBean {
public:
    std::optional<QString> name;
    std::optional<AssetType> type;

    static std::optional<AssetTypeWrapper> fromJson(const Json& map);
    Json toJson() const override; // "type" always as JSON text

    struct Group {
        QString name;
        QList<AssetType> types;
    };
    // Groups of the flat list; types before the first header are dropped.
    static QList<Group> buildGroups(const QList<AssetTypeWrapper>& list);
};

// A bank or coin a bank card or coin account takes its name, icon and colour from.
class Bank : public IBean {
public:
    std::optional<QString> icon;
    QString name;
    std::optional<QString> c;
    std::optional<QString> name2;
    std::optional<QString> name3;
    QString type; // "" a bank, "coin" a coin; read from "type", written as "type2"

    static std::optional<Bank> fromJson(const Json& map);
    Json toJson() const override;
    static Bank newEmpty() { return Bank(); }
};

// A card of the card wallet.
class Card : public IBean {
public:
    std::optional<qint64> id;
    QString userid;
    int type = 0; // 0 debit, 1 credit, 2 passbook, 3 investment, other
    std::optional<QString> cardno;
    std::optional<QString> bank;
    std::optional<QString> owner;
    std::optional<QString> remark;
    std::optional<qint64> createtime;
    int sort = 0;
    std::optional<QStringList> images;

    static std::optional<Card> fromJson(const Json& map);
    Json toJson() const override;
    Json toDbJson() const override { return toJson(); }
    static QString getCardName(int type);
};

Q_DECLARE_METATYPE(AssetType)
Q_DECLARE_METATYPE(AssetTypeWrapper)
Q_DECLARE_METATYPE(Bank)
Q_DECLARE_METATYPE(Card)
