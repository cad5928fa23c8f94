/*
 * Works out what a bill's preview shows and loads the records around it, without any widget. build
 * turns one bill into titles, chips and rows from the bill alone, while the load functions fetch
 * its accounts, its refund and reimbursement records, or the bill that a record belongs to.
 * closesOnDelete and cornersAt answer small questions about a preview already on screen.
 */
#include "ui/parts/bill/bill_preview_logic.h"

#include "bean/asset.h"
#include "bean/bill.h"
#include "database/asset_dao.h"
#include "database/bill_dao.h"
#include "generated/composed_texts.h"
#include "generated/s.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "utils/date_utils.h"

namespace bill_preview_logic {

Preview build(const Bill& bill, bool withBindBills, bool editable, bool signedIn) {
    Preview p;
    const S& s = S::of();
    p.title = bill.type == Bill::Refund          ? s.bill_preview_title_refund()
              : bill.type == Bill::BaoxiaoRecord ? s.bill_preview_title_ed_baoxiao()
                                                 : s.bill_preview_title();
    if (editable) {
        // Copy and refund depend on the bill; edit and delete are offered on every editable one.
        // The order of adding is the order of the chips.
        if (bill.canCopy()) p.chips << Chip::Copy;
        if (bill.canRefund()) p.chips << Chip::Refund;
        p.chips << Chip::Edit << Chip::Delete;
    }
    p.moneyLabel = bill.type == Bill::Repayment  ? s.title_pay_money()
                   : bill.type == Bill::Transfer ? s.tranfser_money()
                                                 : s.money();
    p.money = BillDataHelper::getDisplayMoney(bill, {.withReal = true});
    p.flagLabel = bill_item_logic::flagLabelLong(bill);

    // Without a category the row names the type and has no tap. A reimbursement record that has a
    // category gets no such row at all.
    if (!bill.category) {
        p.category = Row{s.str_type(), bill.getTitle(), std::nullopt, RowTap::None};
    } else if (bill.type != Bill::BaoxiaoRecord) {
        p.category = Row{s.category(), bill.getTitle(), std::nullopt, RowTap::CategoryStat};
    }
    if (bill.userName() && !bill.userName()->isEmpty())
        p.member = Row{s.bill_owner(), *bill.userName(), std::nullopt, RowTap::MemberStat};
    if (signedIn) {
        // The installment and repeat rows lead to a list and need a pack id above 0; without one
        // the bill gets no source row. The auto-record row has no tap and needs no id.
        if (bill.platform == Bill::FromInstallment && bill.packId > 0)
            p.source = Row{s.bill_source_short(), s.installment_list_title(), std::nullopt, RowTap::Installments};
        else if (bill.platform == Bill::FromRepeatTask && bill.packId > 0)
            p.source = Row{s.bill_source_short(), s.repeattask_list_title(), std::nullopt, RowTap::RepeatTasks};
        else if (bill.platform == Bill::FromAutoRecord)
            p.source = Row{s.bill_source_short(), s.zelvo_auto_title(), std::nullopt, RowTap::None};
    }
    const int t = bill.type;
    const QString accountLabel = (t == Bill::Baoxiao || t == Bill::Spend || t == Bill::InterestSpend) ? s.spend_asset()
                                 : (t == Bill::Income || t == Bill::BaoxiaoRecord) ? s.baoxiao_in_assest()
                                                                                   : s.common_asset();
    const QString desc = bill.descinfo.value_or(QString());
    // Set for every bill: an empty description shows the text for none instead of dropping the
    // row.
    p.account = Row{accountLabel, desc.isEmpty() ? s.common_none() : desc, std::nullopt, RowTap::AssetDetails};
    p.time = Row{t == Bill::BaoxiaoRecord ? s.baoxiao_time() : s.time(), date_utils::time2DateTimeNoSecond(bill.time),
                 std::nullopt, RowTap::None};
    // A creation time of 0 or less counts as unknown and adds no second line.
    if (bill.createtime > 0) p.time.sub = ComposedTexts::createdAt(date_utils::time2DateTimeNoSecond(bill.createtime));
    p.hasTags = bill.tagList() && !bill.tagList()->isEmpty();
    if (bill.hasImages()) p.images = *bill.images;
    // Five images do not fade, six do.
    p.imagesFade = p.images.size() > 5;
    if (bill.remark && !bill.remark->isEmpty())
        p.remark = Row{s.remark(), *bill.remark, std::nullopt, RowTap::CopyRemark};

    if (withBindBills) {
        // Refunds and reimbursement records point back to a source bill; the bind section below is
        // for bills that have such records themselves.
        p.sourceSection = t == Bill::Refund || t == Bill::BaoxiaoRecord;
        const bool reimbursed = bill.hasBaoxiaoedCompat(), refunded = bill.hasRefunded();
        // Both are tested first, otherwise a bill with refunds and reimbursements would get the
        // title of only one kind.
        if (reimbursed && refunded)
            p.bindSection = s.baoxiao_ed_refund_title_records();
        else if (reimbursed)
            p.bindSection = s.baoxiao_ed_title_records();
        else if (refunded)
            p.bindSection = s.refund_title_records();
    }
    // Compared by number, so a new type above BaoxiaoPack sets this until the bound is raised.
    p.needUpgrade = t > Bill::BaoxiaoPack;
    return p;
}

QList<qint64> assetIdsOf(const Bill& bill) {
    // Picks the id fields to look up by type: a DebtReceive bill leaves out fromid and a DebtRepay
    // bill targetid. Types not named here offer all three.
    switch (bill.type) {
    case Bill::DebtReceive: return {bill.assetid, bill.targetid};
    case Bill::DebtRepay: return {bill.fromid, bill.assetid};
    case Bill::InterestSpend:
    case Bill::InterestIncome: return {bill.assetid};
    default: return {bill.assetid, bill.fromid, bill.targetid};
    }
}

QList<Asset> loadAssets(const Bill& bill, const QString& userId) {
    const QList<qint64> ids = assetIdsOf(bill);
    QStringList ors;
    // Arguments follow the order of the placeholders: the user first, then one per id. An
    // InterestSpend bill on asset 7 gives userid=? and (id=?) with the user and 7.
    QVariantList args{userId};
    for (qint64 id : ids) {
        ors << QStringLiteral("id=?");
        args << id;
    }
    // The brackets hold the OR terms together; without them an AND in front would bind to the
    // first id only.
    const QStringList wheres{QStringLiteral("userid=?"),
                             QLatin1Char('(') + ors.join(QStringLiteral(" OR ")) + QLatin1Char(')')};
    return AssetDao().listAll(wheres, args, {.whereEquals = false});
}

bool closesOnDelete(const Bill& shown, const std::optional<Bill>& deleted) {
    if (!deleted) return false;
    const qint64 source = shown.extra ? shown.extra->refundsid : -1;
    // The check above 0 keeps the -1 of a bill without a source from ever matching a deleted id.
    return (source > 0 && deleted->id == source) || shown.isSubBill(deleted->id);
}

QList<Bill> loadBindBills(const Bill& source) {
    QList<Bill> out;
    const BillDao dao;
    auto add = [&](const QList<qint64>& ids) {
        for (qint64 id : ids)
            if (std::optional<Bill> b = dao.findById(id, {.withCategory = true})) out << *b;
    };
    // Bills for which hasBaoxiaoedOld is true add no reimbursement records here;
    // needsUpgradeButton answers true for exactly those. Reimbursements come before refunds in the
    // result.
    if (source.isBaoXiao() && source.hasBaoxiaoedCompat() && !source.hasBaoxiaoedOld())
        add(source.extra->getBaoxiaoEDBillIds());
    if (source.canRefund() && source.hasRefunded()) add(source.extra->getRefundBillIds());
    return out;
}

std::optional<Bill> loadSourceBill(const Bill& record) {
    // Stays -1 for other bill types and for records without extra, and the check below then
    // returns before any database call.
    qint64 id = -1;
    if (record.extra && record.type == Bill::Refund)
        id = record.extra->refundsid;
    else if (record.extra && record.type == Bill::BaoxiaoRecord)
        id = record.extra->bxsid;
    if (id < 1) return std::nullopt;
    return BillDao().findById(id, {.withCategory = true});
}

bool needsUpgradeButton(const Bill& source) { return source.hasBaoxiaoedOld(); }

Corners cornersAt(int index, int count) {
    // With three rows, 0 has the top corners, 2 the bottom ones, and 0 and 1 a divider. A single
    // row is rounded at both ends and has none.
    return {.top = index == 0, .bottom = index == count - 1, .dividerBelow = index < count - 1};
}

} // namespace bill_preview_logic
