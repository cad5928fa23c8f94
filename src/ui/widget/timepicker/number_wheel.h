#pragma once

#include "ui/widget/timepicker/custom_date_picker_logic.h"

#include <QtGui/QInputDevice>
#include <QtWidgets/QWidget>
#include <functional>

// A vertical wheel of consecutive integers, five rows visible, the centred row the value. It
// loops, labels each value through a function and reports the centred value when the user
// drags it, turns the mouse wheel, swipes a trackpad or presses the up and down keys.
class NumberWheel : public QWidget {
    Q_OBJECT
public:
    enum class Center { plain, accent, accentBox };
    struct Options {
        int min = 0;
        int max = 0;
        int value = 0;
        bool looping = true;
        std::function<QString(int)> label; // the padded number when absent
        Qt::Alignment alignment = Qt::AlignCenter;
        double fontSize = 20;
        int rowHeight = 42;
        int visibleRows = 5;
        int itemWidth = 100;
    };
    explicit NumberWheel(Options o, QWidget* parent = nullptr);

    int value() const { return _model.value(); }
    // Moves the wheel at once, without a report.
    void setValue(int v);
    void setRange(int min, int max);
    void setCenter(Center c);
    void setDragDevices(QList<QInputDevice::DeviceType> devices) { _devices = std::move(devices); }
    // The texts of the visible rows, top to bottom.
    QStringList visibleLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    Options _o;
    WheelModel _model;
    Center _center = Center::plain;
    QList<QInputDevice::DeviceType> _devices;
    bool _dragging = false;
    bool _moved = false;
    double _lastY = 0;
    int _angleAccum = 0;
    QString labelOf(int v) const;
    void report(int before);
};
