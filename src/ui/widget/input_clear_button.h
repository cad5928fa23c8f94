#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <functional>
#include <memory>

class TextEditingController;

// The clear button at the end of a field: the filled clear-circle, 20 px, hint-coloured. A click
// (or Space or Enter) empties the controller's text, then runs onClear. Named "Clear".
class InputClearButton : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<TextEditingController> controller;
        std::function<void()> onClear;
    };
    explicit InputClearButton(Options o, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};
