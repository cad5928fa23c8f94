#pragma once

#include "bean/saving_plan.h"
#include "ui/widget/button/pressable_widget.h"

#include <functional>

class QLabel;

// The segmented bar of a plan's progress: the whole percent in the plan colour, a gap, the grey
// rest; each part a full bar with round ends.
class SavingPlanProgressWidget : public QWidget {
    Q_OBJECT
public:
    SavingPlanProgressWidget(const SavingPlan& plan, int height, QWidget* parent = nullptr);
    int filledShare() const { return _filled; }
    int restShare() const { return _rest; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::optional<QColor> _color;
    int _filled = 0;
    int _rest = 100;
    bool _gap = false;
    int _height;
};

// The chip naming a plan's mode.
class SavingPlanModeWidget : public QWidget {
    Q_OBJECT
public:
    explicit SavingPlanModeWidget(SavingsMode mode, QWidget* parent = nullptr);
    QString text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString _text;
};

// One plan as a card: icon, name and mode; dates and remark; percent and what is left; the bar;
// saved and total. A card without a tap callback does not react (the detail page's).
class SavingPlanItemWidget : public PressableWidget {
    Q_OBJECT
public:
    SavingPlanItemWidget(const SavingPlan& plan, std::function<void()> onTap, bool grid, QWidget* parent = nullptr);

    const SavingPlan& plan() const { return _plan; }
    QString percentText() const;
    QString statusText() const;
    QString subtitleText() const;
    QString totalText() const;
    SavingPlanProgressWidget* progress() const { return _bar; }
    SavingPlanModeWidget* modeChip() const { return _mode; }

protected:
    void paintContent(QPainter& p) override;

private:
    SavingPlan _plan;
    QLabel* _percent = nullptr;
    QLabel* _status = nullptr;
    QLabel* _subtitle = nullptr;
    QLabel* _saved = nullptr;
    QLabel* _total = nullptr;
    SavingPlanProgressWidget* _bar = nullptr;
    SavingPlanModeWidget* _mode = nullptr;
};
