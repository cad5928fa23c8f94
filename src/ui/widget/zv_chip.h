#pragma once

#include "ui/widget/button/pressable_widget.h"

#include <QtWidgets/QAbstractButton>
#include <optional>

// A small rounded chip, reached by Tab; Enter and Space press it. The plain look: canvas
// background and plain label, or when marked the accent colour at 20 % behind a bold accent
// label. Other looks add an outline (the divider colour, or the accent at 20 % when marked), a
// fixed corner radius, or a filled accent face.
class ZVChip : public PressableWidget {
    Q_OBJECT
public:
    struct Look {
        std::optional<int> radius; // a pill when absent
        bool outlined = false;
        bool filled = false;            // accent face, the label in the colour on the accent
        std::optional<double> fontSize; // 14 when absent
        std::optional<int> hPadding;    // 12 when absent
        bool hintWhenUnmarked = false;  // the label in the hint colour while not marked
    };

    explicit ZVChip(const QString& text, QWidget* parent = nullptr);
    ZVChip(const QString& text, const Look& look, QWidget* parent = nullptr);
    void setMarked(bool marked);
    bool isMarked() const { return _marked; }
    void setLook(const Look& look);
    const Look& look() const { return _look; }

    // What the chip paints now, for tests and screens that draw beside it.
    struct Colors {
        QColor fill;
        QColor label;
        std::optional<QColor> outline;
    };
    Colors colors() const;
    QFont labelFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _marked = false;
    Look _look;
};
