#pragma once

#include "bean/filter/date_filter.h"

#include <QtCore/QString>

class BookConfig;

// The home period: the default of the current book's period rule and the chooser's title.
namespace home_period {

// The default period of a rule at `now`: the custom month that holds now ("mN"), the year ("y"),
// all time ("all"), else the calendar month (a quarter too).
DateFilter defaultPeriod(const BookConfig* config, const QDateTime& now);
// defaultPeriod of the current book at the clock's now.
DateFilter checkMonth();
// Puts the home period back to checkMonth(); its watchers hear it even when the value is equal.
void resetMonth();

// The chooser's title: "All", the locale's year and month, the year, else "--".
QString chooserTitle(const DateFilter& filter);

} // namespace home_period
