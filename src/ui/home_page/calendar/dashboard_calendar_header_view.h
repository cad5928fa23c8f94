#pragma once

#include <QtWidgets/QWidget>

class AppBarChoseMonthWidget;
class MonthSwitchArrowButton;

// The head of the desktop period cards: the previous arrow, the home period's chooser and the
// next arrow, all on the home period.
class DashBoardCalendarHeaderView : public QWidget {
    Q_OBJECT
public:
    explicit DashBoardCalendarHeaderView(QWidget* parent = nullptr);

    void _onLeft();
    void _onRight();

private:
    AppBarChoseMonthWidget* _chooser = nullptr;
};
