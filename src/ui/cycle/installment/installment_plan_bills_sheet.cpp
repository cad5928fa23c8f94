/*
 * Previews the periods of an installment plan as bill rows in a full-height sheet, under a head
 * with the plan's total amounts. The bills are computed from the plan by loadFromDB(), and the
 * refresh and API steps are stubbed out. Rows are drawn either as widgets or by a delegate, and
 * both compare a bill's time with the same _now to tell periods still to come.
 */
#include "ui/cycle/installment/installment_plan_bills_sheet.h"

#include "generated/s.h"
#include "ui/common/header_money_item_widget.h"
#include "ui/cycle/installment/installment_utils_logic.h"
#include "ui/parts/bill/bill_item.h"
#include "ui/parts/bill/bill_item_logic.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/divider_line.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "utils/clock.h"
#include "utils/money.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace installment_plan_bills_sheet_impl {

AbsListSheetWidget<Bill> sheetOf(const Installment& plan) {
    AbsListSheetWidget<Bill> w;
    w.title = S::of().installment_plan();
    // The hint about the preview limit appears only above it; a plan with exactly kMaxPreviewBills
    // periods, or with no total, gets no subtitle.
    if (plan.totalcount.value_or(0) > installment_utils::kMaxPreviewBills)
        w.subTitle = S::of().installment_plan_max_tips();
    return w;
}

} // namespace installment_plan_bills_sheet_impl

// The base class is initialised first, so sheetOf() reads the plan before it is moved into _plan.
// The time is taken once here, so a sheet left open does not change its marking between repaints.
InstallmentPlanBillsSheet::InstallmentPlanBillsSheet(Installment plan, QWidget* parent)
    : AbsListSheetState<Bill>(installment_plan_bills_sheet_impl::sheetOf(plan), parent), _plan(std::move(plan)),
      _now(Clock::nowSeconds()) {
    setObjectName(QStringLiteral("installmentPlanSheet"));
}

int InstallmentPlanBillsSheet::open(const QWidget* context, const Installment& plan) {
    // The lambda keeps its own copy of the plan, so building the sheet does not depend on the
    // caller's reference.
    return openSheet(context, [plan]() -> QWidget* { return new InstallmentPlanBillsSheet(plan); },
                     {.isFullHeight = true});
}

QWidget* InstallmentPlanBillsSheet::buildTitle(const QString& title, const std::optional<QString>& subTitle) {
    const S& s = S::of();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("installmentPlanHead"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::s);
    col->setSpacing(metrics::space::xs);
    col->addWidget(themedLabel(title, textformat::titleLarge.bold(), false));
    // The head leaves out the subtitle label when there is no text, so no empty line is left above
    // the divider.
    if (subTitle && !subTitle->isEmpty()) {
        QLabel* sub = themedLabel(*subTitle, textformat::caption);
        sub->setObjectName(QStringLiteral("installmentPlanSubtitle"));
        col->addWidget(sub);
    }
    col->addWidget(new DividerLine(QStringLiteral("installmentPlanDivider")));
    auto* cells = new QHBoxLayout;
    cells->addWidget(new HeaderMoneyItemWidget({.money = _plan.totalmoney, .label = s.installment_total_money()}), 1);
    cells->addWidget(new HeaderMoneyItemWidget({.money = _plan.totalfee, .label = s.installment_total_fee()}), 1);
    // The total due is principal plus interest, added through Money as in detailCells(): 1200 and
    // 60 show as 1260.
    cells->addWidget(
        new HeaderMoneyItemWidget({.money = (Money::of(_plan.totalmoney) + Money::of(_plan.totalfee)).value(),
                                   .label = s.installment_total_pay()}),
        1);
    col->addLayout(cells);
    return box;
}

QCoro::Task<std::optional<QList<Bill>>> InstallmentPlanBillsSheet::loadFromDB() {
    co_return installment_utils::generatePlanBills(_plan);
}

// The preview depends on the plan alone, so there is nothing newer to fetch, and loadFromAPI()
// accordingly has no list to give.
QCoro::Task<bool> InstallmentPlanBillsSheet::needRefresh(std::optional<QList<Bill>>) { co_return false; }

QCoro::Task<std::optional<QList<Bill>>> InstallmentPlanBillsSheet::loadFromAPI() { co_return std::nullopt; }

QWidget* InstallmentPlanBillsSheet::buildItem(const Bill& item, int index) {
    // A bill dated exactly _now does not count as upcoming; only a later time does. Keep this test
    // equal to the one in buildDelegate(), or the two ways of drawing a row would disagree.
    return bill_item::buildInstallmentPlanBillItemRow(this, item, index, item.time > _now);
}

QAbstractItemDelegate* InstallmentPlanBillsSheet::buildDelegate() {
    const qint64 now = _now;
    return new BillSpecialRowDelegate(
        BillSpecialRowWidget::Kind::Installment,
        [this, now](const QModelIndex& index) {
            // The row number indexes items() directly, so the model's rows and items() must have
            // the same order and length.
            const Bill& b = items().at(index.row());
            return bill_item_logic::buildInstallmentPlanRow(b, index.row(), b.time > now);
        },
        this);
}
