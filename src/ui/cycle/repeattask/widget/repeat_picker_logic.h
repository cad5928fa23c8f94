#pragma once

#include "bean/repeat_task.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <optional>
#include <variant>

// The state of the repeat rule picker: the current kind, each kind's chosen values (kept while
// the sheet is open), the two wheels of a year day, and the checks and order of Confirm.
class RepeatPickerLogic {
public:
    static constexpr int kMaxDays = 10;     // of a month or of a year
    static constexpr int kDefaultStep = 15; // days
    static QStringList kinds();             // "day", "week", "month", "year", "bystep"

    explicit RepeatPickerLogic(const std::optional<RepeatConfig>& rule);

    const QString& type() const { return _type; }
    // Makes the kind current; an interval without a value takes 15 days.
    void setType(const QString& kind);
    // The current kind's values (empty when it has none).
    QStringList values() const { return _values.value(_type); }
    bool isChosen(const QString& value) const { return values().contains(value); }

    // Removes the value, or appends it (the whole list with singleValue).
    void updateValues(const QString& value, bool selected, bool singleValue = false);

    // Chip taps; a refusal is the toast to show.
    std::optional<QString> tapWeekday(int day);  // 1 Monday .. 7 Sunday
    std::optional<QString> tapMonthDay(int day); // 1..31, 32 the last day
    // "+ Add" of the year: the wheels' month and day.
    std::optional<QString> addYearDay();
    void removeYearDay(const QString& value) { updateValues(value, false); }
    int yearMonth = 1;
    int yearDay = 1;
    void setStep(int days) { updateValues(QString::number(days), true, true); }
    int step() const;

    struct Result {
        QString kind;
        std::optional<QStringList> values;
        bool operator==(const Result&) const = default;
    };
    // The rule to hand back, or the toast when the kind has no value.
    std::variant<QString, Result> confirm() const;

private:
    QString _type;
    QHash<QString, QStringList> _values;
    QSet<QString> _hasList;
};
