#include "ui/asset/detail/asset_helper_logic.h"
