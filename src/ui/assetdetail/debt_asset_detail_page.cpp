#include "ui/assetdetail/debt_asset_detail_page.h"
