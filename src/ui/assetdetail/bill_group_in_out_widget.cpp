#include "ui/assetdetail/bill_group_in_out_widget.h"
