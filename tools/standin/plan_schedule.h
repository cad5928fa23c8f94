#pragma once

#include "standin_server.h"

#include <optional>
#include <string>
#include <vector>

namespace standin {

class Store;

// The installment schedule as the server runs it: the periods of a plan, the bills of the periods
// whose date has come, the plan's count and remaining amounts after them.
struct InstallmentPeriod {
    long long time = 0; // seconds: the first at the start's moment, later ones at local midnight
    long long principalCents = 0;
    long long feeCents = 0;
};
std::vector<InstallmentPeriod> installmentPeriods(const Json& plan);

// Why a new plan is refused (empty: accepted).
std::string installmentRefusal(Store& store, const std::string& owner, const Json& plan);

// Stores a new plan of the owner and makes its due bills; returns the plan and fills `bills`.
Json createInstallment(Store& store, const std::string& owner, Json plan, Json& bills);

// A stored plan as the calls answer it (without the server's own bookkeeping).
Json installmentOut(Json plan);

// Makes the bills of every running plan of the owner whose next period has come by the server's
// clock. Returns the bills made.
Json runDueInstallments(Store& store, const std::string& owner);

// The early repayment of a running plan: a spend of the remaining principal on the plan's card
// and a repayment from the paying account; the plan ends. Fills `bills`; returns the plan.
Json prepayInstallment(Store& store, const std::string& owner, Json plan, const Json& values, Json& bills);

// The schedule clock: the server's clock moved on by the calendar days a tester advanced it
// (POST /schedule/advance). Plans and tasks run by it; signatures and record times never see it.
long long scheduleNowSeconds(Store& store);
// Moves the schedule clock on by days (1 to 3660) and runs every user's due schedules; returns
// the new schedule time in seconds, or none for a day count out of range.
std::optional<long long> advanceSchedule(Store& store, int days);
// The raw route POST /schedule/advance?days=N.
void registerScheduleRoutes(StandinServer& server);

// Moves an account of the owner by delta; false when the account is not theirs.
bool moveAccount(Store& store, const std::string& owner, long long assetId, double delta);
// Whether the user may put bills in this category (their own tree or a book they use).
bool categoryUsable(Store& store, const std::string& uid, long long id);

} // namespace standin
