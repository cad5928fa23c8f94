/*
 * Builds the pages of the three saving plan forms and picks the page that suits a mode. A page
 * constructor passes plan and mode to the shared base and then calls build(), and the overridden
 * hooks add the rows that differ between forms. Form state lives in the base's _logic: amount rows
 * are given the address of its fields, while the taps and dialogs here write to it and, for the
 * end date and the frequency, call repaintRows() to show the result. Callbacks that may run after
 * the page is gone hold it through a QPointer and check it first.
 */
#include "ui/savingplan/submit/saving_plan_submit_pages.h"

#include "generated/s.h"
#include "ui/icons/icon_view.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/dialog/zv_dialog_react.h"
#include "ui/widget/input_clear_button.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zelvo_dialog.h"
#include "ui/widget/zv_option_edittext.h"
#include "ui/widget/zv_option_item.h"
#include "utils/crash/detach.h"
#include "utils/date_utils.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace saving_plan_submit_pages_impl {

// Starts with no text; the forms that show a live hint store this label in _hint, which the page
// classes here do not declare themselves.
QLabel* planHintLabel() {
    QLabel* l = themedLabel(QString(), textformat::bodySmall);
    l->setObjectName(QStringLiteral("savingPlanHint"));
    l->setContentsMargins(metrics::space::xs, 0, metrics::space::xs, 0);
    return l;
}

} // namespace saving_plan_submit_pages_impl

using namespace saving_plan_submit_pages_impl;

SubmitSavingPlanCustomPage::SubmitSavingPlanCustomPage(std::optional<SavingPlan> plan, SavingsMode mode,
                                                       QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, parent) {
    // Called here and not left to the base constructor, because virtual calls made while the base
    // is being constructed would not reach this class's row hooks.
    build();
}

// The row is handed the address of the logic's own string, not a copy, so _logic has to stay alive
// as long as the row uses it.
void SubmitSavingPlanCustomPage::buildAmountRows(QVBoxLayout* v) {
    v->addWidget(amountRow(QStringLiteral("target"), S::of().saving_plan_target_amount(), &_logic->target));
}

// The trailing part holds the date text, a clear button and an arrow. All three are created once
// here, and repaintRows() then decides which of the last two is seen.
void SubmitSavingPlanCustomPage::buildAfterStart(QVBoxLayout* v) {
    const S& s = S::of();
    QPointer<SubmitSavingPlanCustomPage> self(this);
    auto* trailing = new QWidget;
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    QLabel* value = themedLabel(QString(), textformat::body.in(TextColor::Hint), false);
    value->setObjectName(QStringLiteral("savingPlanEndValue"));
    row->addWidget(value);
    _clear = new InputClearButton({.onClear = [self] {
        if (!self) return;
        // An empty optional is how the logic knows that no end date was chosen, so clearing resets
        // it instead of storing an invalid date.
        self->_logic->endDate.reset();
        self->repaintRows();
    }});
    _clear->setObjectName(QStringLiteral("savingPlanEndClear"));
    row->addWidget(_clear);
    _arrow = new IconView({.glyph = QStringLiteral("chevron_right"), .size = metrics::size::icon});
    row->addWidget(_arrow);
    _endRow = new OptionItem(s.common_end_date(), trailing, {.onTap = [self] {
                                 if (!self) return;
                                 // The picked date arrives through a second callback, by which
                                 // time the page may have been destroyed, so self is checked again
                                 // inside it.
                                 self->startDatePicker(self->_logic->endDate, [self](const QDate& d) {
                                     if (!self) return;
                                     self->_logic->endDate = d;
                                     self->repaintRows();
                                 });
                             }});
    _endRow->setObjectName(QStringLiteral("savingPlanRow_end"));
    _endRow->setAccessibleName(s.common_end_date());
    v->addWidget(_endRow);
}

void SubmitSavingPlanCustomPage::repaintRows() {
    BaseSavingPlanSubmitPage::repaintRows();
    // _endRow is null until buildAfterStart() has run. It is also assigned after _clear and
    // _arrow, so this one check covers all three pointers.
    if (!_endRow) return;
    // Found by the object name given in buildAfterStart(); the two strings must stay equal, as the
    // result is used without a null check.
    auto* value = _endRow->findChild<QLabel*>(QStringLiteral("savingPlanEndValue"));
    const bool has = _logic->endDate.has_value();
    value->setText(has ? date_utils::format2Date(_logic->endDate->startOfDay()) : S::of().common_not_required());
    bindText(value, textformat::body.in(has ? TextColor::Accent : TextColor::Hint));
    // Exactly one of the two is visible: the clear button with a date set, the arrow without one.
    _clear->setVisible(has);
    _arrow->setVisible(!has);
}

SubmitSavingPlanFixedAmountPage::SubmitSavingPlanFixedAmountPage(std::optional<SavingPlan> plan, SavingsMode mode,
                                                                 QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, parent) {
    build();
}

// Adds the amount, frequency and periods rows, then the hint. Frequency and periods only get a tap
// handler when the logic lets them change; in the 12 and 36 month modes they receive an empty
// function.
void SubmitSavingPlanFixedAmountPage::buildAmountRows(QVBoxLayout* v) {
    const S& s = S::of();
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    v->addWidget(amountRow(QStringLiteral("amount"), s.saving_plan_fixed_amount_value(), &_logic->amountPerPeriod));
    const bool settable = _logic->canSetFrequency();
    // Both branches are spelled out as std::function because the conditional operator needs a
    // common type, which a lambda and an empty function do not otherwise have.
    _frequency = choiceRow(QStringLiteral("frequency"), s.saving_plan_fixed_amount_frequency(),
                           settable ? std::function<void()>([self] {
                               if (self) self->showFrequencyDialog();
                           })
                                    : std::function<void()>());
    v->addWidget(_frequency);
    _periods = choiceRow(QStringLiteral("periods"), s.saving_plan_fixed_amount_period(),
                         settable ? std::function<void()>([self] {
                             if (self) self->showPeriodDialog();
                         })
                                  : std::function<void()>());
    v->addWidget(_periods);
    _hint = planHintLabel();
    v->addWidget(_hint);
}

// The keys passed to setValue() must match those given to choiceRow() above. The hint colour marks
// values that the mode has fixed.
void SubmitSavingPlanFixedAmountPage::repaintRows() {
    BaseSavingPlanSubmitPage::repaintRows();
    const TextColor c = _logic->canSetFrequency() ? TextColor::Accent : TextColor::Hint;
    setValue(QStringLiteral("frequency"), SavingPlanSubmitLogic::frequencyName(_logic->frequency), c);
    // Asks getPeriod() instead of reading the periods field, since the 12 and 36 month modes show
    // a count of their own.
    const auto n = _logic->getPeriod();
    setValue(QStringLiteral("periods"), n ? QString::number(*n) : S::of().common_not_set(), c);
}

// Offers each frequency by its display name but compares and stores the raw value. Each handler
// captures its own copy of f, because the loop variable is gone by the time a choice is tapped.
void SubmitSavingPlanFixedAmountPage::showFrequencyDialog() {
    hideSoftKeyboard();
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    QList<SimpleDialogChoice> choices;
    for (const QString& f : SavingPlanSubmitLogic::frequencies())
        choices.append({.text = SavingPlanSubmitLogic::frequencyName(f),
                        .onTap =
                            [self, f] {
                                // Choosing the current frequency again changes nothing, so the
                                // repaint is skipped too.
                                if (!self || self->_logic->frequency == f) return;
                                self->_logic->frequency = f;
                                self->repaintRows();
                            },
                        .selected = _logic->frequency == f});
    showSimpleOptionsDialog(this, S::of().saving_plan_fixed_amount_frequency(), std::nullopt, choices);
}

void SubmitSavingPlanFixedAmountPage::showPeriodDialog() {
    hideSoftKeyboard();
    QPointer<SubmitSavingPlanFixedAmountPage> self(this);
    openTextFieldAlertDialog(this, S::of().saving_plan_fixed_amount_period(), std::nullopt, std::nullopt,
                             [self](const QString& text) {
                                 if (!self) return;
                                 // A returned text is a refusal and is shown as a toast. An empty
                                 // result covers both an accepted and an ignored entry, so the two
                                 // cannot be told apart here.
                                 if (auto refusal = self->_logic->setPeriodsText(text)) functions::toast(*refusal);
                             },
                             {.keyboardType = KeyboardType::Number});
}

SubmitSavingPlanIncreasingPage::SubmitSavingPlanIncreasingPage(std::optional<SavingPlan> plan, SavingsMode mode,
                                                               QWidget* parent)
    : BaseSavingPlanSubmitPage(std::move(plan), mode, parent) {
    build();
}

// Both amounts are edited in place in the logic, the starting amount first and the step second,
// with the hint below them.
void SubmitSavingPlanIncreasingPage::buildAmountRows(QVBoxLayout* v) {
    const S& s = S::of();
    v->addWidget(amountRow(QStringLiteral("initial"), s.saving_plan_init_amount(), &_logic->initAmount));
    v->addWidget(amountRow(QStringLiteral("increment"), s.saving_plan_increment_amount(), &_logic->increment));
    _hint = planHintLabel();
    v->addWidget(_hint);
}

namespace saving_plan_forms {

namespace saving_plan_forms_impl {

// The page is created without a parent, so the caller has to give it one or delete it. The plan is
// moved in one branch only, as each of them returns.
QWidget* formOf(std::optional<SavingPlan> plan, SavingsMode mode) {
    switch (SavingPlanSubmitLogic::formOf(mode)) {
    case SavingPlanSubmitLogic::Form::FixedAmount: return new SubmitSavingPlanFixedAmountPage(std::move(plan), mode);
    case SavingPlanSubmitLogic::Form::Increasing: return new SubmitSavingPlanIncreasingPage(std::move(plan), mode);
    case SavingPlanSubmitLogic::Form::Custom: break;
    }
    // Passes SavingsMode::custom rather than the mode received, so whatever formOf() maps to the
    // custom form is handled as a custom plan.
    return new SubmitSavingPlanCustomPage(std::move(plan), SavingsMode::custom);
}

} // namespace saving_plan_forms_impl

// The empty optional is what makes the form create a plan instead of editing one. Callers must be
// ready for a null result.
QWidget* newPlanForm(SavingsMode mode) {
    if (mode == SavingsMode::random) return nullptr;
    return saving_plan_forms_impl::formOf(std::nullopt, mode);
}

// The form follows the mode stored in the plan, and the page gets its own copy, so the caller's
// plan is not changed by editing.
QWidget* editForm(const SavingPlan& plan) {
    if (plan.mode == SavingsMode::random) return nullptr;
    return saving_plan_forms_impl::formOf(plan, plan.mode);
}

} // namespace saving_plan_forms
