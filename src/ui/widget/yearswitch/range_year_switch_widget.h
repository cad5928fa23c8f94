#pragma once

#include "ui/widget/yearswitch/range_year_switch_logic.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class QLabel;
class ZVBarIconButton;

// Five years with an arrow on either side, as narrow as its content; sits in an app bar. An arrow
// moves the window and reports it; an arrow at a bound is disabled.
class RangeYearSwitchWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void(std::pair<int, int>)> onChange; // (first year, last year)
        int minYear = -1;                                  // 0 or less: no bound
        int maxYear = -1;
        std::optional<QColor> color; // arrows and title; the app bar's foreground when none
    };
    explicit RangeYearSwitchWidget(Options o, QWidget* parent = nullptr);

    QString title() const;
    ZVBarIconButton* leftButton() const { return _left; }
    ZVBarIconButton* rightButton() const { return _right; }

private:
    void rebuild();
    QColor foreground(bool enabled) const;
    std::optional<QColor> _color;
    RangeYearSwitchLogic _logic;
    ZVBarIconButton* _left;
    ZVBarIconButton* _right;
    QLabel* _title;
};
