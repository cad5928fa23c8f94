#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The chevron after a tappable row's value: right, or down when not isRight; hint-coloured
// unless given, 17 px unless given, drawn at the screen's pixel ratio. Inert.
class ArrowIndicatorRightWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::optional<double> size;
        std::optional<QColor> color;
        bool isRight = true;
    };
    explicit ArrowIndicatorRightWidget(Options o, QWidget* parent = nullptr);
    ArrowIndicatorRightWidget() : ArrowIndicatorRightWidget(Options{}) {}

    void setColor(std::optional<QColor> c);
    QString glyph() const;
    int iconSize() const;
    QColor shownColor() const;
    QSize sizeHint() const override { return {iconSize(), iconSize()}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Options _o;
};
