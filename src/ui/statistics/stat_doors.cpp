/*
 * Hands out one shared StatDoors, created on the first call.
 */
#include "ui/statistics/stat_doors.h"

StatDoors& statDoors() {
    static StatDoors doors;
    return doors;
}
