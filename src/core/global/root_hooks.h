#pragma once

#include <QtCore/QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

// The result of an automatic-recording payload or link; no message on success.
struct AutoResult {
    bool result = false;
    std::optional<QString> message;
};

// Doors from the root view to screens and services built elsewhere: the bill entry, the
// statistics page, the x-callback links and the automatic-recording payloads. Each does nothing
// (with a log line) until its owner fills it.
class RootHooks {
public:
    using OpenBillEntry = std::function<void(QObject* context, int initType)>;
    using OpenBillStat = std::function<void(QObject* context)>;
    using XCallback = std::function<QCoro::Task<void>(QObject* context, const nlohmann::ordered_json& map)>;
    using AutoRecord = std::function<QCoro::Task<AutoResult>(const QString& payload)>;
    // The statistics page of one category (bookId, category id, category type).
    using OpenCategoryStat = std::function<void(QObject* context, qint64 bookId, qint64 cateId, int type)>;

    static void setOpenBillEntry(OpenBillEntry fn);
    static void setOpenBillStat(OpenBillStat fn);
    static void setXCallback(XCallback fn);
    static void setAutoRecord(AutoRecord fn);
    static void setOpenCategoryStat(OpenCategoryStat fn);

    // Whether a screen filled the door (screens hide what would open nothing).
    static bool hasOpenBillEntry();
    static bool hasOpenBillStat();

    static void openBillEntry(QObject* context, int initType = 0);
    static void openBillStat(QObject* context);
    // False, opening nothing, while nobody fills it.
    static bool openCategoryStat(QObject* context, qint64 bookId, qint64 cateId, int type);
    static QCoro::Task<void> processXCallback(QObject* context, const nlohmann::ordered_json& map);
    // {false, "Not Supported"} while nobody fills it; throws what the filler throws.
    static QCoro::Task<AutoResult> receiveAuto(const QString& payload);

    static void resetForTest();
};
