#pragma once

#include "ui/base/base_state.h"

#include <QtWidgets/QWidget>
#include <functional>

class QAbstractButton;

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
    int selected() const { return _o.selected; }

private:
    Options _o;
    QList<QAbstractButton*> _days;
};
