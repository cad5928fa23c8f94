/*
 * Holds one shared instance for each set of doors or parts, as a static inside its accessor. The
 * first call builds it and later calls return the same object, so what is installed through one
 * reference is seen by every caller. Building on first use also keeps the accessors independent of
 * the initialisation order of other source files.
 */
#include "ui/logic/doors/asset_doors.h"
#include "ui/logic/doors/bill_doors.h"
#include "ui/logic/doors/bill_entry_parts.h"
#include "ui/logic/doors/bill_sheet_doors.h"
#include "ui/logic/doors/book_doors.h"
#include "ui/logic/doors/feedback_doors.h"
#include "ui/logic/doors/home_parts.h"
#include "ui/logic/doors/settings_doors.h"
#include "ui/logic/doors/stat_doors.h"
#include "ui/logic/doors/stat_parts.h"

AssetDoors& assetDoors() {
    static AssetDoors doors;
    return doors;
}

BillDoors& billDoors() {
    static BillDoors doors;
    return doors;
}

BillEntryParts& BillEntryParts::instance() {
    static BillEntryParts parts;
    return parts;
}

// Its preview starts as an empty std::function; calling it in that state throws
// std::bad_function_call, so test it first.
BillSheetDoors& billSheetDoors() {
    static BillSheetDoors doors;
    return doors;
}

BookDoors& bookDoors() {
    static BookDoors doors;
    return doors;
}

FeedbackDoors& feedbackDoors() {
    static FeedbackDoors doors;
    return doors;
}

HomeParts& homeParts() {
    static HomeParts parts;
    return parts;
}

SettingsDoors& settingsDoors() {
    static SettingsDoors doors;
    return doors;
}

StatDoors& statDoors() {
    static StatDoors doors;
    return doors;
}

StatParts& statParts() {
    static StatParts parts;
    return parts;
}
