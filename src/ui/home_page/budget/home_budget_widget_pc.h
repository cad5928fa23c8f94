#pragma once

#include "bean/stat/budget_set_v2.h"
#include "ui/widget/button/pressable_widget.h"
#include "utils/money.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class HomePageDataList;
class QHBoxLayout;
class QVBoxLayout;

// A coloured square, a label and an amount under it.
class SubBudgetItemWidget : public QWidget {
    Q_OBJECT
public:
    SubBudgetItemWidget(int colourType, const QString& label, const QString& value, QWidget* parent = nullptr);
    const QString& label() const { return _label; }
    const QString& value() const { return _value; }
    void setContent(int colourType, const QString& label, const QString& value);
    QSize sizeHint() const override;
    // Narrower than its texts: they are cut with an ellipsis.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int _colourType;
    QString _label;
    QString _value;
};

// A desktop budget card: a title, a 10 px bar and its items; a press selects the budgets pane.
class BudgetBarCardForPC : public PressableWidget {
    Q_OBJECT
public:
    BudgetBarCardForPC(const QString& title, double fill, int colourType, QWidget* parent = nullptr);
    double fill() const { return _fill; }
    int colourType() const { return _colour; }
    void addItem(SubBudgetItemWidget* item);

protected:
    void paintContent(QPainter& p) override;
    void setBar(double fill, int colourType);
    SubBudgetItemWidget* item(int i) const { return _itemWidgets.value(i); }

private:
    QString _title;
    double _fill;
    int _colour;
    QHBoxLayout* _items = nullptr;
    QList<SubBudgetItemWidget*> _itemWidgets;
};

// "Total Budget": used, left or exceeded, total.
class BudgetTotalForPC : public BudgetBarCardForPC {
    Q_OBJECT
public:
    BudgetTotalForPC(Money limit, Money used, QWidget* parent = nullptr);
    void setFigures(Money limit, Money used);
};

// "Today's budget": what is left of today's average, and the average.
class BudgetTodayForPC : public BudgetBarCardForPC {
    Q_OBJECT
public:
    BudgetTodayForPC(Money leftToday, Money average, QWidget* parent = nullptr);
    void setFigures(Money leftToday, Money average);
};

// The desktop dashboard's budget panel: nothing without a total budget, else "Budgets", the
// custom month's range, today's card while a daily average applies and the total card.
class HomeBudgetWidgetPC : public QWidget {
    Q_OBJECT
public:
    explicit HomeBudgetWidgetPC(QWidget* parent = nullptr);
    // The home's bills, for today's spending.
    void setHomeData(std::shared_ptr<const HomePageDataList> data);
    BudgetTodayForPC* todayCard() const { return _today; }
    BudgetTotalForPC* totalCard() const { return _total; }
    void reload();

private:
    void rebuild();
    std::optional<BudgetSetV2> _set;
    std::shared_ptr<const HomePageDataList> _data;
    QVBoxLayout* _col = nullptr;
    BudgetTodayForPC* _today = nullptr;
    BudgetTotalForPC* _total = nullptr;
    QString _range; // the custom month's range line shown
};
