#pragma once

#include "logic/weekly/weekly_entry_provider.h"

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;
class ZVBarIconButton;
class ZVWeeklyChartWidget;

// The weekly card of the phone and tablet home list (row code 23): the title of its mode, the
// total line and the seven-day chart; no room for mode -1. Its three dots open the settings.
class WeeklyEntryWidget : public QWidget {
    Q_OBJECT
public:
    explicit WeeklyEntryWidget(QWidget* parent = nullptr);
    // Registers the card for the home list's weekly row. Called once by the wiring point.
    static void install();

    QString title() const;
    QString totalText() const;
    // The error line in the chart area; empty unless the load failed.
    QString errorText() const;
    ZVWeeklyChartWidget* chart() const { return _chart; }
    ZVBarIconButton* moreButton() const { return _more; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    // The chart's box at the ratio of the window's form.
    void placeChartBox();
    QVBoxLayout* _cardColumn = nullptr;
    QWidget* _inner = nullptr;
    double _ratio = 0;
    QWidget* _card = nullptr;
    QLabel* _title = nullptr;
    QLabel* _total = nullptr;
    QLabel* _error = nullptr;
    ZVBarIconButton* _more = nullptr;
    QVBoxLayout* _area = nullptr;
    QWidget* _chartBox = nullptr;
    ZVWeeklyChartWidget* _chart = nullptr;
};
