/*
 * Decides which pointer devices may drag a wheel: two fixed device lists, one without the mouse
 * and one with it, and a test that matches the device behind an event against whichever list the
 * caller passes.
 */
#include "ui/widget/timepicker/utils/date_picker_scroll_behavior.h"

#include <QtGui/QEventPoint>
#include <QtGui/QMouseEvent>
#include <QtGui/QPointingDevice>

QList<QInputDevice::DeviceType> DatePickerScrollBehavior::defaultDragDevices() {
    return {QInputDevice::DeviceType::TouchScreen, QInputDevice::DeviceType::Stylus,
            QInputDevice::DeviceType::TouchPad};
}

QList<QInputDevice::DeviceType> DatePickerScrollBehavior::dragDevices() {
    return {QInputDevice::DeviceType::TouchScreen, QInputDevice::DeviceType::Mouse, QInputDevice::DeviceType::TouchPad,
            QInputDevice::DeviceType::Stylus};
}

bool DatePickerScrollBehavior::canDrag(const QList<QInputDevice::DeviceType>& devices, const QPointerEvent* e) {
    if (!e) return false;
    const QInputDevice* d = e->device();
    // An event without a device counts as a mouse, so it passes with dragDevices() but not with
    // defaultDragDevices().
    const auto type = d ? d->type() : QInputDevice::DeviceType::Mouse;
    // Touch and stylus presses arrive as synthesised mouse events from their own device.
    if (type == QInputDevice::DeviceType::Airbrush || type == QInputDevice::DeviceType::Puck)
        return devices.contains(QInputDevice::DeviceType::Stylus);
    return devices.contains(type);
}
