/*
 * Holds the one AssetDoors object, built on the first call.
 */
#include "ui/asset/asset_doors.h"

AssetDoors& assetDoors() {
    static AssetDoors doors;
    return doors;
}
