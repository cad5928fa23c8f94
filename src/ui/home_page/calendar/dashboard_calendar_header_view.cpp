/*
 * Lets the user move the home period by arrows or by a chooser. The arrows and the chooser all
 * write to homeTimeProvider, and its change signal brings the chooser up to date, so the provider
 * is the only place where the period is held between them.
 */
#include "ui/home_page/calendar/dashboard_calendar_header_view.h"

#include "logic/state/home_state_provider.h"
#include "ui/home_page/appbar/app_bar_chose_month_widget.h"
#include "ui/home_page/calendar/dashboard_calendar_logic.h"
#include "ui/widget/datepicker/month_switch_arrow_button.h"
#include "utils/clock.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QHBoxLayout>

namespace dashboard_calendar_header_view_impl {

QDate today() { return QDateTime::fromMSecsSinceEpoch(Clock::nowMs()).date(); }

} // namespace dashboard_calendar_header_view_impl

DashBoardCalendarHeaderView::DashBoardCalendarHeaderView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dashboardCalendarHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new MonthSwitchArrowButton({.left = true, .onTap = [this] { _onLeft(); }});
    left->setObjectName(QStringLiteral("calendarCardPrevious"));
    auto* right = new MonthSwitchArrowButton({.left = false, .onTap = [this] { _onRight(); }});
    right->setObjectName(QStringLiteral("calendarCardNext"));
    auto& period = home_providers::homeTimeProvider();
    // The chooser gets only the starting period here; the connection below passes on later
    // changes, including those made by the arrows or elsewhere.
    _chooser = new AppBarChoseMonthWidget(period.value(), [](const DateFilter&, const DateFilter& picked) {
        home_providers::homeTimeProvider().set(picked);
    });
    connect(&period, &StateNode::changed, _chooser,
            [this] { _chooser->setFilter(home_providers::homeTimeProvider().value()); });
    row->addWidget(left);
    row->addStretch(1);
    row->addWidget(_chooser);
    row->addStretch(1);
    row->addWidget(right);
}

void DashBoardCalendarHeaderView::_onLeft() {
    auto& period = home_providers::homeTimeProvider();
    // The new period is worked out from the provider's current value, so repeated presses add up.
    // Today's date is read at each press.
    period.set(dashboard_calendar::step(period.value(), -1, dashboard_calendar_header_view_impl::today()));
}

void DashBoardCalendarHeaderView::_onRight() {
    auto& period = home_providers::homeTimeProvider();
    period.set(dashboard_calendar::step(period.value(), +1, dashboard_calendar_header_view_impl::today()));
}
