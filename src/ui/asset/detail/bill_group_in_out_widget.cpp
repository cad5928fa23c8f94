#include "ui/asset/detail/bill_group_in_out_widget.h"
