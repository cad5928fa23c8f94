#include "ui/asset/detail/asset_helper.h"
