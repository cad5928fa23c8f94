#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QDate>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class MonthSwitchArrowButton;
class QAbstractButton;

// The period bar: a previous arrow, the period title that opens the month picker, and a next
// arrow (arrows only for a month or a whole year). Holds no period of its own: the owner shows a
// new one with setFilter() after onChange.
class DateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        DateFilter filter;
        std::function<void(const DateFilter&)> onChange;
        bool expand = false;
        std::optional<QDate> maxDate;
        std::function<bool(bool previous)> beforeSwitch;
        std::function<std::optional<QString>(const DateFilter&)> titleBuilder;
    };
    explicit DateFilterPickWidget(Options o, QWidget* parent = nullptr);

    void setFilter(const DateFilter& filter);
    const DateFilter& filter() const { return _o.filter; }
    QString title() const;
    bool _supportQuickSwitch() const { return _o.filter.year >= 1; }
    // Steps the period: true for the previous one.
    void _onAdd(bool previous);
    void _chooseMonth();
    // The period one step away, or none where stepping stops.
    static std::optional<DateFilter> stepped(const DateFilter& f, bool previous, const std::optional<QDate>& maxDate);

    QAbstractButton* titleButton() const { return _title; }

private:
    void refresh();
    Options _o;
    MonthSwitchArrowButton* _prev = nullptr;
    MonthSwitchArrowButton* _next = nullptr;
    QAbstractButton* _title = nullptr;
};
