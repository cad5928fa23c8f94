/*
 * Builds log entries for notable user actions and converts entries to and from JSON. Each specific
 * factory puts together a tag and a message of key=value parts and hands them to newLog, which
 * stamps the time, id and signed-in user. The factories only return the entry, so the caller has
 * to store it. Values go into the message unescaped, so a name containing ";" cannot be told apart
 * from a separator.
 */
#include "bean/user_log.h"

#include "bean/asset.h"
#include "bean/bean_env.h"
#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "utils/clock.h"
#include "utils/date_utils.h"
#include "utils/decimal.h"
#include "utils/image_host_config.h"

#include <QtCore/QRandomGenerator>

using namespace json_utils;

std::optional<UserLog> UserLog::fromJson(const Json& map) {
    if (json_utils::refuseDeep(map, "user log")) return std::nullopt;
    // A null map returns without a log line. Any other value that is not a map throws inside the
    // try block below, so that case is logged.
    if (map.is_null()) return std::nullopt;
    try {
        if (!map.is_object()) throw BeanError("log entry is not a map");
        UserLog l;
        // logid, time and message are read as required fields; userid and tag may be missing.
        l.logid = reqInt(map, "logid");
        l.userid = optStr(map, "userid");
        l.time = reqInt(map, "time");
        l.tag = optStr(map, "tag");
        l.message = reqStr(map, "message");
        return l;
    } catch (const std::exception& e) {
        logRefused("user log", e);
        return std::nullopt;
    }
}

Json UserLog::toJson() const {
    Json j = Json::object();
    j["logid"] = logid;
    j["userid"] = jstr(userid);
    j["time"] = time;
    j["tag"] = jstr(tag);
    j["message"] = message.toStdString();
    return j;
}

UserLog UserLog::newLog(const QString& tag, const QString& message) {
    UserLog l;
    l.time = Clock::nowMs();
    // The id is the time in milliseconds plus a random 0 to 9999, which makes a clash unlikely for
    // entries made in the same millisecond. An entry made up to ten seconds later can thus get a
    // smaller id, so order entries by time and not by logid.
    l.logid = l.time + QRandomGenerator::global()->bounded(10000);
    l.userid = BeanEnv::loginUserId();
    l.tag = tag;
    l.message = message;
    return l;
}

// Accepts a null book, which gives "book=null;id=bkknull". A book with id 7 and no name gives
// "book=null;id=bkk7", so the id tells the two cases apart.
UserLog UserLog::newClearBookLog(const Book* book, qint64 start, qint64 end) {
    const QString name = book && book->name ? *book->name : QStringLiteral("null");
    const QString id = book ? QString::number(book->bookid) : QStringLiteral("null");
    return newLog(QStringLiteral("ClearBook"), QStringLiteral("book=") + name + QStringLiteral(";id=bkk") + id +
                                                   QStringLiteral(";start=") + date_utils::time2DateTime(start) +
                                                   QStringLiteral(";end=") + date_utils::time2DateTime(end));
}

// The old value is whatever the configuration returns at the moment of the call, so build this
// entry before storing the new mark. No new mark is written as "Empty".
UserLog UserLog::newSwitchLocation(const std::optional<QString>& newMark) {
    return newLog(QStringLiteral("SwitchLocation"), QStringLiteral("old=") + ImageHostConfig::getLocationConfig() +
                                                        QStringLiteral(";new=") +
                                                        newMark.value_or(QStringLiteral("Empty")));
}

// The error text comes last, so everything after "error=" belongs to it, even if it contains
// semicolons.
UserLog UserLog::newImageUploadError(const QString& error) {
    return newLog(QStringLiteral("ImageUploadError"), QStringLiteral("location=") +
                                                          ImageHostConfig::getLocationConfig() +
                                                          QStringLiteral(";error=") + error);
}

// Copies name, id and money into the text, so the entry stays readable once the asset is gone. An
// asset with id 12 appears as "id=ass12".
UserLog UserLog::newDeleteAssetLog(const Asset& asset) {
    return newLog(QStringLiteral("AssetDelete"), QStringLiteral("name=") + asset.name + QStringLiteral(";id=ass") +
                                                     QString::number(asset.id) + QStringLiteral(";money=") +
                                                     doubleText(asset.money));
}

// The difference is new minus old, so a balance going from 100 to 80 is logged with a negative
// diff of 20.
UserLog UserLog::newAssetDiffLog(const Asset& asset, bool generateDiffBill, double oldValue, double newValue) {
    return newLog(QStringLiteral("AssetDiff"),
                  QStringLiteral("name=") + asset.name + QStringLiteral(";id=ass") + QString::number(asset.id) +
                      QStringLiteral(";oldValue=") + doubleText(oldValue) + QStringLiteral(";newValue=") +
                      doubleText(newValue) + QStringLiteral(";generateDiffBill=") +
                      (generateDiffBill ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(";diff=") +
                      doubleText(Decimal::sub(newValue, oldValue)));
}

// Ids 5 and 9 give "count=2" at the start and "billIds=5,9" at the end, with the changed fields as
// JSON text in between. An empty list gives a count of 0 and nothing after "billIds=".
UserLog UserLog::newBatchModifyBillLog(const QList<qint64>& billIds, const Json& fields) {
    QStringList ids;
    for (qint64 id : billIds)
        ids.append(QString::number(id));
    return newLog(QStringLiteral("BatchModifyBill"), QStringLiteral("count=") + QString::number(billIds.size()) +
                                                         QStringLiteral(";fields=") + qstr(fields.dump()) +
                                                         QStringLiteral(";billIds=") + ids.join(QLatin1Char(',')));
}

// The two parts are joined by a comma here, where the other key=value messages use a semicolon;
// code that splits messages has to allow for both.
UserLog UserLog::newClearBudgetLog(const Book* book, const DateFilter& filter) {
    const QString name = book && book->name ? *book->name : QStringLiteral("null");
    return newLog(QStringLiteral("ClearBudget"),
                  QStringLiteral("book=") + name + QStringLiteral(",date=") + filter.getValue());
}

// The new avatar stands on a second line without a key of its own: "old=a", a line break, then
// "b". A missing avatar on either side is written as "null".
UserLog UserLog::newAvatarLog(const std::optional<QString>& oldAvatar, const std::optional<QString>& newAvatar) {
    return newLog(QStringLiteral("ChangeAvatar"), QStringLiteral("old=") + oldAvatar.value_or(QStringLiteral("null")) +
                                                      QStringLiteral("\r\n") +
                                                      newAvatar.value_or(QStringLiteral("null")));
}
