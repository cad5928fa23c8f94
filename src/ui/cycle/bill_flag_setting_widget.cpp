/*
 * Shows a bill template's marks as a label and lets a dialog change them. A tap runs openDialog(),
 * whose answer comes back through onDialogResult(), which updates _flags and the label and then
 * calls the owner's callback.
 */
#include "ui/cycle/bill_flag_setting_widget.h"

#include "generated/s.h"
#include "ui/cycle/bill_flag_setting_logic.h"
#include "ui/parts/billflag/bill_flag_dialog.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheets.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

namespace bill_flag_setting_widget_impl {

QWidget* flagTrailing() {
    QLabel* label = nullptr;
    QWidget* box = page_parts::valueWithArrow(label, textformat::caption);
    label->setObjectName(QStringLiteral("billFlagValue"));
    return box;
}

} // namespace bill_flag_setting_widget_impl

BillFlagSettingWidget::BillFlagSettingWidget(std::optional<int> flags, int billType,
                                             std::function<void(bool, int)> onChange, QWidget* parent)
    : OptionItem(S::of().bill_flag_title(), bill_flag_setting_widget_impl::flagTrailing(),
                 {.onTap = [this] { openDialog(); }}, parent),
      _flags(flags.value_or(0)), _billType(billType), _onChange(std::move(onChange)) {
    setObjectName(QStringLiteral("billFlagSettingRow"));
    // flagTrailing() runs before the members exist, so the label it builds is fetched here by
    // object name. Both names must stay equal, since repaintLabel() uses _value unchecked.
    _value = findChild<QLabel*>(QStringLiteral("billFlagValue"));
    setAccessibleName(S::of().bill_flag_title());
    repaintLabel();
}

void BillFlagSettingWidget::repaintLabel() {
    const std::optional<QString> label = bill_flag_setting_logic::labelFor(_flags);
    _value->setText(label.value_or(QString()));
    _value->setVisible(label.has_value());
}

void BillFlagSettingWidget::openDialog() {
    // The sheet's callback holds a guarded pointer, so an answer that arrives after this row is
    // destroyed is dropped.
    QPointer<BillFlagSettingWidget> self(this);
    const int flags = _flags;
    const int type = _billType;
    openSheet(this, [self, flags, type]() -> QWidget* {
        return new BillFlagDialog({.flags = flags, .billType = type, .onResult = [self](bool on, int f) {
                                       if (self) self->onDialogResult(on, f);
                                   }});
    });
}

void BillFlagSettingWidget::onDialogResult(bool enabled, int flags) {
    // With 3 stored, an answer of (false, 5) skips this block: _flags stays 3 for the next
    // opening, while the callback gets (false, 0).
    if (enabled && flags != _flags) {
        _flags = flags;
        repaintLabel();
    }
    if (_onChange) _onChange(enabled, enabled ? flags : 0);
}
