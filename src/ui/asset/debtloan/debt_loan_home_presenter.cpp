#include "ui/asset/debtloan/debt_loan_home_presenter.h"
