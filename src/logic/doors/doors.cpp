/*
 * Holds the shared door objects and lists their slots under qualified names. Each accessor returns
 * a mutable reference to one object, so a slot filled through it is seen by every later caller.
 * The walk reads the current state on each call and passes it to the callback, door by door.
 */
#include "logic/doors/doors.h"

#include "logic/doors/asset_doors.h"
#include "logic/doors/bill_doors.h"
#include "logic/doors/bill_entry_parts.h"
#include "logic/doors/bill_sheet_doors.h"
#include "logic/doors/book_doors.h"
#include "logic/doors/budget_openers.h"
#include "logic/doors/feedback_doors.h"
#include "logic/doors/home_parts.h"
#include "logic/doors/home_routes.h"
#include "logic/doors/picker_doors.h"
#include "logic/doors/settings_doors.h"
#include "logic/doors/stat_doors.h"
#include "logic/doors/stat_parts.h"

#include <QtCore/QLatin1String>

namespace doors_impl {

// The one object of a door for the run.
template <class Door>
Door& one() {
    // Each door type gets its own static, created on first use with its slots empty. Two accessors
    // asking for the same type would share one object.
    static Door door;
    return door;
}

// Works for any type whose forEachSlot passes a plain C string and a bool.
template <class Door>
void walk(const char* door, const Door& d, const std::function<void(const QString&, bool)>& fn) {
    d.forEachSlot([&](const char* name, bool filled) {
        // The door "BillDoors" and the slot "bxManage" give "BillDoors.bxManage".
        fn(QLatin1String(door) + QLatin1Char('.') + QLatin1String(name), filled);
    });
}

// The counterpart for namespaces, which have no object to pass: it takes their free forEachSlot as
// a function pointer, and the slot names arrive as QString.
void walkNamed(const char* door, void (*each)(const std::function<void(const QString&, bool)>&),
               const std::function<void(const QString&, bool)>& fn) {
    each([&](const QString& name, bool filled) { fn(QLatin1String(door) + QLatin1Char('.') + name, filled); });
}

} // namespace doors_impl

using doors_impl::one;

AssetDoors& assetDoors() { return one<AssetDoors>(); }
BillDoors& billDoors() { return one<BillDoors>(); }
BillEntryParts& BillEntryParts::instance() { return one<BillEntryParts>(); }
BillSheetDoors& billSheetDoors() { return one<BillSheetDoors>(); }
BookDoors& bookDoors() { return one<BookDoors>(); }
FeedbackDoors& feedbackDoors() { return one<FeedbackDoors>(); }
HomeParts& homeParts() { return one<HomeParts>(); }
PickerDoors& pickerDoors() { return one<PickerDoors>(); }
SettingsDoors& settingsDoors() { return one<SettingsDoors>(); }
StatDoors& statDoors() { return one<StatDoors>(); }
StatParts& statParts() { return one<StatParts>(); }

namespace doors {

// A door left out here still works but goes unreported.
void forEachSlot(const std::function<void(const QString& name, bool filled)>& fn) {
    using doors_impl::walk;
    using doors_impl::walkNamed;
    walk("AssetDoors", assetDoors(), fn);
    walk("BillDoors", billDoors(), fn);
    walk("BillEntryParts", BillEntryParts::instance(), fn);
    walk("BillSheetDoors", billSheetDoors(), fn);
    walk("BookDoors", bookDoors(), fn);
    walk("FeedbackDoors", feedbackDoors(), fn);
    walk("HomeParts", homeParts(), fn);
    walk("PickerDoors", pickerDoors(), fn);
    walk("SettingsDoors", settingsDoors(), fn);
    walk("StatDoors", statDoors(), fn);
    walk("StatParts", statParts(), fn);
    walkNamed("home_routes", &home_routes::forEachSlot, fn);
    walkNamed("budget_openers", &budget_openers::forEachSlot, fn);
}

} // namespace doors
