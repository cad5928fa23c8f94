/*
 * Lets the user pick what the weekly card counts and over which days, as two switches and a
 * confirm button. The incoming mode is split into two indices, the switches change only those, and
 * confirm() composes them into a mode again for the callback. Nothing is stored before that.
 * showSheet() supplies the callback that closes the sheet, saves the mode and refreshes the card's
 * provider.
 */
#include "ui/home_page/weeklyentry/weekly_entry_setting_sheet.h"

#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/weekly/weekly_entry_helper_logic.h"
#include "logic/weekly/weekly_entry_provider.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/text/themed_label.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace weekly_entry_setting_sheet_impl {

// A label and its selector under it.
QWidget* settingRow(const QString& label, QWidget* control) {
    // The row starts without a parent; adding it to the sheet's column gives it one, and the row
    // in turn owns the control.
    auto* row = new QWidget;
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    v->setSpacing(metrics::space::s);
    v->addWidget(themedLabel(label, textformat::body, false));
    v->addWidget(control, 0, Qt::AlignLeft);
    return row;
}

} // namespace weekly_entry_setting_sheet_impl

using namespace weekly_entry_setting_sheet_impl;

// English breaks the label over two lines before the ampersand; other languages join the two words
// on one line.
QString WeeklyEntrySettingSheet::bothLabel() {
    const S& s = S::of();
    // The language the texts are shown in.
    if (S::localeName().startsWith(QLatin1String("en")))
        return QStringLiteral(" ") + s.spend() + QStringLiteral("\n& ") + s.income();
    return s.spend() + QStringLiteral("&") + s.income();
}

WeeklyEntrySettingSheet::WeeklyEntrySettingSheet(int mode, std::function<void(int)> onSelected, QWidget* parent)
    : QWidget(parent), _onSelected(std::move(onSelected)) {
    setObjectName(QStringLiteral("weeklyEntrySettingSheet"));
    const auto [display, content] = weekly_mode::split(mode);
    _display = display;
    _content = content;
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildSimpleSheetHeaderWidget(s.common_setting()));

    // The order of the labels is the meaning of _content, 0 for spend up to 3 for both, and must
    // agree with weekly_mode's split and compose.
    _type = new SwitchButtonBase({s.spend(), s.income(), s.balance(), bothLabel()}, _content, [this](int i) {
        _content = i;
        _type->setSelectedIndex(i);
    });
    _type->setObjectName(QStringLiteral("weeklyEntryType"));
    _typeRow = settingRow(s.weekly_stat_type(), _type);
    // With display 0 there is nothing to count, so the row is hidden. _content keeps its value,
    // and choosing a range again brings back the earlier type.
    _typeRow->setVisible(_display != 0);
    col->addWidget(_typeRow);

    _range = new SwitchButtonBase(
        {s.weekly_stat_title_none(), s.weekly_stat_title_week_short(), s.weekly_stat_title_latest7days_short()},
        _display, [this](int i) {
            _display = i;
            _range->setSelectedIndex(i);
            _typeRow->setVisible(_display != 0);
        });
    _range->setObjectName(QStringLiteral("weeklyEntryRange"));
    col->addWidget(settingRow(s.weekly_stat_range(), _range));

    col->addSpacing(metrics::space::xl);
    QPointer<WeeklyEntrySettingSheet> self(this);
    _confirm = buildSimpleSheetConfirmButtonWidget(s.common_confirm(), [self] {
        if (self) self->confirm();
    });
    _confirm->setObjectName(QStringLiteral("weeklyEntryConfirm"));
    // The sheet takes focus on the first selector's choice.
    SwitchButtonBase* first = _display != 0 ? _type : _range;
    setFocusProxy(first->segments().value(first->selectedIndex()));
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    confirmRow->addWidget(_confirm);
    col->addLayout(confirmRow);
    col->addSpacing(metrics::space::xl);
}

// The callback comes last because it may close the sheet; no member is touched after it.
void WeeklyEntrySettingSheet::confirm() {
    const int mode = weekly_mode::compose(_display, _content);
    if (mode == weekly_mode::kHidden) functions::toast(S::of().weekly_hide_hint());
    if (_onSelected) _onSelected(mode);
}

void WeeklyEntrySettingSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Worked out again on showing, since the choices may have changed since construction.
    SwitchButtonBase* first = _display != 0 ? _type : _range;
    QPointer<QWidget> target = first->segments().value(first->selectedIndex());
    // Focus is set from the event loop, after the show event has been handled. The sheet as timer
    // context and the guarded pointer cover a sheet or segment deleted in between.
    QTimer::singleShot(0, this, [target] {
        if (target) target->setFocus(Qt::TabFocusReason);
    });
}

QCoro::Task<void> WeeklyEntrySettingSheet::showSheet(const QWidget* context, int mode) {
    const std::function<QWidget*()> builder = [mode] {
        auto* sheet = new WeeklyEntrySettingSheet(mode, nullptr);
        QPointer<WeeklyEntrySettingSheet> self(sheet);
        // Set after construction because the callback needs the sheet's own pointer. The book is
        // looked up on confirming, not on opening, and the mode is saved before the provider is
        // told of it.
        sheet->_onSelected = [self](int chosen) {
            if (self) closeSheetOf(self);
            WeeklyEntryHelper::setWeeklyEntry(BookManager::instance().getCurrentBookId(), chosen);
            weeklyEntryParamProvider().refreshType(chosen);
        };
        return sheet;
    };
    // The leading colons are needed: a plain showSheet would find this class's own static method.
    co_await ::showSheet(context, builder);
}
