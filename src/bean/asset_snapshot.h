#pragma once

#include "bean/i_bean.h"

#include <QtCore/QMetaType>
#include <memory>
#include <optional>

class Asset;
class DateFilter;

// The month-end value of one asset in one month.
class AssetSnapshot : public IBean {
public:
    QString dataid; // asset id followed by the local date of `time` as yyyyMMdd
    QString userid;
    qint64 assetid = 0;
    qint64 time = 0; // local midnight inside the month, seconds
    double value = 0.0;
    bool valueIsInteger = false; // the value was read as an integer and is written back as one
    std::optional<double> valueInBase;
    double diff = 0.0;
    std::shared_ptr<const Asset> asset;
    bool isComputed = false;
    std::optional<double> adjustedValue;
    bool isRealtimeValue = false;

    // None for a null map or one without "time" or "assetid" (list readers skip those); throws
    // BeanError for a map of the wrong form, which fails the whole answer or query.
    static std::optional<AssetSnapshot> fromJsonOrThrow(const Json& map);
    // The same, logging and answering none for a map of the wrong form.
    static std::optional<AssetSnapshot> fromJson(const Json& map);
    Json toJson() const override; // exactly "dataid", "userid", "assetid", "time", "value"
    QString toString() const { return json_utils::mapText(toJson()); }

    static QString newDataId(const Asset& asset, qint64 timeInSec);
    // Local midnight of the month's last day.
    static qint64 getDataTimeInSec(const DateFilter& monthFilter);
    static qint64 getDataTimeInSec(int year, int month);
    double getDisplayValue() const;
    static AssetSnapshot newRealtimeSnap(const std::shared_ptr<const Asset>& asset);
};

Q_DECLARE_METATYPE(AssetSnapshot)
