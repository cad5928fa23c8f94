/*
 * Turns bills and group headers into content structs that say which texts, labels, marks and
 * layout a row has; nothing is drawn here. Ordinary bill rows first pass through shownBill, then
 * build fills the whole content, while rowLines works out only which lines exist, without
 * composing texts. Those two repeat the same conditions and have to change together. Import and
 * installment rows start from one shared base instead, and spokenText reads finished contents back
 * as one string.
 */
#include "ui/parts/bill/bill_item_logic.h"

#include "bean/bill.h"
#include "bean/billlist/bill_group.h"
#include "bean/import_pack.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "utils/date_utils.h"
#include "utils/zv_money_formatter.h"

namespace bill_item_logic_impl {

using bill_item_logic::SpecialRowContent;

// Fills what import and installment rows have in common; money, tags and the row's own marks are
// left to the callers.
SpecialRowContent specialRowBase(const Bill& bill) {
    SpecialRowContent c;
    c.title = bill.getTitle();
    c.subtitle = date_utils::time2Date(bill.time);
    // One line beside the date: the remark's line breaks read as blanks.
    if (bill.remark && !bill.remark->isEmpty()) c.subtitle += QLatin1Char(' ') + bill.remark->simplified();
    if (bill.hasImages()) c.thumbnailKey = bill.images->front();
    if (bill.descinfo && !bill.descinfo->isEmpty()) c.descinfo = *bill.descinfo;
    c.colourType = bill.type;
    return c;
}

// Adds one entry to both lists per tag, so names and colours stay matched by index; a tag without
// a colour adds an empty string. The tag list is dereferenced unchecked, so callers test it first.
void appendTags(const Bill& bill, QList<QString>& names, QList<QString>& colours) {
    for (const Tag& tag : *bill.tagList()) {
        names << tag.name;
        colours << tag.color.value_or(QString());
    }
}

} // namespace bill_item_logic_impl

namespace bill_item_logic {

using bill_item_logic_impl::appendTags;
using bill_item_logic_impl::specialRowBase;

// The double case is tested first, otherwise a bill with both flags would show only the first one.
std::optional<QString> flagLabel(const Bill& bill) {
    const bool notCount = bill.isNotCount(), notBudget = bill.isNotBudget();
    if (notCount && notBudget) return S::of().bill_flag_both_short();
    if (notCount) return S::of().bill_flag_not_count_short();
    if (notBudget) return S::of().bill_flag_not_budget_short();
    return std::nullopt;
}

// Only the combined label has a longer wording here; a single flag falls back to the short label.
std::optional<QString> flagLabelLong(const Bill& bill) {
    if (bill.isNotCount() && bill.isNotBudget()) return S::of().bill_flag_both();
    return flagLabel(bill);
}

// A pack of exactly one record gives that record; with none, or with two or more, the pack itself
// is returned. The result is a reference tied to the listed bill, which must outlive it.
const Bill& shownBill(const Bill& listed) {
    if (listed.type == Bill::BaoxiaoPack && listed.packBills() && listed.packBills()->size() == 1)
        return listed.packBills()->front();
    return listed;
}

BillRowTitle buildTitle(const Bill& bill, const BillRowSwitches& sw, bool inSecondLine) {
    BillRowTitle t;
    t.small = inSecondLine;
    const QString remark = bill.remark.value_or(QString());
    if (sw.remarkFirst && !remark.isEmpty()) {
        t.text = remark;
        // Leaving here keeps struck and refundColour at their defaults, so a remark used as title
        // gets neither mark.
        return t;
    }
    QString parent;
    if (sw.fullCategory && bill.parentCategory()) parent = bill.parentCategory()->name.value_or(QString());
    t.text = bill.getTitle({.parentCategoryName = parent});
    t.struck = bill.hasBaoxiaoedCompat();
    t.refundColour = bill.type == Bill::Refund;
    return t;
}

BillRowContent build(const Bill& listed, const BillRowSwitches& sw, const BillRowOptions& o, bool peakPeriod,
                     const QString& signedInUserId) {
    BillRowContent c;
    const Bill& bill = shownBill(listed);
    // Points at the caller's bill or its single packed record, not at a copy, so the content must
    // not outlive the listed bill.
    c.bill = &bill;
    // Tests the shown bill, so a pack reduced to its one ordinary record does not count as a pack.
    c.opensPack = bill.type == Bill::BaoxiaoPack;
    c.isGroupEnd = o.isGroupEnd;
    c.checked = o.checked;
    c.narrowCheck = o.mainListBatch;
    // A check state, ticked or not, turns the prefix on even when the dot is switched off.
    c.withPrefix = o.withPrefixDot || o.checked.has_value();
    c.showIcon = sw.showIcon;

    const QString remark = bill.remark.value_or(QString());
    const bool remarkFirst = sw.remarkFirst && !remark.isEmpty();
    c.title = buildTitle(bill, sw);
    c.notSynced = !remarkFirst && bill.status == Bill::Changed && !peakPeriod;

    const bool hasTags = bill.tagList() && !bill.tagList()->isEmpty();
    // The flag label has two possible places: here without tags, or in tagFlagLabel beside the
    // tags, never both.
    if (!hasTags) c.flagLabel = flagLabel(bill);
    if (o.showDate) c.date = o.fullDate ? date_utils::time2Date(bill.time) : date_utils::time2ShortDate(bill.time);
    if (bill.hasImages()) c.thumbnailKey = bill.images->front();
    c.memberIcon = bill.userid != signedInUserId;
    // When the remark has taken the title, the category title moves to the second line;
    // remarkFirst is not passed on, as the remark would otherwise be repeated.
    if (remarkFirst)
        c.secondLineTitle = buildTitle(bill, {.fullCategory = sw.fullCategory}, true);
    else if (!remark.isEmpty())
        c.remark = remark;

    if (o.inAssetList && bill.bookName() && !bill.bookName()->isEmpty()) c.bookLabel = *bill.bookName();
    if (hasTags) {
        c.tagFlagLabel = flagLabel(bill);
        appendTags(bill, c.tags, c.tagColours);
    }

    c.money = BillViewHelper::getBillMoney(bill);
    // Asked only now because the answer comes from the fields of c filled above.
    const bool second = c.hasSecondLine();
    const bool caption = c.money.caption.has_value();
    if (!second)
        c.arrangement = caption ? BillRowArrangement::CaptionNoSecondLine : BillRowArrangement::Plain;
    else
        c.arrangement = caption ? BillRowArrangement::SecondLineCaption : BillRowArrangement::SecondLine;
    // A caption fills when it has neither a remark nor a second-line title beside it, or when it
    // is longer than 10 characters: beside a remark, 11 fill and 10 do not.
    if (c.arrangement == BillRowArrangement::SecondLineCaption)
        c.captionFills = !(c.remark || c.secondLineTitle) || c.money.caption->size() > 10;
    return c;
}

BillRowLines rowLines(const Bill& listed, const BillRowOptions& o, const QString& signedInUserId) {
    const Bill& bill = shownBill(listed);
    const bool hasTags = bill.tagList() && !bill.tagList()->isEmpty();
    const bool flagged = bill.isNotCount() || bill.isNotBudget();
    BillRowLines l;
    // No remark-first switch is needed: a non-empty remark yields a second line either way, as
    // itself or by pushing the category title down.
    l.secondLine = (!hasTags && flagged) || o.showDate || bill.hasImages() || bill.userid != signedInUserId ||
                   (bill.remark && !bill.remark->isEmpty());
    l.labelLine = hasTags || (o.inAssetList && bill.bookName() && !bill.bookName()->isEmpty());
    l.captionUnderMoney = !l.secondLine && BillViewHelper::hasMoneyCaption(bill);
    return l;
}

// Debt groups pass no total, which the common builder turns into an empty string.
GroupHeaderContent buildBillGroup(const AbsBillGroup& group) {
    const bool debt = dynamic_cast<const BillGroupDebt*>(&group) != nullptr;
    return buildCommonGroup(group.getTitle(), debt ? std::optional<QString>() : group.getTotal());
}

GroupHeaderContent buildCommonGroup(const QString& title, const std::optional<QString>& total,
                                    const std::optional<QString>& hint) {
    GroupHeaderContent g;
    g.title = title;
    g.hint = hint;
    // A hint replaces the total, which then stays unset.
    if (!hint) g.total = total.value_or(QString());
    return g;
}

SpecialRowContent buildImportRow(const ImportBill& bill, bool showTags) {
    SpecialRowContent c = specialRowBase(bill);
    // The category is joined to the title with a hyphen, but only if the bill needs one and has a
    // non-empty name.
    if (bill.needCategory() && bill.catename && !bill.catename->isEmpty()) c.title += QLatin1Char('-') + *bill.catename;
    c.struck = bill.hasBaoxiaoedCompat();
    c.flagLabel = flagLabel(bill);
    if (bill.remarkCut) c.noteLabel = S::of().import_preview_remark_cut();
    if (showTags && bill.tagList()) appendTags(bill, c.tags, c.tagColours);
    c.money = date_utils::formatMoney(bill.money);
    return c;
}

SpecialRowContent buildInstallmentPlanRow(const Bill& bill, int index, bool highlighted) {
    SpecialRowContent c = specialRowBase(bill);
    // The index counts from zero, so index 0 is shown as number 1.
    c.number = index + 1;
    c.highlighted = highlighted;
    if (bill.tagList()) appendTags(bill, c.tags, c.tagColours);
    c.money = date_utils::formatMoney(bill.money, {.billType = bill.type});
    return c;
}

// Absent fields go in as empty strings and are left to spokenParts; the order here is the order
// handed over for speech, with the not-synced note last.
QString spokenText(const BillRowContent& c) {
    QList<QString> parts{c.title.text, c.money.money, c.money.caption.value_or(QString())};
    if (c.secondLineTitle) parts << c.secondLineTitle->text;
    parts << c.date.value_or(QString()) << c.remark.value_or(QString()) << c.flagLabel.value_or(QString())
          << c.bookLabel.value_or(QString()) << c.tagFlagLabel.value_or(QString());
    parts << c.tags;
    if (c.notSynced) parts << S::of().bill_item_not_sync();
    return ComposedTexts::spokenParts(parts);
}

QString spokenText(const GroupHeaderContent& g) {
    return ComposedTexts::spokenParts({g.title, g.total.value_or(QString()), g.hint.value_or(QString())});
}

} // namespace bill_item_logic
