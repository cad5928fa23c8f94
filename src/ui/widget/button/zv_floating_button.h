#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// A round floating button with a glyph of the icon set on the accent colour; the small form is
// 40 across, the normal one 56. setShownAnimated() fades it in or out.
class ZVFloatingButton : public PressableWidget {
    Q_OBJECT
public:
    struct Options {
        QString glyph;
        QString tooltip;
        bool small = false;
        int glyphSize = 24;
    };
    explicit ZVFloatingButton(Options o, QWidget* parent = nullptr);

    // Fades to shown or hidden over durationMs; a hidden button takes no taps.
    void setShownAnimated(bool shown, int durationMs);
    bool shownTarget() const { return _shown; }
    double opacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
    bool _shown = true;
    QGraphicsOpacityEffect* _effect = nullptr;
    QPropertyAnimation* _fade = nullptr;
};
