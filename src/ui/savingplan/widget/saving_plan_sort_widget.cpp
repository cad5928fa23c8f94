/*
 * Builds one row for a list that the user puts in order by hand: the plan's icon, its name over
 * its dates, the amounts over a small bar, and the handle. All of it happens in the constructor
 * from the plan passed in. No method here updates the labels later, so a changed plan needs a new
 * row.
 */
#include "ui/savingplan/widget/saving_plan_sort_widget.h"

#include "ui/base/decorations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/iconwidget/icon_widget.h"
#include "ui/widget/reorder/sort_handle_widget.h"
#include "ui/widget/text/themed_label.h"
#include "utils/zv_money_formatter.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace saving_plan_sort_widget_impl {

constexpr int kSortBarWidth = 96;

} // namespace saving_plan_sort_widget_impl

using namespace saving_plan_sort_widget_impl;

SavingPlanSortWidget::SavingPlanSortWidget(const SavingPlan& plan, QWidget* parent) : ZVTapRow(parent) {
    setObjectName(QStringLiteral("savingPlanSortRow"));
    setAccessibleName(plan.name);
    // The plan comes in as a const reference, so getPlanColor() is called on a local copy and the
    // caller's plan stays as it is.
    SavingPlan copy = plan;
    const std::optional<QColor> colour = copy.getPlanColor();
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(metrics::space::l, metrics::space::m, metrics::space::s, metrics::space::m);
    h->setSpacing(metrics::space::m);
    // The colour may be empty. The icon takes the optional as it is, while the bar below needs a
    // real colour and falls back to the scheme's secondary.
    h->addWidget(new IconWidget({.icon = plan.icon, .color = colour}), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(metrics::space::hair);
    names->addWidget(elidedLabel(plan.name, textformat::body.bold()));
    if (const auto range = plan.getDateRange()) names->addWidget(elidedLabel(*range, textformat::bodySmall));
    h->addLayout(names, 1);
    const double total = plan.getTotalAmount();
    const date_utils::FormatMoneyOptions money;
    // With 200 saved of 1000 both amounts are shown, joined by a slash. With nothing saved the
    // total stands alone.
    _amount = plan.savedAmount > 0 ? date_utils::formatMoney(plan.savedAmount, money) + QLatin1Char('/') +
                                         date_utils::formatMoney(total, money)
                                   : date_utils::formatMoney(total, money);
    auto* right = new QVBoxLayout;
    right->setSpacing(metrics::space::xs);
    QLabel* amount = fitLabel(_amount, textformat::bodySmall.in(TextColor::Main));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(amount);
    QWidget* bar =
        buildLinearPercentView(this, colour.value_or(AppTheme::current().scheme.secondary), plan.getProgress(false));
    // A fixed width gives the bars of all rows the same length, so they can be compared however
    // wide the amounts above them are.
    bar->setFixedWidth(kSortBarWidth);
    right->addWidget(bar, 0, Qt::AlignRight);
    h->addLayout(right);
    h->addWidget(new SortHandleWidget);
}
