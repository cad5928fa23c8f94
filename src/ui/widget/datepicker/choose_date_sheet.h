#pragma once

#include "ui/base/base_state.h"

#include <QtWidgets/QWidget>
#include <functional>

class QAbstractButton;

// The days 1 to maxDay in seven columns, each a circle with its number; the highlighted day is
// filled in the accent. A tap (or Enter, Space) on a day reports it.
class DayGridWidget : public QWidget {
    Q_OBJECT
public:
    DayGridWidget(int maxDay, int highlighted, std::function<void(int day)> onTap, QWidget* parent = nullptr);
    QAbstractButton* dayButton(int day) const;
    int highlighted() const { return _highlighted; }

private:
    int _highlighted;
    QList<QAbstractButton*> _days;
};

// A day-of-month sheet: the days 1 to maxDay in a grid of seven columns, the shown day marked;
// a tap reports the day (the caller closes the sheet).
class ChooseDateSheet : public BasePage {
    Q_OBJECT
public:
    struct Options {
        QString title;
        int selected = 1;
        int maxDay = 28;
        std::function<void(int day, QWidget* sheet)> onSelect;
    };
    explicit ChooseDateSheet(Options o, QWidget* parent = nullptr);
    QAbstractButton* dayButton(int day) const;

private:
    Options _o;
    DayGridWidget* _grid;
};
