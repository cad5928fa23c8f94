#pragma once

#include "logic/bill/bill_money_logic.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

class AbsBillGroup;
class Bill;
class ImportBill;
class Tag;

// The three per-user display switches of bill rows.
struct BillRowSwitches {
    bool remarkFirst = false;
    bool fullCategory = false;
    bool showIcon = false;
    bool operator==(const BillRowSwitches&) const = default;
};

// What a row is asked to show besides its bill.
struct BillRowOptions {
    bool showDate = false;
    bool fullDate = false;
    bool inAssetList = false; // shown in an account's bill list: the book label may show
    bool withPrefixDot = true;
    bool isGroupEnd = false; // the list entry is the last of its group
    // Selection mode: the row starts with a check box in this state.
    std::optional<bool> checked;
    bool mainListBatch = false; // narrower check box margins in the home lists
};

// How the title, second line, money and caption sit in the row.
enum class BillRowArrangement {
    CaptionNoSecondLine, // title over labels at their width; money over caption taking the rest
    Plain,               // title over labels taking the rest; money at the end
    SecondLine,          // title over second line over labels; money at the end
    SecondLineCaption,   // title and money; second line with the caption; labels
};

// The lines of a row beside its title: all that decides its height.
struct BillRowLines {
    bool secondLine = false;
    bool labelLine = false;
    bool captionUnderMoney = false; // a caption and no second line: it takes a line of its own
    bool operator==(const BillRowLines&) const = default;
};

// One title text as drawn: struck through for a reimbursed bill, in the small body colour for a
// refund.
struct BillRowTitle {
    QString text;
    bool struck = false;
    bool refundColour = false;
    bool small = false; // drawn in the small body style (the second line)
};

// Everything a bill row draws, decided from the bill and the switches alone (no database, no
// settings beyond the in-memory switches).
struct BillRowContent {
    const Bill* bill = nullptr; // the bill drawn: a pack of one record draws that record
    bool opensPack = false;     // a tap opens the pack page (a pack of two or more)
    bool isGroupEnd = false;    // the list entry's own mark (rounded bottom corners)
    BillRowTitle title;
    bool notSynced = false; // "[Not Synchronized]" after the title
    // Second line.
    std::optional<QString> flagLabel; // only when the bill has no tags
    std::optional<QString> date;
    std::optional<QString> thumbnailKey; // the first image
    bool memberIcon = false;
    std::optional<QString> remark;               // the remark part as plain remark text
    std::optional<BillRowTitle> secondLineTitle; // the remark part as the title (remark first)
    // Label line.
    std::optional<QString> bookLabel;
    std::optional<QString> tagFlagLabel; // the flag label before the tags
    QList<QString> tags;
    QList<QString> tagColours; // "RRGGBB"/"AARRGGBB" or empty, one per tag
    // Money.
    BillMoneyRuns money;
    BillRowArrangement arrangement = BillRowArrangement::Plain;
    bool captionFills = false; // SecondLineCaption: the caption takes the rest of the line
    // The prefix: the check box in selection mode, else the category icon or type dot; none when
    // withPrefixDot is off.
    std::optional<bool> checked;
    bool narrowCheck = false;
    bool withPrefix = true;
    bool showIcon = false;

    bool hasSecondLine() const { return flagLabel || date || thumbnailKey || memberIcon || remark || secondLineTitle; }
    bool hasLabelLine() const { return bookLabel || !tags.isEmpty(); }
    BillRowLines lines() const {
        return {.secondLine = hasSecondLine(),
                .labelLine = hasLabelLine(),
                .captionUnderMoney = arrangement == BillRowArrangement::CaptionNoSecondLine};
    }
};

namespace bill_item_logic {

// The flag label of the row ("Exclude", "Exclude from I&E", "Exclude from Budget"); none.
std::optional<QString> flagLabel(const Bill& bill);
// The flag label of the detail sheet (the long form when both flags are set).
std::optional<QString> flagLabelLong(const Bill& bill);
// The bill a row draws: a pack of a single record draws that record.
const Bill& shownBill(const Bill& listed);
// The title: remark first (when on and the remark is set), else the bill's title with the
// parent name when full category is on.
BillRowTitle buildTitle(const Bill& bill, const BillRowSwitches& sw, bool inSecondLine = false);

// peakPeriod: whether the present time lies in a network peak period; signedInUserId: "" while
// signed out.
BillRowContent build(const Bill& listed, const BillRowSwitches& sw, const BillRowOptions& o, bool peakPeriod,
                     const QString& signedInUserId);
// The lines build gives the row, from the few fields that decide them (no text is made).
BillRowLines rowLines(const Bill& listed, const BillRowOptions& o, const QString& signedInUserId);

// A group header: the title, the total (none for a debt group) and, with a hint, no total.
struct GroupHeaderContent {
    QString title;
    std::optional<QString> total;
    std::optional<QString> hint;
};
GroupHeaderContent buildBillGroup(const AbsBillGroup& group);
// What a screen reader says of a row: its title, the amount with its sign and what follows it,
// the second line (date, remark), the labels and the sync state.
QString spokenText(const BillRowContent& c);
QString spokenText(const GroupHeaderContent& g);
GroupHeaderContent buildCommonGroup(const QString& title, const std::optional<QString>& total,
                                    const std::optional<QString>& hint = std::nullopt);

// The read-only rows of the import preview and of an installment plan.
struct SpecialRowContent {
    QString title;
    bool struck = false;
    QString subtitle; // the date, then a space and the remark
    std::optional<QString> thumbnailKey;
    std::optional<QString> flagLabel;
    // A warning about the row's content (an imported remark that was cut), as a chip.
    std::optional<QString> noteLabel;
    QList<QString> tags;
    QList<QString> tagColours;
    QString money;
    std::optional<QString> descinfo;
    int colourType = 0; // getBillColor of this type
    // Installment rows: the circled number and whether the bill is still to come.
    int number = 0;
    bool highlighted = false;
};
SpecialRowContent buildImportRow(const ImportBill& bill, bool showTags);
SpecialRowContent buildInstallmentPlanRow(const Bill& bill, int index, bool highlighted);

} // namespace bill_item_logic
