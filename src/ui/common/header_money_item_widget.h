#pragma once

#include <QtWidgets/QWidget>

class QLabel;

// An amount over its label in a header: the formatted amount in the bold amount style, the
// label in the hint style, centred, padding 8. Inert.
class HeaderMoneyItemWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        double money = 0;
        QString label;
    };
    explicit HeaderMoneyItemWidget(Options o, QWidget* parent = nullptr);
    QLabel* moneyLabel() const { return _money; }
    QLabel* labelLabel() const { return _label; }

private:
    Options _o;
    QLabel* _money = nullptr;
    QLabel* _label = nullptr;
};
