/*
 * Returns the one PickerDoors, built on first use and shared by its callers.
 */
#include "ui/logic/doors/picker_doors.h"

PickerDoors& pickerDoors() {
    static PickerDoors doors;
    return doors;
}
