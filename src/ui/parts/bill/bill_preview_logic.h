#pragma once

#include "logic/bill/bill_money_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>

class Asset;
class Bill;

// What the bill detail sheet shows and which records it links, decided without a view.
namespace bill_preview_logic {

enum class Chip { Copy, Refund, Edit, Delete };

// Where a row of the sheet leads.
enum class RowTap { None, CategoryStat, MemberStat, Installments, RepeatTasks, AssetDetails, CopyRemark };

struct Row {
    QString label;
    QString value;
    std::optional<QString> sub; // a smaller line under the value (the creation time)
    RowTap tap = RowTap::None;
};

struct Preview {
    QString title;
    QList<Chip> chips; // empty unless editable
    QString moneyLabel;
    BillMoneyItems money; // with the actual amount
    std::optional<QString> flagLabel;
    std::optional<Row> category;
    std::optional<Row> member;
    std::optional<Row> source;
    Row account;
    Row time;
    bool hasTags = false;
    QStringList images; // the stored keys
    bool imagesFade = false;
    std::optional<Row> remark;
    bool sourceSection = false;         // "Original bill" with the source of a record
    std::optional<QString> bindSection; // the title of the records of a source
    bool needUpgrade = false;
};

Preview build(const Bill& bill, bool withBindBills, bool editable, bool signedIn);

// The ids of the accounts a bill names (-1 where absent).
QList<qint64> assetIdsOf(const Bill& bill);
// The signed-in user's accounts among those ids, in one query.
QList<Asset> loadAssets(const Bill& bill, const QString& userId);

// Whether a deleted bill closes the sheet of this bill: its refund source or one of its records.
bool closesOnDelete(const Bill& shown, const std::optional<Bill>& deleted);

// The records of a source (reimbursements first, then refunds), from the local table.
QList<Bill> loadBindBills(const Bill& source);
// The source of a refund or reimbursement record; none below id 1 or when not stored.
std::optional<Bill> loadSourceBill(const Bill& record);
// Whether the source carries the older reimbursement marking (the upgrade button).
bool needsUpgradeButton(const Bill& source);

// Corners of a linked row by its place among n rows, and whether a divider runs under it.
struct Corners {
    bool top = false;
    bool bottom = false;
    bool dividerBelow = false;
    bool operator==(const Corners&) const = default;
};
Corners cornersAt(int index, int count);

} // namespace bill_preview_logic
