#pragma once

#include "bean/stat/budget_set_v2.h"
#include "ui/home_page/budget/home_budget_card_logic.h"
#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QWidget>

#include <optional>

class ZVBarIconButton;

// The card's face: title, bar and the left / total line; a press opens the budgets page.
class BudgetEntryFace : public PressableWidget {
    Q_OBJECT
public:
    explicit BudgetEntryFace(QWidget* parent = nullptr);
    void setContent(const home_budget_card::PhoneTexts& texts, const home_budget_card::Figures& figures);
    const home_budget_card::PhoneTexts& texts() const { return _texts; }
    int barHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintContent(QPainter& p) override;

private:
    home_budget_card::PhoneTexts _texts;
    home_budget_card::Figures _figures;
};

// The budget card of the phone and tablet home list (row code 19): the total budget of the set
// the home budget providers hold, reloaded on every refresh mark, no room while they hold none.
// Its three dots open the card's settings.
class BudgetEntryForMobile : public QWidget {
    Q_OBJECT
public:
    explicit BudgetEntryForMobile(QWidget* parent = nullptr);
    // Registers the card for the home list's budget row. Called once by the wiring point.
    static void install();

    const std::optional<BudgetSetV2>& shown() const { return _set; }
    BudgetEntryFace* face() const { return _face; }
    ZVBarIconButton* moreButton() const { return _more; }
    void reload();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void showSet(const std::optional<BudgetSetV2>& set);
    void placeMore();
    std::optional<BudgetSetV2> _set;
    BudgetEntryFace* _face = nullptr;
    ZVBarIconButton* _more = nullptr;
};
