#pragma once

#include <QtWidgets/QWidget>

// What the three steps of the installment wizard share: the step indicator.
namespace BaseInstallmentSubmitState {

// The card row of the three steps: numbered marks with their labels joined by lines, the
// current one in the secondary colour.
QWidget* buildPageIndicator(int current);

} // namespace BaseInstallmentSubmitState
