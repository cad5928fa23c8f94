#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <optional>

// The small spinning activity indicator: twelve spokes in a colour (the hint colour of the
// theme shown when none is given), turning while shown.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ActivityIndicator(int radius = 10, QWidget* parent = nullptr);
    ActivityIndicator(int radius, std::optional<QColor> color, QWidget* parent = nullptr);

    void setColor(std::optional<QColor> color);
    QColor shownColor() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    int _radius;
    std::optional<QColor> _color;
    int _angle = 0;
    int _timer = 0;
};
