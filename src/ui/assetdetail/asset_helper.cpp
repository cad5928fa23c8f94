#include "ui/assetdetail/asset_helper.h"
