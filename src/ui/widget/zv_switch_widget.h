#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <functional>

// The on/off switch of every setting: painted, at 80 % of the platform switch's size. It shows
// the value it is given and reports a click as !value; the page stores it and sets it back.
// Without onChanged it is inert: half opacity, no focus, no report.
class ZVSwitchWidget : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        bool value = false;
        std::function<void(bool)> onChanged;
    };
    explicit ZVSwitchWidget(Options o, QWidget* parent = nullptr);

    void setValue(bool v);
    bool value() const { return isChecked(); }
    bool isInert() const { return !_onChanged; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void nextCheckState() override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void applyInert();
    std::function<void(bool)> _onChanged;
};

// The same switch where its row already carries the name: no focus, no accessible name.
class ExcludeSemanticsSwitch : public ZVSwitchWidget {
    Q_OBJECT
public:
    explicit ExcludeSemanticsSwitch(Options o, QWidget* parent = nullptr);
};
