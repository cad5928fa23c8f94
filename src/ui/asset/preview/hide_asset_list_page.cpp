#include "ui/asset/preview/hide_asset_list_page.h"
