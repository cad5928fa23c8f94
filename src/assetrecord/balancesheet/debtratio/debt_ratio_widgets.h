#pragma once

#include "assetrecord/data/balance_sheet_logic.h"

#include <QtWidgets/QWidget>

// The level's name in its colour on the colour at 15 %.
class DebtRatioLabel : public QWidget {
    Q_OBJECT
public:
    explicit DebtRatioLabel(DebtRatio level, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DebtRatio _level;
};

// The five levels, each a box in its colour with its name, range and advice.
class DebtRatioSheet : public QWidget {
    Q_OBJECT
public:
    explicit DebtRatioSheet(QWidget* parent = nullptr);
    static void show(const QWidget* context);
};
