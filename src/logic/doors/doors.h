#pragma once

#include <QtCore/QString>
#include <functional>

// Every slot of the doors, routes and openers that the wiring point fills, by name
// ("BillDoors.bxManage", "home_routes.page:stats", "budget_openers.flaggedBills"), with whether
// it is filled now. A new door joins the walk in doors.cpp.
namespace doors {
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn);
} // namespace doors
