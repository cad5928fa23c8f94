#include "ui/logic/doors/asset_doors.h"
#include "ui/logic/doors/bill_doors.h"
#include "ui/logic/doors/bill_entry_parts.h"
#include "ui/logic/doors/feedback_doors.h"
#include "ui/logic/doors/settings_doors.h"
#include "ui/logic/doors/stat_doors.h"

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

FeedbackDoors& feedbackDoors() {
    static FeedbackDoors doors;
    return doors;
}

SettingsDoors& settingsDoors() {
    static SettingsDoors doors;
    return doors;
}

StatDoors& statDoors() {
    static StatDoors doors;
    return doors;
}
