#include "ui/asset/debtloan/debt_loan_home_page.h"
