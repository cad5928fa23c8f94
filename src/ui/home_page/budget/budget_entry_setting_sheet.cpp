/*
 * Builds the settings sheet of the home budget card and runs its editing cycle. The constructor
 * fills _s from the current book's settings, and both switches change only that copy, publishing
 * it through homeBudgetTempSettingProvider after each pick. Confirm hands the copy to
 * confirmHomeBudgetEntry and closes the sheet. showSheet waits for the sheet to end and then
 * empties the temporary provider.
 */
#include "ui/home_page/budget/budget_entry_setting_sheet.h"

#include "bean/book.h"
#include "core/book_manager.h"
#include "generated/s.h"
#include "logic/budget/budget_helper_logic.h"
#include "logic/budget/home_budget_provider.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/appbar/zv_app_bar.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/switch_button.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/tipssheet/tips_list_sheet.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace budget_entry_setting_sheet_impl {

// A label (with its help) and its selector beside it, or under it when stacked.
QWidget* settingRow(const QString& label, QWidget* help, QWidget* control, bool stacked = false) {
    auto* row = new QWidget;
    auto* v = new QVBoxLayout(row);
    v->setContentsMargins(metrics::space::l, metrics::space::s, metrics::space::l, metrics::space::s);
    v->setSpacing(metrics::space::s);
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(metrics::space::xs);
    h->addWidget(themedLabel(label, textformat::body, false));
    // The help widget is optional, and a null one leaves the label alone at the left.
    if (help) h->addWidget(help);
    // The stretch pushes an unstacked control to the right edge. When stacked, it just keeps the
    // label and its help together at the left.
    h->addStretch(1);
    v->addLayout(h);
    if (stacked)
        v->addWidget(control, 0, Qt::AlignLeft);
    else
        h->addWidget(control);
    return row;
}

void openTypeHelp(const QWidget* context) {
    openSheet(context, [] {
        const S& s = S::of();
        TileTipsListSheet::Options o;
        o.title = s.common_shuoming();
        // The items follow the order of the type segments, so entry 0 explains type 0, entry 1
        // type 1 and entry 2 type 2.
        o.items = {{s.budget_entry_type_default(), s.budget_entry_type_default_hint(), std::nullopt},
                   {s.budget_entry_type_month_first(), s.budget_entry_type_month_first_hint(), std::nullopt},
                   {s.budget_entry_type_year_first(), s.budget_entry_type_year_first_hint(), std::nullopt}};
        return new TileTipsListSheet(o);
    });
}

} // namespace budget_entry_setting_sheet_impl

using namespace budget_entry_setting_sheet_impl;

BudgetEntrySettingSheet::BudgetEntrySettingSheet(QWidget* parent)
    : QWidget(parent), _s(budget_helper::enableBudgetEntry(BookManager::instance().currentBook().bookid)) {
    setObjectName(QStringLiteral("budgetEntrySettingSheet"));
    const S& s = S::of();
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(buildSimpleSheetHeaderWidget(s.budget_entry_setting_title()));

    // The segment order is the reverse of the stored number: segment 0 means shown (style 1) and
    // segment 1 means hidden (style 0). Any style other than 0 opens on segment 0. The callback
    // uses _style and _typeRow, and the row is assigned further down, so it must not run before
    // the constructor has finished.
    _style = new SwitchButtonBase({s.budget_entry_style_show_temp(), s.budget_entry_style_none()},
                                  _s.style != 0 ? 0 : 1, [this](int index) {
                                      _s.style = index == 0 ? 1 : 0;
                                      _style->setSelectedIndex(index);
                                      // The data type matters only for a shown card, so its row
                                      // goes away with it. _s.type is kept, and showing the card
                                      // again brings back the same choice.
                                      _typeRow->setVisible(_s.style != 0);
                                      preview();
                                  });
    _style->setObjectName(QStringLiteral("budgetEntryStyle"));
    // The sheet takes focus on its selected display style.
    setFocusProxy(_style->segments().value(_s.style != 0 ? 0 : 1));
    col->addWidget(settingRow(s.budget_entry_style(), nullptr, _style));

    // The help and confirm callbacks hold a guarded pointer, which turns null when the sheet is
    // destroyed, so a late call does nothing.
    QPointer<BudgetEntrySettingSheet> self(this);
    auto* help = new ZVBarIconButton({.glyph = QStringLiteral("help_outline"),
                                      .color = [](const ThemeData& t) { return t.hintColor; },
                                      .tooltip = s.common_shuoming(),
                                      .onTap =
                                          [self] {
                                              if (self) openTypeHelp(self);
                                          },
                                      .size = metrics::size::icon - 4});
    help->setObjectName(QStringLiteral("budgetEntryTypeHelp"));
    // A type outside 0 to 2 has no segment, so a value such as 7 selects segment 0. Only the
    // selection falls back: _s.type keeps its value until a segment is picked.
    const int type = _s.type >= 0 && _s.type <= 2 ? _s.type : 0;
    _type = new SwitchButtonBase(
        {s.budget_entry_type_default(), s.budget_entry_type_month_first(), s.budget_entry_type_year_first()}, type,
        [this](int index) {
            _s.type = index;
            _type->setSelectedIndex(index);
            preview();
        });
    _type->setObjectName(QStringLiteral("budgetEntryType"));
    _typeRow = settingRow(s.budget_entry_type(), help, _type, true);
    // The starting visibility is set by hand because the style callback runs only on a change.
    // Nothing is previewed here, so building the sheet leaves the temporary provider alone.
    _typeRow->setVisible(_s.style != 0);
    col->addWidget(_typeRow);

    col->addSpacing(metrics::space::xl);
    _confirm = buildSimpleSheetConfirmButtonWidget(s.common_confirm(), [self] {
        if (!self) return;
        // The settings are handed over before the sheet closes, since closing ends the wait in
        // showSheet, which then drops the temporary settings.
        confirmHomeBudgetEntry(self->_s);
        closeSheetOf(self);
    });
    _confirm->setObjectName(QStringLiteral("budgetEntryConfirm"));
    auto* confirmRow = new QHBoxLayout;
    confirmRow->setContentsMargins(metrics::space::l, 0, metrics::space::l, 0);
    confirmRow->addWidget(_confirm);
    col->addLayout(confirmRow);
    col->addSpacing(metrics::space::xl);
}

void BudgetEntrySettingSheet::preview() { homeBudgetTempSettingProvider().set(_s); }

void BudgetEntrySettingSheet::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Focus is set from a zero timer, once the show event has been handled. The guarded pointer
    // covers a segment that is missing or deleted by then, and the timer itself is dropped if the
    // sheet goes first.
    QPointer<QWidget> first = _style->segments().value(_s.style != 0 ? 0 : 1);
    QTimer::singleShot(0, this, [first] {
        if (first) first->setFocus(Qt::TabFocusReason);
    });
}

// The leading :: picks the free function; without it the name would find this static member. The
// lines after the wait run after Confirm too, not just after a cancel.
QCoro::Task<void> BudgetEntrySettingSheet::showSheet(const QWidget* context) {
    const std::function<QWidget*()> builder = [] { return new BudgetEntrySettingSheet; };
    co_await ::showSheet(context, builder);
    // Closed without Confirm: the cards go back to the stored settings.
    homeBudgetTempSettingProvider().set(std::nullopt);
}
