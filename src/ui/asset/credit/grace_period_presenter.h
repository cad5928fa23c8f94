#pragma once

#include "database/grace_period_dao.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

// The grace periods of the user's cards: the entry under the credit header and the list page.
namespace grace_period {

// The cards with a statement day and a due date, longest grace period first; none while the
// display is switched off.
std::optional<QList<GracePeriod>> load(bool switchOn);
// The card to use today: the first one not left out; none when every card is left out.
std::optional<GracePeriod> todaysBest(const QList<GracePeriod>& list);
// The entry's figure: "<days> days", or "--" when every card is left out.
QString entryDays(const QList<GracePeriod>& list);
// "Statement 05 Repayment 25": the due day of a days-after rule counted from this month's
// statement day.
QString stateDate(const CreditInfo& info, const QDate& today);
// The cards left out become exactly the listed ones switched off; cards not listed lose theirs.
// One transaction; sends "grace_period.refresh".
void saveExclusions(const QList<GracePeriod>& list);
// Switches the display off: stored at once, the server told in the background.
void switchOff(const QString& uid);

} // namespace grace_period
