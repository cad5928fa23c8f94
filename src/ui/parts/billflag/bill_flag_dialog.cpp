/*
 * Builds a small sheet around BillFlagLogic and turns taps into calls on it. Taps on the switch
 * and the check boxes change the logic first, then sync() copies its state back into the widgets,
 * so the logic holds the truth and the widgets only mirror it. Turning the switch off also opens a
 * question, whose answer returns through onSwitchOffAnswer. Confirm and a confirmed switch-off
 * both end in confirm(), which reports the result and closes the route.
 */
#include "ui/parts/billflag/bill_flag_dialog.h"

#include "core/goto_handler.h"
#include "generated/s.h"
#include "ui/base/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/dialog/platform_utils.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/zv_checkbox.h"
#include "ui/widget/zv_switch_widget.h"
#include "utils/crash/detach.h"

#include <QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace bill_flag_dialog_impl {

QWidget* checkRow(QWidget* parent, const QString& text, ZVCheckBox* box) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, metrics::space::s, 0, metrics::space::s);
    QLabel* label = themedLabel(text, textformat::body);
    l->addWidget(label, 1);
    l->addWidget(box);
    box->setAccessibleName(text);
    return row;
}

// Asks before the feature goes off; the answer comes back to the dialog while it lives.
void askSwitchOff(QPointer<BillFlagDialog> dialog) {
    // The question runs detached, so the tap handler returns at once. The dialog may be destroyed
    // before an answer comes, which is why both callbacks capture a QPointer and test it.
    detach(platform_utils::showDialogReact(dialog, S::of().common_tips(), S::of().bill_flag_close_hint(),
                                           {.cancelCallback =
                                                [dialog] {
                                                    if (dialog) dialog->onSwitchOffAnswer(false);
                                                },
                                            .confirmCallback =
                                                [dialog] {
                                                    if (dialog) dialog->onSwitchOffAnswer(true);
                                                },
                                            .confirmText = S::of().common_confirm(),
                                            .themeColor = AppTheme::current().scheme.error}),
           "bill flag question");
}

} // namespace bill_flag_dialog_impl

// _logic is built from _o, not from o, which has already been moved from. This relies on _o being
// declared before _logic in the class.
BillFlagDialog::BillFlagDialog(Options o, QWidget* parent)
    : QWidget(parent), _o(std::move(o)), _logic(_o.flags, _o.billType) {
    const S& s = S::of();
    setMinimumWidth(metrics::size::minSheetWidth);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(metrics::space::l, metrics::space::l, metrics::space::l, metrics::space::l);
    col->setSpacing(metrics::space::xs);

    auto* header = new QHBoxLayout;
    QLabel* title = themedLabel(s.bill_flag_title(), textformat::titleLarge.bold(), false);
    header->addWidget(title, 1);
    // The initial true matches the logic's own starting state. The callback ignores the widget's
    // value because the logic flips its own flag.
    _switch = new ZVSwitchWidget({.value = true, .onChanged = [this](bool) { onSwitchTapped(); }}, this);
    _switch->setAccessibleName(s.bill_flag_title());
    header->addWidget(_switch);
    col->addLayout(header);

    // Both boxes share this pattern: the new value is ignored, the bit is toggled in the logic,
    // and sync() shows the outcome. With the switch off toggleFlag changes nothing, so sync() puts
    // the box back to the stored bit.
    auto flagBox = [this](int bit) {
        return new ZVCheckBox({.value = _logic.isChecked(bit),
                               .onChanged =
                                   [this, bit](bool) {
                                       _logic.toggleFlag(bit);
                                       sync();
                                   }},
                              this);
    };
    _notCount = flagBox(BillFlagLogic::kNotCount);
    col->addWidget(bill_flag_dialog_impl::checkRow(this, s.bill_flag_not_count(), _notCount));
    _notBudget = flagBox(BillFlagLogic::kNotBudget);
    QWidget* budgetRow = bill_flag_dialog_impl::checkRow(this, s.bill_flag_not_budget(), _notBudget);
    col->addWidget(budgetRow);
    // Hiding the row leaves its bit alone: flags 3 with bill type 1 still hold bit 2 and hand it
    // back on Confirm. A missing bill type shows the row.
    budgetRow->setVisible(_logic.showBudgetRow());

    auto* ok = new ZVButtonCommon({.text = s.common_confirm(), .onPressed = [this] { confirm(); }}, this);
    col->addSpacing(metrics::space::s);
    col->addWidget(ok);

    auto* guide = new QPushButton(s.bill_flag_guide(), this);
    guide->setFlat(true);
    guide->setAutoDefault(true); // Enter presses it, as Space does
    guide->setFocusPolicy(Qt::TabFocus);
    applyFormat(guide, textformat::caption);
    QFont gf = guide->font();
    gf.setUnderline(true);
    guide->setFont(gf);
    connect(guide, &QPushButton::clicked, this, [this] {
        const QString url = BillFlagLogic::helpUrl();
        if (!url.isEmpty()) GotoHandler::instance().open(this, url);
    });
    col->addWidget(guide, 0, Qt::AlignHCenter);
}

void BillFlagDialog::sync() {
    _switch->setValue(_logic.switchOn());
    _notCount->setValue(_logic.isChecked(BillFlagLogic::kNotCount));
    _notBudget->setValue(_logic.isChecked(BillFlagLogic::kNotBudget));
}

void BillFlagDialog::close() {
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}

void BillFlagDialog::confirm() {
    // Set before the callback runs, _done makes a second press or a re-entrant call do nothing, so
    // onResult runs at most once.
    if (_done) return;
    _done = true;
    const auto [on, flags] = _logic.result();
    if (_o.onResult) _o.onResult(on, flags);
    close();
}

void BillFlagDialog::onSwitchTapped() {
    const bool ask = _logic.onSwitchTapped();
    sync();
    if (ask) bill_flag_dialog_impl::askSwitchOff(QPointer<BillFlagDialog>(this));
}

void BillFlagDialog::onSwitchOffAnswer(bool confirmed) {
    if (confirmed) {
        // The logic must be off before confirm() reads result(), which then yields false and 0
        // whatever boxes were ticked.
        _logic.onCloseConfirmed();
        confirm();
        return;
    }
    _logic.onCloseCancelled();
    sync();
}
