/*
 * Builds the sheet in which a repeat rule is put together. The constructor lays out the fixed
 * parts and buildContent fills the area below them anew for the current kind. Taps and wheel moves
 * write straight into _logic, and markDays or buildYearChosen then redraws from it, so the widgets
 * hold no choice of their own. The pointers to the widgets of one kind are good only until the
 * next buildContent, which resets them. onConfirm asks _logic for a result and either shows its
 * refusal or passes the result on and closes the sheet.
 */
#include "ui/cycle/repeattask/widget/repeat_picker.h"

#include "generated/s.h"
#include "ui/base/clear_layout.h"
#include "ui/base/navigator.h"
#include "ui/theme/metrics.h"
#include "ui/theme/text_format.h"
#include "ui/widget/button/zv_button_common.h"
#include "ui/widget/page_parts.h"
#include "ui/widget/sheet/sheet_parts.h"
#include "ui/widget/sheet/sheets.h"
#include "ui/widget/text/themed_label.h"
#include "ui/widget/timepicker/number_wheel.h"
#include "ui/widget/wrap_layout.h"
#include "ui/widget/zv_chip.h"
#include "utils/ui_hooks.h"

#include <QtCore/QPointer>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace repeat_picker_impl {

// The weekday chips carry these texts in every language.
constexpr const char* kPickerWeekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
constexpr int kPickerMonthColumns = 7;
constexpr int kPickerYearColumns = 4;
constexpr int kPickerWheelRow = 30;
// One past the longest month: 32 stands for the last day of a month of whatever length, and is
// stored as "32" beside the ordinary days.
constexpr int kPickerLastDay = 32;

// Only four kinds are tested; whatever else comes in gets the interval's hint, so "bystep" needs
// no test of its own. pickerKindText falls back in the same way.
QString pickerHintOf(const QString& kind) {
    const S& s = S::of();
    if (kind == QLatin1String("day")) return s.repeattask_repeat_day_hint();
    if (kind == QLatin1String("week")) return s.repeattask_repeat_week_hint();
    if (kind == QLatin1String("month")) return s.repeattask_repeat_month_hint();
    if (kind == QLatin1String("year")) return s.repeattask_repeat_year_hint();
    return s.repeattask_repeat_bystep_hint();
}

QString pickerKindText(const QString& kind) {
    const S& s = S::of();
    if (kind == QLatin1String("day")) return s.repeattask_repeat_day();
    if (kind == QLatin1String("week")) return s.repeattask_repeat_week();
    if (kind == QLatin1String("month")) return s.repeattask_repeat_month();
    if (kind == QLatin1String("year")) return s.repeattask_repeat_year();
    return s.repeattask_repeat_bystep();
}

// The month, day and interval wheels share this look and differ in range, start value and width.
// The wheel is made without a parent and gets one when the caller adds it to a layout.
NumberWheel* pickerWheel(int min, int max, int value, int width) {
    return new NumberWheel({.min = min,
                            .max = max,
                            .value = value,
                            .label = [](int v) { return QString::number(v); },
                            .fontSize = 16,
                            .rowHeight = kPickerWheelRow,
                            .visibleRows = 4,
                            .itemWidth = width});
}

} // namespace repeat_picker_impl

using namespace repeat_picker_impl;

// The rule is read only through _logic, and the widgets are drawn from there. buildContent has to
// come last, since it writes to _kinds, _hint, _content and _note, which must all exist by then.
RepeatTaskRepeatPicker::RepeatTaskRepeatPicker(const std::optional<RepeatConfig>& rule, OnConfirm onConfirm,
                                               QWidget* parent)
    : QWidget(parent), _logic(rule), _onConfirm(std::move(onConfirm)) {
    setObjectName(QStringLiteral("repeatTaskRepeatPicker"));
    const S& s = S::of();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* title = new SheetTitleWidget({.title = s.repeattask_repeat(),
                                        .actions = {ActionItem{.text = s.common_confirm(),
                                                               .onPressed = [this] { this->onConfirm(); },
                                                               .semanticLabel = s.common_confirm()}}});
    _confirm = title->actionRow();
    outer->addWidget(title);
    // The choices scroll when the sheet is short.
    QVBoxLayout* col = page_parts::primaryScrollColumn(
        outer, QMargins(metrics::space::l, metrics::space::m, metrics::space::l, metrics::space::l));
    col->setSpacing(metrics::space::m);
    // On the sheet's own face, not the page canvas a scroll area gives its content.
    if (QWidget* body = col->parentWidget()) {
        // body is the widget inside the scroll area, whose direct parent is the viewport. The
        // scroll area itself is therefore two parents up, and the cast below gives null, leaving
        // the size policy alone, if the nesting is different.
        body->setAutoFillBackground(false);
        // As tall as the choices while the window allows.
        if (auto* scroll =
                qobject_cast<QScrollArea*>(body->parentWidget() ? body->parentWidget()->parentWidget() : nullptr))
            scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    }

    auto* kinds = new QWidget;
    auto* kindRow = new ZVWrapLayout(metrics::space::s, metrics::space::s, kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    // Chip i must belong to kinds()[i], because buildContent finds the chip to highlight by that
    // index alone.
    for (const QString& kind : RepeatPickerLogic::kinds()) {
        auto* chip = new ZVChip(pickerKindText(kind));
        chip->setObjectName(QStringLiteral("repeatKind_") + kind);
        chip->setAccessibleName(pickerKindText(kind));
        // kind is captured by copy, as the reference ends with the loop's temporary list while the
        // chip lives on.
        connect(chip, &QAbstractButton::clicked, this, [this, kind] { chooseKind(kind); });
        kindRow->addWidget(chip);
        _kinds << chip;
    }
    col->addWidget(kinds);
    _hint = themedLabel(QString(), textformat::caption);
    col->addWidget(_hint);
    auto* content = new QWidget;
    _content = new QVBoxLayout(content);
    _content->setContentsMargins(0, 0, 0, 0);
    _content->setSpacing(metrics::space::m);
    col->addWidget(content);
    _note = themedLabel(s.repeattask_repeat_month_hint2(), textformat::caption);
    col->addWidget(_note);
    col->addStretch(1);
    buildContent();
}

int RepeatTaskRepeatPicker::open(const QWidget* context, const std::optional<RepeatConfig>& rule, OnConfirm onConfirm) {
    // The lambda holds its own copies of the rule and the callback, so it does not depend on the
    // caller's variables when the sheet gets built.
    return openSheet(context, [rule, onConfirm] { return new RepeatTaskRepeatPicker(rule, onConfirm); });
}

void RepeatTaskRepeatPicker::chooseKind(const QString& kind) {
    // A second tap on the kind shown changes nothing and spares its widgets a rebuild.
    if (kind == _logic.type()) return;
    _logic.setType(kind);
    buildContent();
}

// Redraws all that depends on the kind, for the constructor and for chooseKind. The values of the
// other kinds stay in _logic, so switching from week to month and back shows the same weekdays
// marked.
void RepeatTaskRepeatPicker::buildContent() {
    const QString kind = _logic.type();
    // The current kind's chip in the accent colour, its label white.
    for (int i = 0; i < _kinds.size(); ++i) {
        const bool current = RepeatPickerLogic::kinds()[i] == kind;
        _kinds[i]->setLook(current ? ZVChip::Look{.filled = true} : ZVChip::Look{});
        _kinds[i]->setMarked(current);
    }
    _hint->setText(pickerHintOf(kind));
    _note->setVisible(kind == QLatin1String("month"));
    kit::clearLayout(_content);
    // The layout has just been emptied, so these lists and pointers must not lead to the former
    // widgets any more. The accessors for chips and wheels then give empty lists or null until the
    // branch of the new kind fills them.
    _days.clear();
    _yearChosen.clear();
    _yearGridBox = nullptr;
    _yearGrid = nullptr;
    _monthWheel = _dayWheel = _stepWheel = nullptr;
    _addYear = nullptr;
    // For the add button, whose callback is a plain function and not a connection with this as its
    // context. It has to find out by itself whether the picker still exists.
    QPointer<RepeatTaskRepeatPicker> self(this);

    if (kind == QLatin1String("day")) {
        // A day rule offers nothing to choose, so a disabled chip with a blank label fills the
        // place of the choices.
        auto* blank = new ZVChip(QStringLiteral(" "));
        blank->setEnabled(false);
        _content->addWidget(blank, 0, Qt::AlignLeft);
    } else if (kind == QLatin1String("week")) {
        auto* box = new QWidget;
        auto* row = new ZVWrapLayout(metrics::space::s, metrics::space::s, box);
        row->setContentsMargins(0, 0, 0, 0);
        // Days count from 1 and the table from 0: d = 3 reads kPickerWeekdays[2], which is 周三. The
        // chip lands at _days[2], the place where markDays looks for value 3.
        for (int d = 1; d <= 7; ++d) {
            auto* chip = new ZVChip(QString::fromUtf8(kPickerWeekdays[d - 1]));
            chip->setAccessibleName(QString::fromUtf8(kPickerWeekdays[d - 1]));
            connect(chip, &QAbstractButton::clicked, this, [this, d] {
                // tapWeekday knows no limit and returns no refusal, so its result can be dropped
                // here, unlike that of a month day.
                _logic.tapWeekday(d);
                markDays();
            });
            row->addWidget(chip);
            _days << chip;
        }
        _content->addWidget(box);
    } else if (kind == QLatin1String("month")) {
        auto* box = new QWidget;
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(metrics::space::xs);
        for (int d = 1; d <= kPickerLastDay; ++d) {
            const QString label = d == kPickerLastDay ? S::of().last_date_of_month() : QString::number(d);
            auto* chip = new ZVChip(label, ZVChip::Look{.radius = metrics::radius::s, .hPadding = metrics::space::xs});
            chip->setAccessibleName(label);
            connect(chip, &QAbstractButton::clicked, this, [this, d] {
                // A refused tap leaves the values as they were. markDays runs in that case too, so
                // the marks follow _logic whatever happened.
                if (auto refusal = _logic.tapMonthDay(d)) functions::toast(*refusal);
                markDays();
            });
            // Seven days to a row, counted from 0: day 31 sits in row 4, column 2, and the
            // last-day chip in row 4, column 3. It spans three columns to make room for its longer
            // label.
            if (d == kPickerLastDay)
                grid->addWidget(chip, (d - 1) / kPickerMonthColumns, (d - 1) % kPickerMonthColumns, 1, 3);
            else
                grid->addWidget(chip, (d - 1) / kPickerMonthColumns, (d - 1) % kPickerMonthColumns);
            _days << chip;
        }
        _content->addWidget(box);
    } else if (kind == QLatin1String("year")) {
        // The box and its grid are kept as members so that buildYearChosen can refill the dates
        // alone and leave the wheels as they stand.
        _yearGridBox = new QWidget;
        _yearGrid = new QGridLayout(_yearGridBox);
        _yearGrid->setContentsMargins(0, 0, 0, 0);
        _yearGrid->setSpacing(metrics::space::m);
        _content->addWidget(_yearGridBox);
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics::space::s);
        // The position of both wheels lives in _logic and not in the widgets, so it survives a
        // change to another kind and back. The handlers below write each move there at once, where
        // addYearDay picks it up.
        _monthWheel = pickerWheel(1, 12, _logic.yearMonth, 48);
        _monthWheel->setAccessibleName(S::of().repeattask_repeat_year());
        connect(_monthWheel, &NumberWheel::valueChanged, this, [this](int v) { _logic.yearMonth = v; });
        row->addWidget(_monthWheel);
        row->addWidget(themedLabel(S::of().repeat_task_value_format_month(), textformat::body, false));
        _dayWheel = pickerWheel(1, 31, _logic.yearDay, 48);
        _dayWheel->setAccessibleName(S::of().repeattask_repeat_year());
        connect(_dayWheel, &NumberWheel::valueChanged, this, [this](int v) { _logic.yearDay = v; });
        row->addWidget(_dayWheel);
        row->addWidget(themedLabel(S::of().repeat_task_value_format_day(), textformat::body, false));
        auto* add = new ZVButtonCommon({.text = S::of().common_add_with_plus(), .onPressed = [self] {
                                            if (!self) return;
                                            // A date that is already chosen brings neither a
                                            // refusal nor a change, and the rebuild then draws the
                                            // same chips again.
                                            if (auto refusal = self->_logic.addYearDay()) functions::toast(*refusal);
                                            self->buildYearChosen();
                                        }});
        add->setObjectName(QStringLiteral("repeatYearAdd"));
        _addYear = add;
        row->addWidget(add);
        row->addStretch(1);
        _content->addLayout(row);
        buildYearChosen();
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(metrics::space::m);
        row->addWidget(
            themedLabel(S::of().repeattask_repeat_bystep_prefix(), textformat::body.in(TextColor::Hint), false));
        // The range 1 to 150 repeats the clamp in RepeatPickerLogic::step(), which keeps the start
        // value on the wheel. Change the two together.
        _stepWheel = pickerWheel(1, 150, _logic.step(), 72);
        _stepWheel->setAccessibleName(S::of().repeattask_repeat_bystep());
        connect(_stepWheel, &NumberWheel::valueChanged, this, [this](int v) { _logic.setStep(v); });
        row->addWidget(_stepWheel);
        row->addWidget(themedLabel(S::of().register_day_suffix(), textformat::body.in(TextColor::Hint), false));
        row->addStretch(1);
        _content->addLayout(row);
    }
    // Only week and month fill _days; for the other kinds this loops over nothing.
    markDays();
}

// Both week and month number their chips from 1, so one rule serves both: chip i stands for value
// i + 1. Under month, _days[31] is marked when "32" is chosen.
void RepeatTaskRepeatPicker::markDays() {
    for (int i = 0; i < _days.size(); ++i)
        _days[i]->setMarked(_logic.isChosen(QString::number(i + 1)));
}

// Shows the chosen dates in the order in which _logic holds them, new ones at the end; sorting
// waits until confirm.
void RepeatTaskRepeatPicker::buildYearChosen() {
    // Without a grid another kind is on show. The queued call from a tapped chip can arrive here
    // after such a change.
    if (!_yearGrid) return;
    kit::clearLayout(_yearGrid);
    _yearChosen.clear();
    const QStringList values = _logic.values();
    // An empty box would still cost the layout its spacing, so it is hidden until there is a date.
    _yearGridBox->setVisible(!values.isEmpty());
    for (int i = 0; i < values.size(); ++i) {
        const QString v = values[i];
        auto* chip = new ZVChip(QStringLiteral("    ") + v + QStringLiteral("    "));
        chip->setMarked(true);
        chip->setAccessibleName(v);
        QPointer<RepeatTaskRepeatPicker> self(this);
        connect(chip, &QAbstractButton::clicked, this, [self, v] {
            if (!self) return;
            // The value goes at once and the chip a little later. A second tap in between finds
            // nothing to remove and does no harm to the list.
            self->_logic.removeYearDay(v);
            // The tapped chip is still on the stack: the grid is rebuilt after its event.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) self->buildYearChosen();
                },
                Qt::QueuedConnection);
        });
        // Four to a row: the sixth date, i = 5, goes to row 1, column 1.
        _yearGrid->addWidget(chip, i / kPickerYearColumns, i % kPickerYearColumns);
        _yearChosen << chip;
    }
}

void RepeatTaskRepeatPicker::onConfirm() {
    // The variant holds either a text, which is the refusal, or the rule. After a refusal the
    // sheet stays open with its choices unchanged.
    auto result = _logic.confirm();
    if (const QString* refusal = std::get_if<QString>(&result)) {
        functions::toast(*refusal);
        return;
    }
    // The kind handed over can differ from the chip on show: seven weekdays come back as "day"
    // without values.
    const RepeatPickerLogic::Result r = std::get<RepeatPickerLogic::Result>(result);
    if (_onConfirm) _onConfirm(r.kind, r.values);
    // Closing is the last step, as this widget may not outlast its route. The callback has already
    // received the rule by then.
    if (Navigator* nav = Navigator::of(this)) nav->closeRouteOf(this);
}
