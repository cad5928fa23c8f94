#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>

class Bill;
class BookConfig;
class DateFilter;

// Rules of the home bill list that need no widget.
namespace main_bill_list_logic {

// The header rows above the bills.
enum HeadCode {
    kLoginHint = 17, // sign-in hint card
    kTopHeader = 18, // period header card
    kBudget = 19,    // budget card
    kBaoxiao = 20,   // reimbursement summary
    kEmpty = 21,     // empty state
    kWelcome = 22,   // welcome card of signed-out users
    kWeekly = 23,    // weekly card
    kSyncEntry = 24, // synchronisation entry
    kActivity = 25,  // announcement banner
};

// The header codes, in list order, for a list of rowCount rows (groups and bills).
QList<int> headerCodes(bool signedOut, int rowCount, double reimbursable);

// Whether a bill's time lies in the period as the book's configuration bounds it.
bool inPeriod(qint64 billTime, const DateFilter& filter, const BookConfig* config);

// Bill rows show their date only in a year period.
bool showDate(const DateFilter& filter);

} // namespace main_bill_list_logic
