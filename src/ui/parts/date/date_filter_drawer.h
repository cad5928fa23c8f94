#pragma once

#include "ui/parts/date/date_filter_drawer_logic.h"

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

class QLabel;
class ZVAppBar;
class ZVChip;

// The side drawer in which a page sets its period: this year, last year, both, all time, or a
// range from a start month to an end month. Every change reaches the callback at once; the
// drawer stays open. Opened by the net-worth trend page as its end drawer.
class DateFilterDrawer : public QWidget {
    Q_OBJECT
public:
    using Chip = DateFilterDrawerLogic::Chip;

    DateFilterDrawer(const DateFilter& initial, std::function<void(const DateFilter&)> onChange,
                     QWidget* parent = nullptr);
    ~DateFilterDrawer() override;

    // Opens a drawer at the trailing edge of the context's window; gives its route id (0 when the
    // window has no navigator).
    static int open(const QWidget* context, const DateFilter& initial, std::function<void(const DateFilter&)> onChange);

    ZVAppBar* appBar() const { return _bar; }
    ZVChip* chip(Chip c) const;
    ZVChip* startChip() const { return _startChip; }
    ZVChip* endChip() const { return _endChip; }
    ZVChip* confirmChip() const { return _confirm; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    std::unique_ptr<DateFilterDrawerLogic> _logic;
    ZVAppBar* _bar = nullptr;
    ZVChip* _chips[4] = {};
    ZVChip* _startChip = nullptr;
    ZVChip* _endChip = nullptr;
    ZVChip* _confirm = nullptr;
};
