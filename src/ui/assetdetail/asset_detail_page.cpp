#include "ui/assetdetail/asset_detail_page.h"
