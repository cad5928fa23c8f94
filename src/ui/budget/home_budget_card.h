#pragma once

#include "bean/stat/budget_set_v2.h"

#include <QtWidgets/QWidget>
#include <optional>

class QVBoxLayout;

// The budget card of the phone and tablet home list: the current book's total budget of the
// home period with its use, read locally and then from the server under the budgets' gate. It
// reloads whenever homeBudgetRefreshProvider or the entry settings change, takes no room while
// the card is switched off, and opens the budget manager on a tap.
class HomeBudgetCard : public QWidget {
    Q_OBJECT
public:
    explicit HomeBudgetCard(QWidget* parent = nullptr);
    // Registers the card for the home list's budget row. Called once by the wiring point.
    static void install();

    const std::optional<BudgetSetV2>& shown() const { return _set; }
    void reload();

private:
    void showSet(std::optional<BudgetSetV2> set);
    QVBoxLayout* _box = nullptr;
    std::optional<BudgetSetV2> _set;
    int _loads = 0;
};
