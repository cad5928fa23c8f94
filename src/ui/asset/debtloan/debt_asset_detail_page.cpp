#include "ui/asset/debtloan/debt_asset_detail_page.h"
