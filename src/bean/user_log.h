/*
 * Declares the record type of a log entry, with static functions that build one by value for
 * particular events and a pair for converting to and from JSON.
 */
#pragma once

#include "bean/i_bean.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <optional>

// Forward declarations are enough here because these types appear only as pointers and references.
class Asset;
class Book;
class DateFilter;

// One entry of the local log of actions that change or remove much data.
class UserLog : public IBean {
public:
    qint64 logid = 0;
    std::optional<QString> userid;
    qint64 time = 0; // milliseconds
    std::optional<QString> tag;
    QString message;

    // The result is optional, so a caller has to handle a map that yields no entry.
    static std::optional<UserLog> fromJson(const Json& map);
    Json toJson() const override;

    static UserLog newLog(const QString& tag, const QString& message);
    static UserLog newClearBookLog(const Book* book, qint64 start, qint64 end);
    static UserLog newSwitchLocation(const std::optional<QString>& newMark);
    static UserLog newImageUploadError(const QString& error);
    static UserLog newDeleteAssetLog(const Asset& asset);
    static UserLog newAssetDiffLog(const Asset& asset, bool generateDiffBill, double oldValue, double newValue);
    static UserLog newBatchModifyBillLog(const QList<qint64>& billIds, const Json& fields);
    static UserLog newClearBudgetLog(const Book* book, const DateFilter& filter);
    static UserLog newAvatarLog(const std::optional<QString>& oldAvatar, const std::optional<QString>& newAvatar);
};

// Lets an entry travel in a QVariant; this needs a complete type with a default constructor, so it
// stands after the class.
Q_DECLARE_METATYPE(UserLog)
