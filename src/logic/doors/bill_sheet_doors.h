#pragma once

#include <functional>

class Bill;
class QWidget;

// The bill's detail sheet for screens outside the bill area that show a bill; empty until the
// bill screens are installed.
struct BillSheetDoors {
    // withBindBills: the linked-bill sections; editable: the action chips.
    std::function<void(const QWidget* context, const Bill& bill, bool withBindBills, bool editable)> preview;

    // Each member by name, with whether it is filled (the doors test walks them all).
    template <class F>
    void forEachSlot(F&& f) const {
        f("preview", bool(preview));
    }
};
BillSheetDoors& billSheetDoors();
