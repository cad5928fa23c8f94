#pragma once

#include "bean/book.h"
#include "bean/filter/date_filter.h"
#include "bean/stat/budget_set_v2.h"
#include "ui/widget/listtile/zv_tap_row.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>
#include <functional>
#include <optional>

class SwipeActionRow;

// The used share of a budget as a ring with "Left" or "Exceeded" and the amount inside.
class BudgetCircleProgressWidget : public QWidget {
    Q_OBJECT
public:
    BudgetCircleProgressWidget(double used, double limit, int size, int stroke, QWidget* parent = nullptr);
    void setValues(double used, double limit);
    // The ring's colour as painted now.
    QColor ringColor() const;
    QSize sizeHint() const override { return {_size, _size}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _used;
    double _limit;
    int _size;
    int _stroke;
};

// A section title of the budget page: bold, one step above the body text.
class BudgetTitleWidget : public QLabel {
    Q_OBJECT
public:
    explicit BudgetTitleWidget(const QString& text, QWidget* parent = nullptr);
};

// The total budget card: title, the custom-month span, the limit and use, the amount excluded
// from budgets, and the ring. A tap anywhere runs onTap.
class FullBudgetWidget : public ZVTapRow {
    Q_OBJECT
public:
    FullBudgetWidget(const BudgetSetV2& set, const DateFilter& period, const Book& book, std::function<void()> onTap,
                     QWidget* parent = nullptr);
    QWidget* excludedLine() const { return _excluded; }

private:
    BudgetCircleProgressWidget* _ring = nullptr;
    QLabel* _line = nullptr;
    QLabel* _span = nullptr;
    QWidget* _excluded = nullptr;
};

// The category budgets' title row: the title, the category sum or a hint, and "+".
class BudgetCategoryTitleRow : public ZVTapRow {
    Q_OBJECT
public:
    BudgetCategoryTitleRow(const BudgetSetV2& set, bool last, std::function<void()> onTap, QWidget* parent = nullptr);

private:
    QLabel* _line = nullptr;
};

// One category budget: icon, name, the limit and spending, and the ring. Editable rows open the
// category's bills on a tap and show Edit and Delete when swiped.
class BudgetCategoryWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        UserBudget budget;
        bool editable = false;
        bool last = false;
        bool nextIsSubOfSameParent = false;
        std::function<void(const UserBudget&, const Category&, double)> onInput;
        std::function<void(const UserBudget&)> onDelete;
        std::function<void(const UserBudget&)> onOpen;
        double swipeRatio = 0.3;
    };
    explicit BudgetCategoryWidget(Options o, QWidget* parent = nullptr);

    const UserBudget& budget() const { return _o.budget; }
    bool isSubCategory() const;
    int indent() const;
    // The swipe part; null when the row is not editable.
    SwipeActionRow* swipe() const { return _swipe; }
    BudgetCircleProgressWidget* ring() const { return _ring; }

private:
    Options _o;
    ZVTapRow* _row = nullptr;
    SwipeActionRow* _swipe = nullptr;
    BudgetCircleProgressWidget* _ring = nullptr;
    QLabel* _line = nullptr;
};
