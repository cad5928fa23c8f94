/*
 * Pure rules for the statistics sheets: when a title shows a count, when sorting is offered, how
 * an account's flows add up and which rows a category splits into. The sheets call them with their
 * current items, and nothing is kept between calls.
 */
#include "ui/statistics/stat_bill_sheets_logic.h"

#include "bean/asset.h"
#include "bean/billlist/abs_range_bill_list.h"
#include "generated/composed_texts.h"
#include "utils/money.h"

#include <algorithm>

namespace stat_bill_sheets_logic {

QString countTitle(const QString& title, int count, int threshold) {
    return count >= threshold ? ComposedTexts::fullWidthCount(title, count) : title;
}

bool sortOffered(int count) { return count >= 5; }

Flows assetFlows(const QList<Bill>& bills, const std::shared_ptr<const Asset>& asset, bool withInitialAmount) {
    RangeBillListSingleGroup list({.asset = asset});
    list.refresh(bills);
    const StatSet& t = list.statSet;
    Money in = Money::sum({t.incomeIn, t.baoxiaoIn, t.refundIn, t.transferIn, t.creditHuanKuanIn, t.zhaiwuDebtIn,
                           t.zhaiwuShouKuanIn, t.zhaiwuLixiInflow});
    Money out = Money::sum({t.spendOut, t.baoxiaoOut, t.transferOut, t.transferFeeOut, t.creditHuanKuanOut,
                            t.zhaiwuLoanOut, t.zhaiwuHuanKuanOut, t.zhaiwuLixiOutflow});
    if (withInitialAmount && asset) {
        // A missing opening amount counts as 0 and changes nothing; 50 adds 50 to the inflow and
        // -50 adds 50 to the outflow.
        const double init = asset->extra && asset->extra->initmoney ? *asset->extra->initmoney : 0.0;
        if (init > 0) in += Money::of(init);
        if (init < 0) out += Money::of(-init);
    }
    const double outflow = out.value();
    // The outflow is returned as a size without sign: -30 becomes 30.
    return {in.value(), outflow < 0 ? -outflow : outflow};
}

// A period starting at second 1000 is asked from 999.
qint64 assetStartSecond(qint64 periodStart) { return periodStart - 1; }

QList<SubRow> subCategoryRows(const CategoryStat& parent) {
    QList<SubRow> rows;
    // The parent's own amount becomes a row only when positive.
    if (parent.selfValue > 0) rows.append({parent, parent.selfValue});
    if (parent.subList)
        for (const CategoryStat& sub : *parent.subList)
            rows.append({sub, sub.selfValue > 0 ? sub.selfValue : sub.getValue()});
    // Stable, so rows of equal amount keep their given order.
    std::stable_sort(rows.begin(), rows.end(), [](const SubRow& a, const SubRow& b) { return a.amount > b.amount; });
    return rows;
}

} // namespace stat_bill_sheets_logic
