#include "ui/asset/debtloan/debt_forms.h"
