/*
 * Builds the drop-down panel with the period chips, the two ends of a custom range and Confirm.
 * Taps go to CategoryDatePanelLogic, which calls back in one of two ways: a chosen filter is
 * written to the shared date state and the panel is closed, or a changed draft makes refresh()
 * redraw the buttons. The logic has to exist before the content is built, because the buttons take
 * their first titles from it.
 */
#include "ui/statistics/category/category_date_filter_panel.h"

#include "generated/s.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/timepicker/cupertino_date_dialog.h"
#include "ui/widget/wrap_layout.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using stat_filter::CategoryDatePanelLogic;
using stat_filter::QuickChip;

CategoryDateFilterPanel::CategoryDateFilterPanel(std::shared_ptr<StateProvider<DateFilter>> date,
                                                 std::function<void()> onClose, OffsetAnimation* slide, QWidget* parent)
    : BaseFilterPanel(slide, parent), _date(std::move(date)), _onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("categoryDateFilterPanel"));
    // The three callbacks capture a guarded pointer instead of this, so a call that arrives after
    // the panel is deleted does nothing, or yields a default DateFilter.
    QPointer<CategoryDateFilterPanel> self(this);
    _logic = std::make_unique<CategoryDatePanelLogic>([self] { return self ? self->_date->value() : DateFilter(); },
                                                      [self](const DateFilter& f) {
                                                          if (!self) return;
                                                          // The state is written before the close callback
                                                          // runs, so whoever handles the closing already reads
                                                          // the new period.
                                                          self->_date->set(f);
                                                          if (self->_onClose) self->_onClose();
                                                      },
                                                      [self] {
                                                          if (self) self->refresh();
                                                      });
    build();
    // buildContent() sets titles only. This call adds the selected marks and decides whether
    // Confirm is visible.
    refresh();
}

CategoryDateFilterPanel::~CategoryDateFilterPanel() = default;

FilterDatePeriodButton* CategoryDateFilterPanel::chip(QuickChip c) const {
    // kChips and _chips run in parallel, so the index of a match in one is the index of its button
    // in the other: a chip found at kChips[2] returns _chips[2]. A value that is not in kChips
    // returns null. The 6 here, in the loops below and in the array's size must change together
    // with kChips.
    for (int i = 0; i < 6; ++i)
        if (CategoryDatePanelLogic::kChips[i] == c) return _chips[i];
    return nullptr;
}

// Null until the content has been built, as _chips starts out filled with null.
QWidget* CategoryDateFilterPanel::firstControl() const { return _chips[0]; }

QWidget* CategoryDateFilterPanel::buildContent() {
    const S& s = S::of();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("categoryDateContent"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(metrics::space::m, metrics::space::m, metrics::space::m, metrics::space::m);
    col->setSpacing(metrics::space::m);
    col->addWidget(themedLabel(s.bill_time(), textformat::body.bold(), false));
    auto* chips = new QWidget;
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, chips);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 6; ++i) {
        const QuickChip c = CategoryDatePanelLogic::kChips[i];
        // c is captured by value because it ends with the loop pass, while the button calls onTap
        // much later.
        _chips[i] = new FilterDatePeriodButton(
            {.title = CategoryDatePanelLogic::chipTitle(c), .onTap = [this, c] { _logic->onChip(c); }});
        _chips[i]->setObjectName(QStringLiteral("categoryDateChip%1").arg(i));
        wrap->addWidget(_chips[i]);
    }
    col->addWidget(chips);
    col->addWidget(themedLabel(s.date_title_custom(), textformat::body.bold(), false));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(metrics::space::xs);
    // Both ends share pick() and differ only in the flag, true for the start and false for the
    // end. The titles given here are just the first ones; refresh() replaces them after each
    // change of the draft.
    _start = new FilterDatePeriodButton(
        {.title = _logic->startLabel(), .onTap = [this] { pick(true); }, .hintWhenUnselected = true});
    _start->setObjectName(QStringLiteral("categoryDateStart"));
    _end = new FilterDatePeriodButton(
        {.title = _logic->endLabel(), .onTap = [this] { pick(false); }, .hintWhenUnselected = true});
    _end->setObjectName(QStringLiteral("categoryDateEnd"));
    _confirm = new FilterDatePeriodButton({.title = s.common_confirm(), .onTap = [this] { _logic->onConfirm(); }});
    _confirm->setLook({.radius = metrics::radius::m, .filled = true});
    _confirm->setObjectName(QStringLiteral("categoryDateConfirm"));
    row->addWidget(_start);
    row->addWidget(themedLabel(QStringLiteral("-"), textformat::body, false));
    row->addWidget(_end);
    // The stretch takes the spare width, which pushes Confirm to the far end of the row and keeps
    // the two dates together.
    row->addStretch(1);
    row->addWidget(_confirm);
    col->addLayout(row);
    return box;
}

void CategoryDateFilterPanel::pick(bool isStart) {
    QPointer<CategoryDateFilterPanel> self(this);
    // The picker works with a QDateTime, so the date goes in at midnight and only the date part of
    // the answer is used. The answer comes through a guarded pointer because the panel may be gone
    // by the time a date is chosen.
    date_utils::showCupertinoDatePicker(this, QDateTime(_logic->pickerDate(isStart), QTime(0, 0)),
                                        [self, isStart](const QDateTime& d) {
                                            if (self) self->_logic->pick(d.date(), isStart);
                                        });
}

void CategoryDateFilterPanel::refresh() {
    // _start is null until buildContent() has run, and it is assigned after the chip loop, so a
    // set _start also means the chips below exist.
    if (!_start) return;
    for (int i = 0; i < 6; ++i)
        _chips[i]->setSelected(_logic->isSelected(CategoryDatePanelLogic::kChips[i]));
    _start->setTitle(_logic->startLabel());
    _start->setSelected(_logic->startSet());
    _end->setTitle(_logic->endLabel());
    _end->setSelected(_logic->endSet());
    // Confirm stays in the layout and is only hidden or shown, so the logic can bring it back
    // without a rebuild.
    _confirm->setVisible(_logic->confirmShown());
}
