#pragma once

class QAbstractButton;

namespace kit {

// Enter and Return press the button once, as Space does, for a Qt button that is not a
// PressableWidget (a tool button styled by a sheet). Marks the button with the property
// "kitPressOnEnter".
void pressOnEnter(QAbstractButton* button);

} // namespace kit
