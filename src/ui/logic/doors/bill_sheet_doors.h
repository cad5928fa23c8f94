#pragma once

#include <functional>

class Bill;
class QWidget;

// The bill's detail sheet for screens outside the bill area that show a bill; empty until the
// bill screens are installed.
struct BillSheetDoors {
    // withBindBills: the linked-bill sections; editable: the action chips.
    std::function<void(const QWidget* context, const Bill& bill, bool withBindBills, bool editable)> preview;
};
BillSheetDoors& billSheetDoors();
