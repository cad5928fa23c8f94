/*
 * Holds the choices behind the repeat picker and turns them into a rule. After construction,
 * changes pass through updateValues, which works on the list of the current _type, so the kind has
 * to be set before its values are touched. The lists of the other kinds wait in _values, and
 * confirm reads only the current one, sorting a copy.
 */
#include "ui/cycle/repeattask/widget/repeat_picker_logic.h"

#include "bean/bill_extra.h"
#include "generated/composed_texts.h"
#include "generated/s.h"

#include <QtCore/QSet>
#include <algorithm>

namespace repeat_picker_logic_impl {

int pickerNumber(const QString& v) { return int(BillExtra::parseAsInt(Json(v.toStdString()))); }

QString pickerLimitToast() { return ComposedTexts::repeatMaxDates(QString::number(RepeatPickerLogic::kMaxDays)); }

// "3-15" becomes {3, 15}, and such pairs compare by month first and then by day. value(1) yields
// an empty string when there is no dash.
std::pair<int, int> pickerMonthDay(const QString& v) {
    const QStringList parts = v.split(QLatin1Char('-'));
    return {pickerNumber(parts.value(0)), pickerNumber(parts.value(1))};
}

} // namespace repeat_picker_logic_impl

using namespace repeat_picker_logic_impl;

QStringList RepeatPickerLogic::kinds() {
    return {QStringLiteral("day"), QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("year"),
            QStringLiteral("bystep")};
}

RepeatPickerLogic::RepeatPickerLogic(const std::optional<RepeatConfig>& rule) {
    // Without a rule, or with a type not in kinds(), the picker starts on "month". The values of
    // an unknown type are dropped, because the next test then finds the types unequal.
    _type = rule && kinds().contains(rule->type) ? rule->type : QStringLiteral("month");
    if (rule && rule->type == _type && !rule->value.isEmpty()) {
        _values.insert(_type, rule->value);
        _hasList.insert(_type);
    }
    // The type is set already; the call is there for the default step that an interval without a
    // value receives.
    setType(_type);
}

void RepeatPickerLogic::setType(const QString& kind) {
    if (!kinds().contains(kind)) return;
    _type = kind;
    // setStep writes to the list of _type, so _type has to be assigned first.
    if (kind == QLatin1String("bystep") && values().isEmpty()) setStep(kDefaultStep);
}

void RepeatPickerLogic::updateValues(const QString& value, bool selected, bool singleValue) {
    QStringList& list = _values[_type];
    _hasList.insert(_type);
    if (!selected) {
        list.removeAll(value);
    } else if (singleValue) {
        list = {value};
    } else {
        list.append(value);
    }
}

std::optional<QString> RepeatPickerLogic::tapWeekday(int day) {
    const QString v = QString::number(day);
    updateValues(v, !isChosen(v));
    return std::nullopt;
}

std::optional<QString> RepeatPickerLogic::tapMonthDay(int day) {
    const QString v = QString::number(day);
    const bool select = !isChosen(v);
    // The limit stops additions only: with ten days chosen, a tap on one of them still removes it.
    if (select && values().size() >= kMaxDays) return pickerLimitToast();
    updateValues(v, select);
    return std::nullopt;
}

std::optional<QString> RepeatPickerLogic::addYearDay() {
    const QString v = QString::number(yearMonth) + QLatin1Char('-') + QString::number(yearDay);
    // Tested before the limit, so adding a date that is already among ten brings no toast.
    if (isChosen(v)) return std::nullopt;
    if (values().size() >= kMaxDays) return pickerLimitToast();
    updateValues(v, true);
    return std::nullopt;
}

int RepeatPickerLogic::step() const {
    const QStringList v = values();
    // Brings a stored number into the wheel's range: 200 gives 150 and 0 gives 1.
    return v.isEmpty() ? kDefaultStep : std::clamp(pickerNumber(v.first()), 1, 150);
}

std::variant<QString, RepeatPickerLogic::Result> RepeatPickerLogic::confirm() const {
    QString kind = _type;
    QStringList list = values();
    if (kind != QLatin1String("day") && list.isEmpty()) return S::of().repeattask_repeat_error();
    // All seven weekdays amount to every day, so the kind changes to "day"; six or fewer stay a
    // week rule.
    if (kind == QLatin1String("week") && list.size() > 6) return Result{QStringLiteral("day"), std::nullopt};
    if (kind == QLatin1String("week") || kind == QLatin1String("month")) {
        // The values are texts and are compared as numbers, since as text "10" would come before
        // "9".
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return pickerNumber(a) < pickerNumber(b); });
    } else if (kind == QLatin1String("year")) {
        std::sort(list.begin(), list.end(),
                  [](const QString& a, const QString& b) { return pickerMonthDay(a) < pickerMonthDay(b); });
    }
    if (kind == QLatin1String("day"))
        return Result{kind, _hasList.contains(kind) && !list.isEmpty() ? std::optional(list) : std::nullopt};
    return Result{kind, list};
}
