#pragma once

#include <QtCore/QList>
#include <QtGui/QInputDevice>

class QPointerEvent;

// The devices that may drag a wheel. The wheels' default leaves the mouse out; the pickers put
// their wheels under this behaviour so that a mouse, a trackpad, a finger or a stylus drags them.
class DatePickerScrollBehavior {
public:
    static QList<QInputDevice::DeviceType> defaultDragDevices();
    static QList<QInputDevice::DeviceType> dragDevices();
    static bool canDrag(const QList<QInputDevice::DeviceType>& devices, const QPointerEvent* e);
};
