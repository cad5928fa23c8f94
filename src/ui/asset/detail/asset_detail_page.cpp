#include "ui/asset/detail/asset_detail_page.h"
