/*
 * Builds the period panel's widgets and wires them to a DateFilterPanelLogic, which holds the
 * period being edited. A tap goes to the logic, the logic changes its working copy and calls the
 * changed hook, and refresh() then copies titles, selection and visibility back onto the buttons.
 * The pickers are opened here on the logic's behalf, and a pick returns through the callback the
 * logic passed in. The logic must exist before the content is built, because the first titles are
 * read from it.
 */
#include "ui/parts/date/date_filter_panel.h"

#include "generated/s.h"
#include "ui/parts/date/choose_month_sheet.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/filter/filter_date_period_button.h"
#include "ui/widget/listtile/zv_tap_row.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/timepicker/cupertino_date_dialog.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_option_group.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DateFilterPanel::DateFilterPanel(const DateFilter& filter, std::function<void(const DateFilter&)> onChanged,
                                 OffsetAnimation* slide, QWidget* parent)
    : BaseFilterPanel(slide, parent) {
    setObjectName(QStringLiteral("dateFilterPanel"));
    // A picker may answer after the panel is gone, so each hook tests this guarded pointer first.
    // onPicked holds a plain pointer to the logic, which the panel owns, so it may run only while
    // the panel lives.
    QPointer<DateFilterPanel> self(this);
    _logic = std::make_unique<DateFilterPanelLogic>(
        filter,
        DateFilterPanelLogic::Hooks{
            .onChanged = std::move(onChanged),
            .changed =
                [self] {
                    if (self) self->refresh();
                },
            .pickPeriod =
                [self](const DateFilter& initial, std::function<void(const DateFilter&)> onPicked) {
                    if (!self) return;
                    showMonthPicker(self, initial, [self, onPicked = std::move(onPicked)](const DateFilter& f) {
                        if (self) onPicked(f);
                    });
                },
            .pickDate =
                [self](const QDate& initial, std::function<void(const QDate&)> onPicked) {
                    if (!self) return;
                    // The dialog works on a date with a time, so the day goes in as its midnight
                    // and only the date of the answer is passed on.
                    date_utils::showCupertinoDatePicker(self, QDateTime(initial, QTime(0, 0)),
                                                        [self, onPicked = std::move(onPicked)](const QDateTime& d) {
                                                            if (self) onPicked(d.date());
                                                        });
                }});
    // Called here and not left to the base constructor, where the buildContent() override could
    // not be reached yet. refresh() uses the buttons made by buildContent(), so it has to come
    // second.
    build();
    refresh();
}

DateFilterPanel::~DateFilterPanel() = default;

FilterDatePeriodButton* DateFilterPanel::chip(Chip c) const {
    // A button's index in _chips is its chip's index in kChips. The 8 here and in the other loops
    // must match both arrays.
    for (int i = 0; i < 8; ++i)
        if (DateFilterPanelLogic::kChips[i] == c) return _chips[i];
    return nullptr;
}

QWidget* DateFilterPanel::buildContent() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("dateFilterContent"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const int side = halfListTilePadding();

    col->addWidget(new OptionGroup({.title = S::of().bill_time(), .topMargin = 0}));
    auto* chips = new QWidget;
    chips->setObjectName(QStringLiteral("dateFilterChips"));
    auto* wrap = new ZVWrapLayout(metrics::space::m, metrics::space::m, chips);
    wrap->setContentsMargins(side, 0, side, 0);
    for (int i = 0; i < 8; ++i) {
        const Chip c = DateFilterPanelLogic::kChips[i];
        // The handler captures c by value, since the loop variable is gone by the time of a tap.
        _chips[i] = new FilterDatePeriodButton(
            {.title = _logic->chipTitle(c), .onTap = [this, c] { _logic->onChipTapped(c); }});
        _chips[i]->setObjectName(QStringLiteral("dateChip%1").arg(i));
        wrap->addWidget(_chips[i]);
    }
    col->addWidget(chips);

    col->addWidget(new OptionGroup({.title = S::of().date_title_custom()}));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(side, 0, side, metrics::space::m);
    row->setSpacing(metrics::space::xs);
    _start = new FilterDatePeriodButton(
        {.title = _logic->startLabel(), .onTap = [this] { _logic->onStartTapped(); }, .hintWhenUnselected = true});
    _start->setObjectName(QStringLiteral("dateStart"));
    _end = new FilterDatePeriodButton(
        {.title = _logic->endLabel(), .onTap = [this] { _logic->onEndTapped(); }, .hintWhenUnselected = true});
    _end->setObjectName(QStringLiteral("dateEnd"));
    _confirm =
        new FilterDatePeriodButton({.title = S::of().common_confirm(), .onTap = [this] { _logic->onConfirm(); }});
    _confirm->setLook({.radius = metrics::radius::m, .filled = true});
    _confirm->setObjectName(QStringLiteral("dateConfirm"));
    row->addWidget(_start);
    row->addWidget(themedLabel(QStringLiteral(" ~ "), textformat::body, false));
    row->addWidget(_end);
    // The stretch takes the spare width and so keeps Confirm at the far end of the row.
    row->addStretch(1);
    row->addWidget(_confirm);
    col->addLayout(row);
    return box;
}

void DateFilterPanel::refresh() {
    for (int i = 0; i < 8; ++i) {
        const Chip c = DateFilterPanelLogic::kChips[i];
        // Titles are set again as well as selection, because the year and month chips show the
        // picked period while selected and a general text otherwise.
        _chips[i]->setTitle(_logic->chipTitle(c));
        _chips[i]->setSelected(_logic->isSelected(c));
    }
    _start->setTitle(_logic->startLabel());
    _start->setSelected(_logic->startSelected());
    _end->setTitle(_logic->endLabel());
    _end->setSelected(_logic->endSelected());
    // Confirm is shown only while both ends of a custom range are set, so tapping a chip hides it
    // again.
    _confirm->setVisible(_logic->canConfirm());
}
