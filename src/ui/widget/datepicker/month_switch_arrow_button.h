#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <functional>

class QVariantAnimation;

// The left or right arrow beside a period title: a rounded arrow on a surface-coloured pad with
// rounded corners; a tap, Enter or Space runs the action. The pad eases to a new theme's colour.
class MonthSwitchArrowButton : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        bool left = true;
        std::function<void()> onTap;
    };
    explicit MonthSwitchArrowButton(Options o, QWidget* parent = nullptr);

    QString glyph() const;
    QColor fillColor() const { return _fill; }
    QColor arrowColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    QColor _fill;
    QVariantAnimation* _fade = nullptr;
};
