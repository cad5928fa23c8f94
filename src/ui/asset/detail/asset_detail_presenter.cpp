#include "ui/asset/detail/asset_detail_presenter.h"
