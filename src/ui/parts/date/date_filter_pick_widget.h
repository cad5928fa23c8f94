#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtCore/QDate>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class MonthSwitchArrowButton;

// The title button of a period bar: the period's title with a down arrow and, for a month of a
// book whose months start on a day of their own, the month's span as a second line.
class DateFilterCenterWidget : public PressableWidget {
    Q_OBJECT
public:
    explicit DateFilterCenterWidget(QWidget* parent = nullptr);
    void setLines(const QString& title, const QString& second);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _title;
    QString _second;
};

// The period bar: the previous arrow, the title that opens the month picker, the next arrow.
// The owner holds the period; a step or a pick reports the new one, shown with setDateFilter.
class DateFilterPickWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        DateFilter filter;
        std::optional<BookConfig> bookConfig; // for the custom-month second line
        std::function<void(const DateFilter&)> onChange;
        bool expand = true;
        std::optional<QDate> maxDate;
        // Given true for the previous arrow, false for the next; a step runs only on true.
        std::function<bool(bool previous)> beforeSwitch;
        std::function<std::optional<QString>(const DateFilter&)> titleBuilder;
    };
    explicit DateFilterPickWidget(Options o, QWidget* parent = nullptr);

    void setDateFilter(const DateFilter& filter);
    void setBookConfig(const std::optional<BookConfig>& config);
    const DateFilter& dateFilter() const { return _o.filter; }
    // Steps as the arrows do; false when nothing changed.
    bool step(bool previous);
    void chooseMonth();

    MonthSwitchArrowButton* previousArrow() const { return _prev; }
    MonthSwitchArrowButton* nextArrow() const { return _next; }

private:
    void refresh();
    Options _o;
    MonthSwitchArrowButton* _prev = nullptr;
    MonthSwitchArrowButton* _next = nullptr;
    DateFilterCenterWidget* _center = nullptr;
};
