#pragma once

#include <QtCore/QDate>

class DateFilter;

// Rules of the yearly report card.
namespace year_card_logic {

// The year whose report is offered for this period on `today`, or -1: a whole past year through
// January of the next, the running year from December 25.
int shareVisibleYear(const DateFilter& period, const QDate& today);

} // namespace year_card_logic
