#pragma once

#include "bean/bill.h"

#include <QtCore/QMetaType>
#include <QtCore/QStringList>
#include <optional>

// One bill of an import pack as the server sends it: a bill with its category name as text and
// its tags as one "#"-separated text (turned into display tags).
class ImportBill : public Bill {
public:
    std::optional<QString> catename;
    // The remark was longer than a bill keeps and has been cut (never read from the answer).
    bool remarkCut = false;

    static ImportBill fromJson(const Json& map); // throws BeanError when malformed
};

// A row of the file the server could not read: its row number (the header is row 1) and why.
struct ImportRejectedRow {
    qint64 row = 0;
    QString reason;
};

struct ImportPackInfo {
    std::optional<QString> name;
    static std::optional<ImportPackInfo> fromJson(const Json& map);
};

// One imported file's result. Read from server answers only, never stored.
struct ImportPack {
    qint64 id = -1;
    std::optional<QString> name;
    std::optional<qint64> time;
    int count = 0;
    std::optional<int> spend_count;
    std::optional<int> income_count;
    std::optional<int> transfer_count;
    std::optional<int> baoxiao_count;
    QStringList new_accounts;
    QList<ImportBill> billlist;
    QStringList new_spend_cates;
    QStringList new_income_cates;
    std::optional<ImportPackInfo> info;
    // Rows left out of the import: the first ones named, and how many there are in all.
    QList<ImportRejectedRow> rejected;
    int rejected_count = 0;

    // None for a null map; a malformed pack is refused with a log line.
    static std::optional<ImportPack> fromJson(const Json& map);
    static QStringList _parse_to_list(const Json& map, const char* key);
};

Q_DECLARE_METATYPE(ImportBill)
Q_DECLARE_METATYPE(ImportPack)
